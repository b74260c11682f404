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

    JsonWriter(JsonSink sink, void* context);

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
    void BeginText();
    template <std::size_t N>
    void Text(const char (&json)[N]) {
        // One byte is kept for the '\0' the sink is promised.
        if (!failed_ && used_ + N < sizeof buffer_) {
            std::memcpy(buffer_ + used_, json, N - 1);
            used_ += N - 1;
        } else {
            Put(json, N - 1);
        }
    }
    void TextInteger(std::int64_t value) {
        // The small numbers that most are go straight in.
        if (!failed_ && value >= 0 && value < 10000 && used_ + 5 < sizeof buffer_) {
            used_ += PutSmall(static_cast<unsigned>(value), buffer_ + used_);
        } else {
            Integer(value, false);
        }
    }
    void TextString(const char* text);
    void EndText();

    // Hands the rest to the sink and ends the document with a line end;
    // false when the document was not one whole value, or a call was out
    // of place (a value where a key was due, a key outside an object, an
    // end that matches nothing, nesting deeper than MAX_DEPTH). After such
    // a call nothing more is written.
    bool Finish();

private:
    enum class Scope : std::uint8_t { Object,
                                      Array };

    // A number below 10,000 in decimal at `out`, without a loop; returns
    // its length.
    static std::size_t PutSmall(unsigned value, char* out) {
        const auto digit = [](unsigned d) { return static_cast<char>('0' + d); };
        std::size_t length = value < 10 ? 1 : value < 100 ? 2
                                          : value < 1000  ? 3
                                                          : 4;
        for (std::size_t i = length; i > 0; --i) {
            out[i - 1] = digit(value % 10);
            value /= 10;
        }
        return length;
    }
    // With `asValue`, where a value may stand; else a piece of a text.
    void Integer(std::int64_t value, bool asValue);
    bool StartValue();
    bool Open(Scope scope);
    void Close(Scope scope);
    void Put(char c);
    void Put(const char* text);
    void Put(const char* bytes, std::size_t length);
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
