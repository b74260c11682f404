// A put interrupted by a signal removes its temporary file on the way out.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

// The name to remove, set only while the temporary file exists. A signal
// hands its handler nothing, so this is the one thing that it reaches by
// name; an atomic that is free of locks, as a handler may read.
// Its folder is set with it, before it.
std::atomic<const char*> toRemove{nullptr};
std::atomic<int> folderOfRemoved{-1};
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads it");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads it");

// Only what is safe in a signal handler: the name is removed, and the
// signal, whose default action SA_RESETHAND has put back, raised again, so
// that the process ends as the signal would have ended it (a shell shows
// 128 + N).
extern "C" void RemoveAndRaise(int signal) {
    const char* name = toRemove.load();
    if (name != nullptr) {
        unlinkat(folderOfRemoved.load(), name, 0);
    }
    raise(signal);
}

// A signal that the process was started ignoring (as nohup leaves SIGHUP)
// stays ignored; one whose handler this already is keeps it.
void Install() {
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, &action, &before) == 0 && before.sa_handler == SIG_IGN) {
            sigaction(signal, &before, nullptr);
        }
    }
}

}  // namespace

// The handler is installed by each call, once in a run, so that no flag
// need say whether it is.
void RemoveOnSignal(int folder, const char* name) {
    folderOfRemoved.store(folder);
    toRemove.store(name);
    Install();
}

void KeepOnSignal() { toRemove.store(nullptr); }
