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

    // Hands the rest to the sink and ends the document with a line end;
    // false when the document was not one whole value, or a call was out
    // of place (a value where a key was due, a key outside an object, an
    // end that matches nothing, nesting deeper than MAX_DEPTH). After such
    // a call nothing more is written.
    bool Finish();

private:
    enum class Scope : std::uint8_t { Object,
                                      Array };

    bool StartValue();
    bool Open(Scope scope);
    void Close(Scope scope);
    void Put(char c);
    void Put(const char* text);
    void PutString(const char* text, std::size_t length);
    void PutEscaped(std::uint32_t codePoint);
    void Flush();

    JsonSink sink_;
    void* context_;
    char buffer_[256] = {};
    std::size_t used_ = 0;
    Scope scopes_[MAX_DEPTH] = {};
    // Whether the scope at each depth holds a value yet.
    bool filled_[MAX_DEPTH] = {};
    int depth_ = 0;
    bool keyDue_ = false;
    bool valueWritten_ = false;
    bool failed_ = false;
};

#endif
