// The POSIX side of terminal.h: a terminal is asked of the system, and
// its encoding and language of the locale.
#include "platform/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

bool StreamIsConsole(std::FILE*) { return false; }

bool WriteToConsole(std::FILE*, const char*) { return false; }

namespace {

// Whether a codeset or locale name says UTF-8: "UTF-8" or "utf8", in any
// case.
bool NamesUtf8(const char* name) {
    char lower[256];
    std::size_t length = 0;
    for (; name[length] != '\0' && length + 1 < sizeof lower; ++length) {
        lower[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[length])));
    }
    lower[length] = '\0';
    return std::strstr(lower, "utf-8") != nullptr || std::strstr(lower, "utf8") != nullptr;
}

// The value of the first of `variables` that is set and not empty, as
// setlocale reads them; null when none is.
const char* FirstSet(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return nullptr;
}

}  // namespace

bool StreamIsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

bool TerminalShowsUtf8() {
    // Only the character type is taken, and only for this question: the
    // tool's wordings and numbers stay those of the C locale.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const bool utf8 = NamesUtf8(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, "C");
        return utf8;
    }
    const char* value = FirstSet({"LC_ALL", "LC_CTYPE", "LANG"});
    return value != nullptr && NamesUtf8(value);
}

bool PersonReadsJapanese() {
    const char* value = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    return value != nullptr && value[0] == 'j' && value[1] == 'a';
}
