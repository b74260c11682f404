// The JSON writer: the exact bytes it writes for awkward strings, numbers
// and nesting, the calls it refuses, and (where nlohmann/json is there) that
// a well-kept parser reads back what was written.
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#ifdef D88CUT_HAVE_NLOHMANN_JSON
#include <nlohmann/json.hpp>
#endif

namespace {

// The document as the sink received it, and whether every chunk kept the
// sink's promise of a '\0' right after its bytes and none before.
struct Received {
    std::string text;
    // Counted so that the long tests can show the document left in many pieces and not in one.
    int chunks = 0;
    // Starts true and is only ever cleared, so one bad chunk anywhere fails the whole document.
    bool chunksTerminated = true;
};

// The sink given to each writer here; context is the Received whose address went to the writer's
// constructor, so that object must outlive the writer's last call.
void Collect(const char* bytes, std::size_t length, void* context) {
    auto& received = *static_cast<Received*>(context);
    received.chunksTerminated &= std::strlen(bytes) == length;
    received.text.append(bytes, length);
    ++received.chunks;
}

// A document that is one string.
std::string WrittenString(const std::string& value) {
    Received received;
    JsonWriter writer(Collect, &received);
    // The size goes along with the pointer so that a NUL inside the value is written and does not
    // end it.
    writer.String(value.data(), value.size());
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // a string. Finish has to come before the text is read: it adds the line end and passes on
    // what is still buffered.
    EXPECT_TRUE(writer.Finish());
    return received.text;
}

// U+FFFD in UTF-8, the mark put in place of ill-formed input. It must stay defined above
// STRING_CASES, which copies it while the file's globals are initialised in order.
const std::string FFFD = "\xEF\xBF\xBD";

// The columns input and read differ only where the input is ill-formed UTF-8, since each replaced
// part comes back as U+FFFD.
struct StringCase {
    const char* name;
    std::string input;
    // As written, without the quotes and the line end.
    std::string written;
    // As a parser reads it back.
    std::string read;
};

// The ill-formed rows fix how many marks are written. A sequence cut short counts once: E3 81
// could begin a character, so E3 81 41 gives one mark and then A. A byte that cannot follow its
// lead starts a new part: after ED only 80 to 9F may come, so ED A0 80 gives three marks. That
// literal is split before the A because \x81A would be read as one escape, and NulInside passes
// its length because a plain literal would stop at the NUL.
const StringCase STRING_CASES[] = {
    {"Plain", "MA001", "MA001", "MA001"},
    {"Empty", "", "", ""},
    {"QuoteAndBackslash", "a\"b\\c", "a\\\"b\\\\c", "a\"b\\c"},
    {"SlashLeftAlone", "a/b", "a/b", "a/b"},
    {"ShortEscapes", "\b\f\n\r\t", "\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
    {"OtherControls", "\x01\x1f\x7f", "\\u0001\\u001f\\u007f", "\x01\x1f\x7f"},
    {"NulInside", std::string("a\0b", 3), "a\\u0000b", std::string("a\0b", 3)},
    {"JapaneseAsItIs", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"LineAndParagraphSeparators", "\xE2\x80\xA8\xE2\x80\xA9", "\\u2028\\u2029", "\xE2\x80\xA8\xE2\x80\xA9"},
    {"ReplacementCharacterKept", FFFD, FFFD, FFFD},
    {"StrayContinuation", "a\x80z", "a" + FFFD + "z", "a" + FFFD + "z"},
    {"LeadAtEnd", "a\xC3", "a" + FFFD, "a" + FFFD},
    {"CutThreeByteIsOnePart",
     "\xE3\x81"
     "A",
     FFFD + "A", FFFD + "A"},
    {"OverlongTwoBytes", "\xC0\xAF", FFFD + FFFD, FFFD + FFFD},
    {"OverlongThreeBytes", "\xE0\x80\x80", FFFD + FFFD + FFFD, FFFD + FFFD + FFFD},
    {"Surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD, FFFD + FFFD + FFFD},
    {"PastU10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD, FFFD + FFFD + FFFD + FFFD},
    {"NeverALead", "\xF5\xFF", FFFD + FFFD, FFFD + FFFD},
    {"ShiftJisBytes", "\x83\x5E\x83\x43", FFFD + "^" + FFFD + "C", FFFD + "^" + FFFD + "C"},
};

// GoogleTest finds this by argument lookup and names the row in its messages; it must stay in the
// namespace of StringCase.
void PrintTo(const StringCase& row, std::ostream* out) { *out << row.name; }

class JsonStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, AreWrittenEscaped) {
    EXPECT_EQ(WrittenString(GetParam().input), "\"" + GetParam().written + "\"\n");
}

#ifdef D88CUT_HAVE_NLOHMANN_JSON
TEST_P(JsonStrings, ReadBackByAParser) {
    // Parse throws on text that is not JSON, which also fails the test. The result is compared
    // with read, not input: a 80 z comes back with U+FFFD in the middle.
    EXPECT_EQ(nlohmann::json::parse(WrittenString(GetParam().input)).get<std::string>(), GetParam().read);
}
#endif

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JsonStrings, ::testing::ValuesIn(STRING_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(JsonWriter, NestsWithCommasAndColons) {
    Received received;
    JsonWriter writer(Collect, &received);
    writer.BeginObject();
    writer.Key("format");
    writer.Integer(1);
    writer.Key("images");
    writer.BeginArray();
    writer.BeginObject();
    writer.Key("size");
    writer.Null();
    writer.Key("ok");
    writer.Boolean(true);
    writer.Key("problems");
    // Closed at once, to show that an empty array gets no stray comma and still counts as the
    // value of its key.
    writer.BeginArray();
    writer.EndArray();
    writer.EndObject();
    writer.BeginObject();
    writer.EndObject();
    writer.Boolean(false);
    writer.EndArray();
    // Keys are escaped as strings are, so the quotes in this one come out with backslashes.
    writer.Key("key \"q\"");
    writer.String("v");
    writer.EndObject();
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text,
              "{\"format\":1,\"images\":[{\"size\":null,\"ok\":true,\"problems\":[]},{},false],"
              "\"key \\\"q\\\"\":\"v\"}\n");
}

struct IntegerCase {
    const char* name;
    std::int64_t value;
    const char* written;
};

// The smallest value has no positive counterpart in 64 bits, so a writer that negated first and
// then took digits would overflow on it.
const IntegerCase INTEGER_CASES[] = {
    {"Zero", 0, "0\n"},
    {"MinusOne", -1, "-1\n"},
    {"SizeOfAFile", 348848, "348848\n"},
    {"Largest", std::numeric_limits<std::int64_t>::max(), "9223372036854775807\n"},
    {"Smallest", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808\n"},
};

void PrintTo(const IntegerCase& row, std::ostream* out) { *out << row.name; }

class JsonIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonIntegers, AreWrittenInDecimal) {
    Received received;
    JsonWriter writer(Collect, &received);
    writer.Integer(GetParam().value);
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonIntegers, ::testing::ValuesIn(INTEGER_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// Calls out of place: the document is refused and nothing more is written.
struct MisuseCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may capture nothing.
    void (*calls)(JsonWriter&);
};

// Most rows go on with further calls after the misplaced one, so a refusal must last until Finish.
// LeftOpen makes no misplaced call at all; only Finish can tell that its array was never closed.
const MisuseCase MISUSE_CASES[] = {
    {"Nothing", [](JsonWriter&) {}},
    {"TwoValues", [](JsonWriter& w) { w.Integer(1); w.Integer(2); }},
    {"KeyInArray", [](JsonWriter& w) { w.BeginArray(); w.Key("k"); w.EndArray(); }},
    {"KeyAtTop", [](JsonWriter& w) { w.Key("k"); w.Null(); }},
    {"ValueWithoutKey", [](JsonWriter& w) { w.BeginObject(); w.Integer(1); w.EndObject(); }},
    {"TwoKeys", [](JsonWriter& w) { w.BeginObject(); w.Key("a"); w.Key("b"); w.Null(); w.EndObject(); }},
    {"KeyWithoutValue", [](JsonWriter& w) { w.BeginObject(); w.Key("a"); w.EndObject(); }},
    {"EndOfTheOtherKind", [](JsonWriter& w) { w.BeginObject(); w.EndArray(); }},
    {"EndOfNothing", [](JsonWriter& w) { w.EndObject(); }},
    {"LeftOpen", [](JsonWriter& w) { w.BeginArray(); }},
    {"TextLeftOpen", [](JsonWriter& w) { w.BeginArray(); w.BeginText(); w.Text("1"); w.EndArray(); }},
    {"ValueInsideText", [](JsonWriter& w) { w.BeginArray(); w.BeginText(); w.Null(); w.EndText(); w.EndArray(); }},
    {"KeyInsideText", [](JsonWriter& w) { w.BeginObject(); w.Key("a"); w.BeginText(); w.Key("b"); w.EndText(); w.EndObject(); }},
    {"EndOfNoText", [](JsonWriter& w) { w.BeginArray(); w.EndText(); w.EndArray(); }},
    {"TextWithoutKey", [](JsonWriter& w) { w.BeginObject(); w.BeginText(); w.Text("1"); w.EndText(); w.EndObject(); }},
    {"TooDeep", [](JsonWriter& w) {
         // With <= this opens MAX_DEPTH + 1 arrays, one more than allowed. The matching ends below
         // leave depth as the only reason for refusal.
         for (int i = 0; i <= JsonWriter::MAX_DEPTH; ++i) w.BeginArray();
         for (int i = 0; i <= JsonWriter::MAX_DEPTH; ++i) w.EndArray();
     }},
};

void PrintTo(const MisuseCase& row, std::ostream* out) { *out << row.name; }

class JsonMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(JsonMisuse, IsRefused) {
    Received received;
    JsonWriter writer(Collect, &received);
    GetParam().calls(writer);
    EXPECT_FALSE(writer.Finish());
    // Nothing reaches the sink even where the first calls were in order, as with the 1 of
    // TwoValues. This holds only while a row is too short to fill a chunk before its misplaced
    // call.
    EXPECT_EQ(received.text, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonMisuse, ::testing::ValuesIn(MISUSE_CASES),
                         [](const auto& row) { return std::string(row.param.name); });

// A value written as text takes its place as any other, its numbers and
// strings written as Integer and String write them.
TEST(JsonWriter, TextIsOneValueInItsPlace) {
    Received received;
    JsonWriter writer(Collect, &received);
    writer.BeginArray();
    // A value before the text and another after it show that the writer sets the commas around the
    // text; those inside it are the caller's.
    writer.Null();
    writer.BeginText();
    writer.Text("{\"n\":[");
    // The values stand on both sides of a change in the number of digits, as 9 and 10 or 999 and
    // 1000, with zero, a negative and the smallest value besides.
    for (const std::int64_t n : {std::int64_t{0}, std::int64_t{9}, std::int64_t{10}, std::int64_t{9999},
                                 std::int64_t{100}, std::int64_t{999}, std::int64_t{1000}, std::int64_t{10000}, std::int64_t{99999}, std::int64_t{100000}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        writer.TextInteger(n);
        writer.Text(",");
    }
    writer.TextString("MA001");
    writer.Text(",");
    // The quote is escaped and the stray byte 80 becomes U+FFFD, as String would do.
    writer.TextString("a\"b\x80");
    writer.Text("]}");
    writer.EndText();
    writer.Boolean(true);
    writer.EndArray();
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text, "[null,{\"n\":[0,9,10,9999,100,999,1000,10000,99999,100000,-1,-9223372036854775808,\"MA001\",\"a\\\"b" + FFFD +
                                 "\"]},true]\n");
}

// A long text, its numbers and strings falling across the buffer's edges,
// arrives whole in chunks that each end in '\0'.
TEST(JsonWriter, LongTextGoesThroughInChunks) {
    Received received;
    JsonWriter writer(Collect, &received);
    std::string written = "[";
    writer.BeginText();
    writer.Text("[");
    for (int i = 0; i < 3000; ++i) {
        // Lengths from 0 to 6, with a line feed added on every fifth round, keep shifting where
        // the pieces meet the buffer's edges. Round 5 gives five x and a line feed, written after
        // the number 185.
        const std::string name = std::string(static_cast<std::size_t>(i % 7), 'x') + (i % 5 == 0 ? "\n" : "");
        writer.TextInteger(i * 37);
        writer.Text(",");
        writer.TextString(name.c_str());
        writer.Text(",");
        // The substr drops the raw line feed from the name, and the two characters of its escape
        // are added instead.
        written += std::to_string(i * 37) + ",\"" + name.substr(0, static_cast<std::size_t>(i % 7)) +
                   (i % 5 == 0 ? "\\n" : "") + "\",";
    }
    // The loop leaves a comma at the end, so a last element is needed before the bracket.
    writer.Text("0]");
    writer.EndText();
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text, written + "0]\n");
    // The document is about 37,000 bytes, so this fails if chunks average more than about 730
    // bytes.
    EXPECT_GT(received.chunks, 50);
    EXPECT_TRUE(received.chunksTerminated);
}

TEST(JsonWriter, DeepestNestingAllowed) {
    Received received;
    JsonWriter writer(Collect, &received);
    // Exactly MAX_DEPTH arrays, the counterpart of the TooDeep row, which opens one more.
    for (int i = 0; i < JsonWriter::MAX_DEPTH; ++i) writer.BeginArray();
    for (int i = 0; i < JsonWriter::MAX_DEPTH; ++i) writer.EndArray();
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text, std::string(JsonWriter::MAX_DEPTH, '[') + std::string(JsonWriter::MAX_DEPTH, ']') + "\n");
}

// A string far longer than the buffer, escapes falling across its edges,
// arrives whole in chunks that each end in '\0'.
TEST(JsonWriter, LongStringGoesThroughInChunks) {
    std::string input;
    std::string written = "\"";
    for (int i = 0; i < 5000; ++i) {
        // Each round is five bytes in and eleven out: six for the control, three for the character
        // left as it is, two for the quote.
        input += "\x01\xE6\x97\xA5\"";
        written += "\\u0001\xE6\x97\xA5\\\"";
    }
    written += "\"\n";
    Received received;
    JsonWriter writer(Collect, &received);
    writer.String(input.data(), input.size());
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(received.text, written);
    EXPECT_GT(received.chunks, 100);
    EXPECT_TRUE(received.chunksTerminated);
}

#ifdef D88CUT_HAVE_NLOHMANN_JSON
// Every string of bytes, however ill-formed, makes a document that a strict
// parser accepts, and well-formed UTF-8 comes back as it went in.
TEST(JsonWriter, AnyBytesMakeValidJson) {
    // A fixed start makes every run try the same inputs, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    std::uint32_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        // Lengths run from 0 to 23, each tried 125 times, so the empty string is among them.
        const int length = round % 24;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            // The byte comes from the upper bits of the state, because the low bits of such a
            // generator repeat after short periods.
            input += static_cast<char>(state >> 23);
        }
        const std::string text = WrittenString(input);
        // The last argument turns exceptions off: a failed parse gives a discarded value, and the
        // assertion can then show the text.
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << text;
        const std::string read = parsed.get<std::string>();
        // Without a mark in the result nothing was replaced, so the string must equal the input;
        // an ill-formed byte that was silently dropped would show up here.
        if (read.find(FFFD) == std::string::npos) {
            EXPECT_EQ(read, input);
        }
    }
}
#endif

}  // namespace
