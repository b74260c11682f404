// A put ended by a signal removes its temporary file on the way out.
#include "platform/interrupt.h"
#include "platform/posix/signals_held.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

// The name to remove and its folder, set only while the temporary file has
// that name. A signal hands its handler nothing, so this is the one thing
// that it reaches by name; atomics that are free of locks, as a handler may
// read, the folder set before the name.
struct {
    std::atomic<const char*> name{nullptr};
    std::atomic<int> folder{-1};
} toRemove;
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads it");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads it");

// Every signal whose default action ends the process and that a handler may
// catch, but for two kinds: SIGPIPE and SIGXFSZ, which the run ignores
// throughout (see PrepareStandardStreams) so that a write fails instead,
// and SIGSEGV, SIGBUS, SIGILL and SIGFPE, which tell of the process's own
// fault, after which its memory is not trusted to name a file to remove.
// SIGSTKFLT, SIGIO and SIGPWR are Linux's: elsewhere SIGIO is discarded by
// default, and a handler that raised it again would leave the put running
// without its file.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGTRAP,
    SIGABRT,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGTERM,
    SIGXCPU,
    SIGVTALRM,
    SIGPROF,
    SIGSYS,
#ifdef __linux__
    SIGSTKFLT,
    SIGIO,
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// Only what is safe in a signal handler: the name is removed, and the
// signal, whose default action SA_RESETHAND has put back, raised again, so
// that the process ends as the signal would have ended it (a shell shows
// 128 + N, and a core is dumped where the signal dumps one).
extern "C" void RemoveAndRaise(int signal) {
    const char* name = toRemove.name.load();
    if (name != nullptr) {
        unlinkat(toRemove.folder.load(), name, 0);
    }
    raise(signal);
}

// Only a signal whose default action is still what happens is answered: one
// that the process was started ignoring (as nohup leaves SIGHUP) stays
// ignored, and is never caught meanwhile, and one that the program around
// the run handles itself (a harness's alarm) keeps its handler; so does one
// whose handler this already is.
void InstallFor(int signal, const struct sigaction& action) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
        before.sa_handler == SIG_DFL) {
        sigaction(signal, &action, nullptr);
    }
}

// Calls `use` with each signal answered. The real-time signals, whose
// default action ends the process too, are a range that the C library
// sets when the process starts.
template <typename Use>
void ForEachEndingSignal(Use use) {
    for (const int signal : ENDING_SIGNALS) {
        use(signal);
    }
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        use(signal);
    }
#endif
}

void Install() {
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ForEachEndingSignal([&](int signal) { InstallFor(signal, action); });
}

}  // namespace

// The handlers are installed by each call, once in a run, so that no flag
// need say whether they are.
void RemoveOnSignal(int folder, const char* name) {
    toRemove.folder.store(folder);
    toRemove.name.store(name);
    Install();
}

void KeepOnSignal() { toRemove.name.store(nullptr); }

SignalsHeld::SignalsHeld() : before_{} {
    sigset_t held;
    sigemptyset(&held);
    ForEachEndingSignal([&](int signal) { sigaddset(&held, signal); });
    sigprocmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
