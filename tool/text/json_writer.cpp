#include "text/json_writer.h"

#include <cstring>

#include "text/messages.h"
#include "text/utf8.h"

namespace {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";

// The short escapes JSON has; 0 where a character has none.
char ShortEscape(std::uint32_t codePoint) {
    switch (codePoint) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    default: return 0;
    }
}

// Whether a byte stands for itself in a JSON string, whatever comes around
// it, by the byte.
struct PlainBytes {
    bool plain[256];
};
constexpr PlainBytes PLAIN = [] {
    PlainBytes bytes{};
    for (int b = 0x20; b < 0x7F; ++b) {
        bytes.plain[b] = b != '"' && b != '\\';
    }
    return bytes;
}();

bool IsPlainAscii(unsigned char byte) { return PLAIN.plain[byte]; }

bool NeedsEscape(std::uint32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F || codePoint == '"' || codePoint == '\\' ||
           codePoint == 0x2028 || codePoint == 0x2029;
}

// The escape of a character that needs one: its short form where JSON has
// one, else \uXXXX.
template <class PutBytes>
void PutEscaped(std::uint32_t codePoint, PutBytes put) {
    static const char HEX[] = "0123456789abcdef";
    const char shortForm = ShortEscape(codePoint);
    if (shortForm != 0) {
        const char escape[] = {'\\', shortForm};
        put(escape, sizeof escape);
        return;
    }
    char escape[] = {'\\', 'u', 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        escape[2 + i] = HEX[(codePoint >> (12 - 4 * i)) & 0xFu];
    }
    put(escape, sizeof escape);
}

// `text` quoted, through `put`. Plain bytes go through in runs; a character
// is looked at on its own only where it may need an escape or is not ASCII.
template <class PutBytes>
void PutQuoted(const char* text, std::size_t length, PutBytes put) {
    put("\"", 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t at = 0;
    while (at < length) {
        std::size_t plainEnd = at;
        while (plainEnd < length && IsPlainAscii(bytes[plainEnd])) {
            ++plainEnd;
        }
        put(text + at, plainEnd - at);
        if (plainEnd == length) {
            break;
        }
        at = plainEnd;
        const Utf8Read decoded = ReadUtf8(bytes + at, length - at);
        if (!decoded.wellFormed) {
            put(REPLACEMENT, 3);
        } else if (NeedsEscape(decoded.codePoint)) {
            PutEscaped(decoded.codePoint, put);
        } else {
            put(text + at, decoded.length);
        }
        at += decoded.length;
    }
    put("\"", 1);
}

// Room for any 64-bit integer's digits and sign.
constexpr std::size_t INTEGER_ROOM = 21;

// `value` in decimal at the end of `digits`; returns where it starts.
// Through the unsigned magnitude, which holds even the most negative value.
std::size_t PutDigits(std::int64_t value, char (&digits)[INTEGER_ROOM]) {
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t first = INTEGER_ROOM;
    do {
        digits[--first] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        digits[--first] = '-';
    }
    return first;
}

}  // namespace

void JsonToStandardOutput(const char* bytes, std::size_t, void*) { SayText(bytes); }

JsonWriter::JsonWriter(JsonSink sink, void* context) noexcept : sink_(sink), context_(context) {}

void JsonWriter::BeginObject() { Open(Scope::Object); }
void JsonWriter::EndObject() { Close(Scope::Object); }
void JsonWriter::BeginArray() { Open(Scope::Array); }
void JsonWriter::EndArray() { Close(Scope::Array); }

void JsonWriter::Key(const char* key) {
    if (failed_ || inText_ || depth_ == 0 || scopes_[depth_ - 1] != Scope::Object || keyDue_) {
        failed_ = true;
        return;
    }
    if (filled_[depth_ - 1]) {
        Put(',');
    }
    filled_[depth_ - 1] = true;
    PutString(key);
    Put(':');
    keyDue_ = true;
}

void JsonWriter::String(const char* text) {
    if (StartValue()) {
        PutString(text);
    }
}

void JsonWriter::String(const char* text, std::size_t length) {
    if (StartValue()) {
        PutString(text, length);
    }
}

void JsonWriter::PutString(const char* text, std::size_t length) {
    PutQuoted(text, length, [this](const char* bytes, std::size_t count) { Put(bytes, count); });
}

void JsonWriter::Integer(std::int64_t value) { Integer(value, true); }

void JsonWriter::Integer(std::int64_t value, bool asValue) {
    if (!asValue || StartValue()) {
        char digits[INTEGER_ROOM];
        const std::size_t first = PutDigits(value, digits);
        Put(digits + first, sizeof digits - first);
    }
}

void JsonWriter::Boolean(bool value) {
    if (StartValue()) {
        Put(value ? "true" : "false");
    }
}

void JsonWriter::Null() {
    if (StartValue()) {
        Put("null");
    }
}

void JsonWriter::BeginTextElsewhere() {
    if (StartValue()) {
        inText_ = true;
    }
}

// A short plain string, as keys, names and words are, is copied as it is
// looked at, in a buffer made to have room for any short one; any other
// goes through the escaping.
void JsonWriter::PutString(const char* text) {
    constexpr std::size_t SHORT = 64;
    if (used_ + SHORT + 2 >= sizeof buffer_ && !failed_) {
        Flush();
    }
    if (used_ + SHORT + 2 < sizeof buffer_) {
        char* const out = buffer_ + used_;
        const auto* in = reinterpret_cast<const unsigned char*>(text);
        std::size_t length = 0;
        while (length < SHORT && IsPlainAscii(in[length])) {
            out[1 + length] = static_cast<char>(in[length]);
            ++length;
        }
        if (in[length] == '\0') {
            out[0] = '"';
            out[1 + length] = '"';
            used_ += length + 2;
            return;
        }
    }
    PutString(text, std::strlen(text));
}

void JsonWriter::TextString(const char* text) { PutString(text); }

bool JsonWriter::Finish() {
    if (failed_ || inText_ || depth_ != 0 || !valueWritten_) {
        failed_ = true;
        used_ = 0;
        return false;
    }
    Put('\n');
    Flush();
    return true;
}

// Whether a value may stand here; writes the comma before it where one is due.
bool JsonWriter::StartValue() {
    if (failed_ || inText_) {
        failed_ = true;
        return false;
    }
    if (depth_ == 0) {
        failed_ = valueWritten_;
        valueWritten_ = true;
        return !failed_;
    }
    if (scopes_[depth_ - 1] == Scope::Object) {
        failed_ = !keyDue_;
        keyDue_ = false;
        return !failed_;
    }
    if (filled_[depth_ - 1]) {
        Put(',');
    }
    filled_[depth_ - 1] = true;
    return true;
}

bool JsonWriter::Open(Scope scope) {
    // Checked before StartValue, which then refuses without writing a comma, and before scopes_ is
    // indexed with depth_.
    if (depth_ == MAX_DEPTH) {
        failed_ = true;
    }
    if (!StartValue()) {
        return false;
    }
    Put(scope == Scope::Object ? '{' : '[');
    scopes_[depth_] = scope;
    // An earlier scope at this depth may have left this true; in [[1],[2]] the second inner array
    // would then begin with a comma.
    filled_[depth_] = false;
    ++depth_;
    return true;
}

void JsonWriter::Close(Scope scope) {
    if (failed_ || inText_ || depth_ == 0 || scopes_[depth_ - 1] != scope || keyDue_) {
        failed_ = true;
        return;
    }
    --depth_;
    Put(scope == Scope::Object ? '}' : ']');
}

void JsonWriter::Put(char c) {
    if (failed_) {
        return;
    }
    // One byte is kept for the '\0' the sink is promised.
    if (used_ + 1 == sizeof buffer_) {
        Flush();
    }
    buffer_[used_++] = c;
}

void JsonWriter::Put(const char* text) { Put(text, std::strlen(text)); }

void JsonWriter::Put(const char* bytes, std::size_t length) {
    if (failed_) {
        return;
    }
    while (length > 0) {
        if (used_ + 1 == sizeof buffer_) {
            Flush();
        }
        const std::size_t room = sizeof buffer_ - 1 - used_;
        const std::size_t part = length < room ? length : room;
        std::memcpy(buffer_ + used_, bytes, part);
        used_ += part;
        bytes += part;
        length -= part;
    }
}

void JsonWriter::Flush() {
    if (used_ == 0) {
        return;
    }
    // Put flushes at 255 bytes, so used_ is always a valid index here.
    buffer_[used_] = '\0';
    sink_(buffer_, used_, context_);
    used_ = 0;
}
