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

bool NeedsEscape(std::uint32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F || codePoint == '"' || codePoint == '\\' ||
           codePoint == 0x2028 || codePoint == 0x2029;
}

}  // namespace

void JsonToStandardOutput(const char* bytes, std::size_t, void*) { SayText(bytes); }

JsonWriter::JsonWriter(JsonSink sink, void* context) noexcept : sink_(sink), context_(context) {}

void JsonWriter::BeginObject() { Open(Scope::Object); }
void JsonWriter::EndObject() { Close(Scope::Object); }
void JsonWriter::BeginArray() { Open(Scope::Array); }
void JsonWriter::EndArray() { Close(Scope::Array); }

void JsonWriter::Key(const char* key) {
    if (failed_ || depth_ == 0 || scopes_[depth_ - 1] != Scope::Object || keyDue_) {
        failed_ = true;
        return;
    }
    if (filled_[depth_ - 1]) {
        Put(',');
    }
    filled_[depth_ - 1] = true;
    PutString(key, std::strlen(key));
    Put(':');
    keyDue_ = true;
}

void JsonWriter::String(const char* text) { String(text, std::strlen(text)); }

void JsonWriter::String(const char* text, std::size_t length) {
    if (StartValue()) {
        PutString(text, length);
    }
}

void JsonWriter::PutString(const char* text, std::size_t length) {
    Put('"');
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t at = 0;
    while (at < length) {
        const Utf8Read decoded = ReadUtf8(bytes + at, length - at);
        if (!decoded.wellFormed) {
            Put(REPLACEMENT);
        } else if (NeedsEscape(decoded.codePoint)) {
            PutEscaped(decoded.codePoint);
        } else {
            for (std::size_t i = 0; i < decoded.length; ++i) {
                Put(text[at + i]);
            }
        }
        at += decoded.length;
    }
    Put('"');
}

void JsonWriter::Integer(std::int64_t value) {
    if (!StartValue()) {
        return;
    }
    // Through the unsigned magnitude, which holds even the most negative value.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[21];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        Put('-');
    }
    while (count > 0) {
        Put(digits[--count]);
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

bool JsonWriter::Finish() {
    if (failed_ || depth_ != 0 || !valueWritten_) {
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
    if (failed_) {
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
    if (depth_ == MAX_DEPTH) {
        failed_ = true;
    }
    if (!StartValue()) {
        return false;
    }
    Put(scope == Scope::Object ? '{' : '[');
    scopes_[depth_] = scope;
    filled_[depth_] = false;
    ++depth_;
    return true;
}

void JsonWriter::Close(Scope scope) {
    if (failed_ || depth_ == 0 || scopes_[depth_ - 1] != scope || keyDue_) {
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

void JsonWriter::Put(const char* text) {
    while (*text != '\0') {
        Put(*text++);
    }
}

void JsonWriter::PutEscaped(std::uint32_t codePoint) {
    Put('\\');
    const char shortForm = ShortEscape(codePoint);
    if (shortForm != 0) {
        Put(shortForm);
        return;
    }
    static const char HEX[] = "0123456789abcdef";
    Put('u');
    for (int shift = 12; shift >= 0; shift -= 4) {
        Put(HEX[(codePoint >> shift) & 0xFu]);
    }
}

void JsonWriter::Flush() {
    if (used_ == 0) {
        return;
    }
    buffer_[used_] = '\0';
    sink_(buffer_, used_, context_);
    used_ = 0;
}
