#include "text/shown_path.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "text/messages.h"
#include "text/shift_jis.h"
#include "text/utf8.h"

namespace {

// The most bytes a path's byte may take quoted ($'\ooo' with the quotes
// that close and open around it), and the quotes and "..." around it all;
// the last character shown may end 3 bytes past MAX_PATH_LENGTH.
constexpr std::size_t PER_BYTE = 9;
constexpr std::size_t ROOM = (MAX_PATH_LENGTH + 3) * PER_BYTE + 16;
// Two paths shown at a time, for a line that names two; they take turns.
struct ShownPaths {
    char texts[2][ROOM];
    int turn = 0;
};
ShownPaths shown;

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

struct Utf8Character {
    std::size_t length;  // 0 where no character, or a control byte, starts
    char32_t codePoint;
};

// The well-formed UTF-8 character at `text`, and no control, neither a
// control byte nor one of the controls U+0080 to U+009F, which a terminal
// may take for the start of a sequence as it takes ESC.
Utf8Character CharacterAt(const unsigned char* text) {
    const Utf8Read read = ReadUtf8(text, UTF8_LONGEST);
    const bool control = read.codePoint < 0x80 ? IsControl(text[0]) : read.codePoint <= 0x9F;
    return {read.wellFormed && !control ? read.length : 0, read.codePoint};
}

// A character as it goes into a line of `encoding`: its bytes there, or
// none (a length of 0) where it must be escaped.
struct ShownCharacter {
    std::size_t length;  // the bytes of the character in the text
    char bytes[4];
    std::size_t shownLength;
};

ShownCharacter ShowCharacter(const unsigned char* text, ShownEncoding encoding) {
    const Utf8Character character = CharacterAt(text);
    ShownCharacter shownCharacter{character.length, {}, 0};
    if (character.length == 0) {
        shownCharacter.length = 1;
    } else if (encoding == ShownEncoding::Utf8 || character.length == 1) {
        std::memcpy(shownCharacter.bytes, text, character.length);
        shownCharacter.shownLength = character.length;
    } else {
        shownCharacter.shownLength = static_cast<std::size_t>(PutShiftJis(character.codePoint, shownCharacter.bytes));
    }
    return shownCharacter;
}

// Whether the text needs an escape in `encoding`; whether it is written as
// it is there, byte for byte.
struct TextNeeds {
    bool escape;
    bool sameBytes;
};

TextNeeds NeedsOf(const unsigned char* text, ShownEncoding encoding) {
    TextNeeds needs{false, true};
    for (std::size_t i = 0; text[i] != '\0';) {
        const ShownCharacter character = ShowCharacter(text + i, encoding);
        if (character.shownLength == 0) {
            needs.escape = true;
            needs.sameBytes = false;
            return needs;
        }
        if (character.shownLength != character.length || std::memcmp(character.bytes, text + i, character.length) != 0) {
            needs.sameBytes = false;
        }
        i += character.length;
    }
    return needs;
}

// A shell's quoting; plain quotes around the text as given, for a value
// that needs no escape; or no quotes at all, for a path that needs none
// but is written in other bytes.
enum class Quoting { Shell,
                     AsGiven,
                     Bare };

class Quoter {
public:
    Quoter(char* into, Quoting quoting) : out(into), quoting_(quoting) {
        if (quoting_ == Quoting::AsGiven) {
            Open(true);
        }
    }
    void Text(char c) {
        if (quoting_ == Quoting::Bare) {
            out[used++] = c;
            return;
        }
        Open(true);
        if (c == '\'' && quoting_ == Quoting::Shell) {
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
    Quoting quoting_;
    std::size_t used = 0;
    State state = State::None;
};

// `text` shown in the next of the two rooms, up to MAX_PATH_LENGTH bytes
// of it. A character escaped is escaped byte by byte.
const char* ShownForm(const unsigned char* text, Quoting quoting, ShownEncoding encoding) {
    char* into = shown.texts[shown.turn];
    shown.turn = 1 - shown.turn;
    Quoter quoter(into, quoting);
    std::size_t i = 0;
    while (i < MAX_PATH_LENGTH && text[i] != '\0') {
        const ShownCharacter character = ShowCharacter(text + i, encoding);
        for (std::size_t k = 0; k < character.shownLength; ++k) {
            quoter.Text(character.bytes[k]);
        }
        for (std::size_t k = 0; character.shownLength == 0 && k < character.length; ++k) {
            quoter.Byte(text[i + k]);
        }
        i += character.length;
    }
    quoter.Finish(text[i] != '\0');
    return into;
}

ShownEncoding EncodingOf(bool takesUtf8) { return takesUtf8 ? ShownEncoding::Utf8 : ShownEncoding::ShiftJis; }

}  // namespace

const char* ShownPathIn(const char* path, ShownEncoding encoding) {
    const auto* text = reinterpret_cast<const unsigned char*>(path);
    const TextNeeds needs = NeedsOf(text, encoding);
    if (needs.sameBytes) {
        return path;
    }
    return ShownForm(text, needs.escape ? Quoting::Shell : Quoting::Bare, encoding);
}

const char* ShownValueIn(const char* value, ShownEncoding encoding) {
    const auto* text = reinterpret_cast<const unsigned char*>(value);
    return ShownForm(text, NeedsOf(text, encoding).escape ? Quoting::Shell : Quoting::AsGiven, encoding);
}

const char* ShownPath(const char* path) { return ShownPathIn(path, EncodingOf(ErrorTakesUtf8())); }

const char* ShownValue(const char* value) { return ShownValueIn(value, EncodingOf(ErrorTakesUtf8())); }

const char* ShownOutputPath(const char* path) { return ShownPathIn(path, EncodingOf(OutputTakesUtf8())); }
