// The person at a terminal: how its text is written, and in which language
// and encoding it is read.
#ifndef D88CUT_TOOL_TERMINAL_H
#define D88CUT_TOOL_TERMINAL_H

#include <cstdio>

// Whether `stream` is a Windows console, which is written as UTF-16
// through WriteToConsole. Never on other systems.
bool StreamIsConsole(std::FILE* stream);
// Writes UTF-8 `text` to the console behind `stream`; false when that
// fails. Shift_JIS is turned into UTF-8 before, by the tool's own table.
bool WriteToConsole(std::FILE* stream, const char* text);

// Whether `stream` is a terminal (never a Windows console, which
// StreamIsConsole tells).
bool StreamIsTerminal(std::FILE* stream);

// Whether a terminal's encoding is UTF-8: the codeset of the user's locale
// for the character type, or where that locale is not installed, the first
// of LC_ALL, LC_CTYPE and LANG that is set. With PersonReadsJapanese, the
// one place the tool reads its environment, and only for a terminal.
bool TerminalShowsUtf8();

// Whether the person at a terminal reads Japanese: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty begins with "ja"; on
// Windows, the user's language of the system's own texts is Japanese.
bool PersonReadsJapanese();

#endif
