// A JSON document written as it is made, through a small buffer of its own
// handed to a sink whenever it fills: no allocation, whatever the length.
// The writer puts the commas and the colons where they go, and checks that
// each value stands where a value may stand.
//
// Strings are UTF-8. Each ill-formed part of one (a stray continuation
// byte, a lead byte without its continuation bytes, an overlong form, a
// surrogate, a code point past U+10FFFF) is written as one U+FFFD, as
// Unicode recommends for its "maximal subparts", so the document is always
// valid UTF-8 and valid JSON. Control characters (below U+0020, and DEL),
// the quote and the backslash are escaped, as are U+2028 and U+2029 so that
// the text can stand in a script too; nothing else is.
#ifndef D88CUT_TOOL_JSON_WRITER_H
#define D88CUT_TOOL_JSON_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes `length` bytes of the document; bytes[length] is '\0' and no byte
// before it is, so the bytes may be handed on as a C string.
using JsonSink = void (*)(const char* bytes, std::size_t length, void* context);

// The tool's standard output, through SayText.
void JsonToStandardOutput(const char* bytes, std::size_t length, void* context);

class JsonWriter {
public:
    // Objects and arrays nest at most this deep.
    static constexpr int MAX_DEPTH = 16;

    JsonWriter(JsonSink sink, void* context) noexcept;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // A key of the object open now; its value comes next.
    void Key(const char* key);

    void String(const char* text);
    void String(const char* text, std::size_t length);
    void Integer(std::int64_t value);
    void Boolean(bool value);
    void Null();
    // A value that the caller writes as JSON text itself, from BeginText to
    // EndText, in pieces: its punctuation and keys as they are written,
    // numbers and strings (escaped as String escapes them). For the many
    // small values of one shape, which cost less so than key by key; the
    // caller answers for the pieces making one value. Between the two, no
    // other call may come.
    void BeginText() {
        // In an array, as most are: a comma before it where it is not the first.
        if (!failed_ && !inText_ && depth_ > 0 && scopes_[depth_ - 1] == Scope::Array) {
            if (filled_[depth_ - 1]) {
                Text(",");
            }
            filled_[depth_ - 1] = true;
            inText_ = true;
        } else {
            BeginTextElsewhere();
        }
    }
    // Bytes put after a failure never reach the sink, which the buffer is
    // handed to only through Put, which then writes nothing, and Finish,
    // which drops it: the pieces need not look.
    template <std::size_t N>
    void Text(const char (&json)[N]) {
        // One byte is kept for the '\0' the sink is promised.
        if (used_ + N < sizeof buffer_) {
            std::memcpy(buffer_ + used_, json, N - 1);
            used_ += N - 1;
        } else {
            Put(json, N - 1);
        }
    }
    void TextInteger(std::int64_t value) {
        // The small numbers that most are go straight in.
        if (value >= 0 && value < 100000 && used_ + 6 < sizeof buffer_) {
            used_ += PutSmall(static_cast<unsigned>(value), buffer_ + used_);
        } else {
            Integer(value, false);
        }
    }
    void TextString(const char* text);
    void EndText() {
        failed_ |= !inText_;
        inText_ = false;
    }

    // Hands the rest to the sink and ends the document with a line end;
    // false when the document was not one whole value, or a call was out
    // of place (a value where a key was due, a key outside an object, an
    // end that matches nothing, nesting deeper than MAX_DEPTH). After such
    // a call nothing more is written.
    bool Finish();

private:
    enum class Scope : std::uint8_t { Object,
                                      Array };

    // A number below 100,000 (the bytes of an area or a sector are) in
    // decimal at `out`, two digits at a time; returns its length.
    static std::size_t PutSmall(unsigned value, char* out) {
        if (value < 10) {
            out[0] = static_cast<char>('0' + value);
            return 1;
        }
        if (value < 100) {
            PutPair(value, out);
            return 2;
        }
        if (value < 1000) {
            out[0] = static_cast<char>('0' + value / 100);
            PutPair(value % 100, out + 1);
            return 3;
        }
        if (value < 10000) {
            PutPair(value / 100, out);
            PutPair(value % 100, out + 2);
            return 4;
        }
        out[0] = static_cast<char>('0' + value / 10000);
        PutPair(value / 100 % 100, out + 1);
        PutPair(value % 100, out + 3);
        return 5;
    }
    static void PutPair(unsigned value, char* out) {
        static constexpr char PAIRS[] =
            "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
            "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
        const std::size_t at = 2 * static_cast<std::size_t>(value);
        out[0] = PAIRS[at];
        out[1] = PAIRS[at + 1];
    }
    // BeginText where the text is an object's value or the whole document.
    void BeginTextElsewhere();
    // With `asValue`, where a value may stand; else a piece of a text.
    void Integer(std::int64_t value, bool asValue);
    bool StartValue();
    bool Open(Scope scope);
    void Close(Scope scope);
    void Put(char c);
    void Put(const char* text);
    void Put(const char* bytes, std::size_t length);
    void PutString(const char* text);
    void PutString(const char* text, std::size_t length);
    void Flush();

    JsonSink sink_;
    void* context_;
    char buffer_[512] = {};
    std::size_t used_ = 0;
    Scope scopes_[MAX_DEPTH] = {};
    // Whether the scope at each depth holds a value yet.
    bool filled_[MAX_DEPTH] = {};
    int depth_ = 0;
    bool keyDue_ = false;
    bool inText_ = false;  // between BeginText and EndText
    bool valueWritten_ = false;
    bool failed_ = false;
};

#endif
