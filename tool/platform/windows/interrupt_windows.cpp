// A put interrupted by Ctrl+C, or its console closing, removes its
// temporary file on the way out.
#include "platform/interrupt.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/wide_path.h"

namespace {

// The name to remove, set only while the temporary file exists: the one
// thing that the handler, which the system hands nothing, reaches by name.
std::atomic<const char*> toRemove{nullptr};

// Runs on a thread of its own, which may turn the name into UTF-16 there;
// the handler after it (the system's) then ends the process.
BOOL WINAPI RemoveOnControl(DWORD) {
    const char* path = toRemove.load();
    wchar_t wide[WIDE_PATH_ROOM];
    if (path != nullptr && ToWide(path, wide)) {
        DeleteFileW(wide);
    }
    return FALSE;
}

}  // namespace

// The handler is there only while the temporary file is.
void RemoveOnSignal(int, const char* path) {
    toRemove.store(path);
    SetConsoleCtrlHandler(RemoveOnControl, TRUE);
}

void KeepOnSignal() {
    SetConsoleCtrlHandler(RemoveOnControl, FALSE);
    toRemove.store(nullptr);
}
