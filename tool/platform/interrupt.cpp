// A put interrupted by a signal (or on Windows by Ctrl+C, or its console
// closing) removes its temporary file on the way out.
#include "platform/platform.h"

#include <csignal>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_path.h"
#else
#include <unistd.h>

#include <initializer_list>
#endif

namespace {

// Set only while the temporary file exists.
volatile std::sig_atomic_t armed = 0;
bool installed = false;

}  // namespace

#ifdef _WIN32

namespace {

wchar_t toRemove[WIDE_PATH_ROOM];

// Runs on a thread of its own; the handler after it (the system's) then
// ends the process.
BOOL WINAPI RemoveOnControl(DWORD) {
    if (armed != 0) {
        DeleteFileW(toRemove);
    }
    return FALSE;
}

}  // namespace

void RemoveOnSignal(const char* path) {
    if (!ToWide(path, toRemove)) {
        return;
    }
    if (!installed) {
        installed = true;
        SetConsoleCtrlHandler(RemoveOnControl, TRUE);
    }
    armed = 1;
}

#else

namespace {

const char* volatile toRemove = nullptr;

// Only what is safe in a signal handler: the name is removed, and the
// signal, whose default action SA_RESETHAND has put back, raised again, so
// that the process ends as the signal would have ended it (a shell shows
// 128 + N).
extern "C" void RemoveAndRaise(int signal) {
    if (armed != 0) {
        unlink(toRemove);
    }
    raise(signal);
}

// A signal that the process was started ignoring (as nohup leaves SIGHUP)
// stays ignored.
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

void RemoveOnSignal(const char* path) {
    toRemove = path;
    if (!installed) {
        installed = true;
        Install();
    }
    armed = 1;
}

#endif

void KeepOnSignal() { armed = 0; }
