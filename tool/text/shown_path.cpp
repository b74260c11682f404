#include "text/shown_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace {

// The most bytes a path's byte may take quoted ($'\ooo' with the quotes
// that close and open around it), and the quotes and "..." around it all.
constexpr std::size_t PER_BYTE = 9;
constexpr std::size_t ROOM = MAX_PATH_LENGTH * PER_BYTE + 16;
// Two paths shown at a time, for a line that names two; they take turns.
struct ShownPaths {
    char texts[2][ROOM];
    int turn = 0;
};
ShownPaths shown;

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the well-formed UTF-8 character (not a control byte) at
// `text`, or 0.
std::size_t CharacterLength(const unsigned char* text) {
    const unsigned char first = text[0];
    if (first < 0x80) {
        return IsControl(first) ? 0 : 1;
    }
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if ((first & 0xE0U) == 0xC0U) {
        length = 2;
        lowest = 0x80;
    } else if ((first & 0xF0U) == 0xE0U) {
        length = 3;
        lowest = 0x800;
    } else if ((first & 0xF8U) == 0xF0U) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    std::uint32_t code = first & (0x7FU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6) | (text[i] & 0x3FU);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

bool NeedsQuoting(const unsigned char* text) {
    for (std::size_t i = 0; text[i] != '\0';) {
        const std::size_t length = CharacterLength(text + i);
        if (length == 0) {
            return true;
        }
        i += length;
    }
    return false;
}

// A shell's quoting, or plain quotes around the text as given, for a
// value that needs no escape.
enum class Quoting { Shell,
                     AsGiven };

class Quoter {
public:
    Quoter(char* into, Quoting quoting) : out(into), shell(quoting == Quoting::Shell) {
        if (!shell) {
            Open(true);
        }
    }
    void Text(char c) {
        Open(true);
        if (c == '\'' && shell) {
            Put("'\\''");
        } else {
            out[used++] = c;
        }
    }
    void Byte(unsigned char byte) {
        Open(false);
        static const char NAMED[] = "abtnvfr";
        if (byte >= 7 && byte <= 13) {
            out[used++] = '\\';
            out[used++] = NAMED[byte - 7];
        } else {
            used += static_cast<std::size_t>(std::snprintf(out + used, 5, "\\%03o", byte));
        }
    }
    void Finish(bool cut) {
        if (state != State::None) {
            out[used++] = '\'';
        }
        if (cut) {
            Put("...");
        }
        out[used] = '\0';
    }

private:
    enum class State { None,
                       Quoted,
                       Escaped };
    // Into plain quotes, or $'...' for escapes, closing the other first.
    void Open(bool plain) {
        const State wanted = plain ? State::Quoted : State::Escaped;
        if (state == wanted) {
            return;
        }
        if (state != State::None) {
            out[used++] = '\'';
        }
        Put(plain ? "'" : "$'");
        state = wanted;
    }
    void Put(const char* text) {
        while (*text != '\0') {
            out[used++] = *text++;
        }
    }
    char* out;
    bool shell;
    std::size_t used = 0;
    State state = State::None;
};

// `text` quoted in the next of the two rooms, up to MAX_PATH_LENGTH bytes
// of it.
const char* QuotedForm(const unsigned char* text, Quoting quoting) {
    char* into = shown.texts[shown.turn];
    shown.turn = 1 - shown.turn;
    Quoter quoter(into, quoting);
    std::size_t i = 0;
    while (i < MAX_PATH_LENGTH && text[i] != '\0') {
        const std::size_t length = CharacterLength(text + i);
        if (length == 0) {
            quoter.Byte(text[i++]);
            continue;
        }
        for (std::size_t k = 0; k < length; ++k) {
            quoter.Text(static_cast<char>(text[i + k]));
        }
        i += length;
    }
    quoter.Finish(text[i] != '\0');
    return into;
}

}  // namespace

const char* ShownPath(const char* path) {
    const auto* text = reinterpret_cast<const unsigned char*>(path);
    return NeedsQuoting(text) ? QuotedForm(text, Quoting::Shell) : path;
}

const char* ShownValue(const char* value) {
    const auto* text = reinterpret_cast<const unsigned char*>(value);
    return QuotedForm(text, NeedsQuoting(text) ? Quoting::Shell : Quoting::AsGiven);
}
