// The Windows side of terminal.h: the console is written in UTF-16, and
// the person's language is the system's own texts'.
#include "platform/terminal.h"

#include <windows.h>

#include <io.h>

#include <cstdio>

#include "platform/arguments.h"

// GetConsoleMode succeeds only on a console handle, so a stream sent to a file or pipe gives
// false; the mode itself is not used.
bool StreamIsConsole(std::FILE* stream) {
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool WriteToConsole(std::FILE* stream, const char* text) {
    wchar_t wide[2 * MAX_COMMAND_LINE];
    // The -1 makes the count include the closing zero; text too long for `wide` gives 0, and
    // nothing is written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, static_cast<int>(sizeof wide / sizeof wide[0]));
    if (length <= 0) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD written = 0;
    // The closing zero is not written: "abc" converts to 4 units and 3 go out.
    const auto units = static_cast<DWORD>(length - 1);
    return WriteConsoleW(handle, wide, units, &written, nullptr) != 0 && written == units;
}

bool StreamIsTerminal(std::FILE*) { return false; }

bool TerminalShowsUtf8() { return false; }

// Only the primary language is compared, whatever the region.
bool PersonReadsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }
