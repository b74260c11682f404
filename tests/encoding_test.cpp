// One stream, one encoding: a path in a line is written in the form of its
// stream, Shift_JIS where the stream takes Shift_JIS (a file, a pipe, a
// terminal that does not show UTF-8, --encoding=sjis) with each character
// that Shift_JIS lacks escaped, and UTF-8 elsewhere; so a file or pipe of
// the default run reads whole through iconv's SHIFT_JIS, as the README's
// recipe has it. The list's disk names follow: ASCII on a file or pipe, so
// that grep reads them as text in any locale.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "list_records.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::MasterDisk;

namespace {

// `text` converted by the system's iconv, whole, or nothing where iconv
// does not know the encodings or stops in the text.
std::optional<std::string> Converted(const std::string& text, const char* from, const char* to) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string in = text;
    std::string out(4 * text.size() + 4, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    const std::size_t result = iconv(converter, &inAt, &left, &outAt, &room);
    iconv_close(converter);
    if (result == static_cast<std::size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - room);
    return out;
}

// Whether `text` is well-formed UTF-8.
bool IsUtf8(const std::string& text) { return Converted(text, "UTF-8", "UTF-16LE").has_value(); }

// Whether a stream of the tool reads whole as Shift_JIS, as
// `iconv -f SHIFT_JIS -t UTF-8` reads it.
bool ReadsAsShiftJis(const std::string& text) { return Converted(text, "SHIFT_JIS", "UTF-8").has_value(); }

using Environment = std::vector<std::pair<std::string, std::string>>;

struct StreamCase {
    const char* what;
    // Run in a folder that holds a master disk, ディスク.d88, and the
    // folders of `folders`; 無.d88 is no file.
    std::vector<std::string> args;
    std::vector<std::string> folders;
    // On a terminal, in this environment; otherwise to files.
    std::optional<Environment> terminal;
    bool shiftJis;  // the form of the standard error stream
    // The standard error stream, or what the terminal shows, as UTF-8 text.
    std::string err;
    int status;
    // Why a Windows build cannot take the row, where it cannot.
    const char* notOnWindows = nullptr;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class StreamEncodingTest : public ::testing::TestWithParam<StreamCase> {};

const std::string OPEN_FAILED_JA = u8"\u30d5\u30a1\u30a4\u30eb\u3092\u30aa\u30fc\u30d7\u30f3\u3067\u304d\u307e\u305b\u3093.\n";
const std::string OPEN_FAILED_EN = "Cannot open the file.\n";
// "そのようなファイルやディレクトリはありません"
const std::string NO_SUCH_FILE_JA =
    u8"\u305d\u306e\u3088\u3046\u306a\u30d5\u30a1\u30a4\u30eb\u3084\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u306f"
    u8"\u3042\u308a\u307e\u305b\u3093";
const std::string NO_SUCH_FILE = std::strerror(ENOENT);
const std::string IMAGE = u8"\u30c7\u30a3\u30b9\u30af.d88";  // ディスク.d88
const std::string MISSING = u8"\u7121.d88";                  // 無.d88
const std::string FOLDER = u8"\u66f2";                       // 曲

TEST_P(StreamEncodingTest, PathsInTheFormOfTheirStream) {
    const StreamCase& c = GetParam();
    if (testsupport::ToolIsWindowsBuild() && c.notOnWindows != nullptr) {
        GTEST_SKIP() << c.notOnWindows;
    }
    if (testsupport::ToolIsWindowsBuild() && c.terminal) {
        GTEST_SKIP() << "a Windows console takes every line as UTF-16";
    }
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    testimage::WriteFile((work / fs::u8path(IMAGE)).string(), MasterDisk(61).ToImage().Serialize());
    for (const std::string& folder : c.folders) {
        fs::create_directories(work / fs::u8path(folder));
    }
    std::string err;
    std::string streams;
    int status = -1;
    if (c.terminal) {
        testsupport::TerminalSetup setup;
        setup.environment = *c.terminal;
        const testsupport::TerminalRun run = testsupport::RunToolOnTerminal(c.args, work.string(), setup);
        err = run.terminal;
        streams = run.terminal;
        status = run.status;
    } else {
        const testsupport::RunResult run = testsupport::RunTool(c.args, work.string());
        err = run.err;
        streams = run.out + run.err;
        status = run.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(testsupport::OnlyPlainLines(streams));
    if (!c.shiftJis) {
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(IsUtf8(streams));
        return;
    }
    // Code page 932 keeps the backslash of the escapes, where iconv's
    // SHIFT_JIS reads 0x5C as the yen sign.
    const std::optional<std::string> expected = Converted(c.err, "UTF-8", "CP932");
    if (!expected) {
        GTEST_SKIP() << "no CP932 in iconv here";
    }
    EXPECT_EQ(err, *expected);
    EXPECT_TRUE(ReadsAsShiftJis(streams)) << "iconv -f SHIFT_JIS stops in " << ::testing::PrintToString(streams);
}

const Environment UTF8_TERMINAL = {{"LC_ALL", "C.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(
    Paths, StreamEncodingTest,
    ::testing::Values(
        StreamCase{"a Japanese path to a file, in Shift_JIS", {MISSING}, {}, std::nullopt, true, OPEN_FAILED_JA + "d88cut: " + MISSING + ": " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"characters that Shift_JIS lacks, escaped", {u8"caf\u00e9\u2460.d88"}, {}, std::nullopt, true, OPEN_FAILED_JA + "d88cut: 'caf'$'\\303\\251\\342\\221\\240''.d88': " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"the cut's own line of a Japanese folder", {"-d", FOLDER, IMAGE}, {FOLDER + "/MA001"}, std::nullopt, true, "d88cut: cannot write " + FOLDER + "/MA001: not a regular file\n", 1},
        StreamCase{"utf-8 asked for keeps the path in UTF-8", {"--encoding=utf-8", MISSING}, {}, std::nullopt, false, OPEN_FAILED_JA + "d88cut: " + MISSING + ": " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"a control byte in the cut's folder", {"-d",
                                                          "out\x01"
                                                          "dir",
                                                          IMAGE},
                   {"out\x01"
                    "dir/MA001"},
                   std::nullopt,
                   true,
                   "d88cut: cannot write 'out'$'\\001''dir/MA001': not a regular file\n",
                   1,
                   "a Windows name holds no control byte"},
        StreamCase{"a control byte in a folder that cannot be used", {"-d", IMAGE + "/x\ty", IMAGE}, {}, std::nullopt, true, "d88cut: cannot use directory '" + IMAGE + "/x'$'\\t''y': " + std::strerror(ENOTDIR) + "\n", 1, "a Windows name holds no control byte"},
        StreamCase{"an overlong slash in a path", {"a\xc0\xaf.d88"}, {}, std::nullopt, true, OPEN_FAILED_JA + "d88cut: 'a'$'\\300\\257''.d88': " + NO_SUCH_FILE + "\n", 1, "a Windows command line is UTF-16, which holds no overlong form"},
        StreamCase{"a surrogate in a path, in UTF-8", {"--encoding=utf-8", "\xed\xa0\x80.d88"}, {}, std::nullopt, false, OPEN_FAILED_JA + "d88cut: $'\\355\\240\\200''.d88': " + NO_SUCH_FILE + "\n", 1, "a Windows command line is UTF-16, whose lone surrogate does not come through as these bytes"},
        StreamCase{"a UTF-8 terminal keeps the path in UTF-8", {MISSING}, {}, UTF8_TERMINAL, false, OPEN_FAILED_EN + "d88cut: " + MISSING + ": " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"sjis alone on a Japanese terminal", {"--encoding=sjis", MISSING}, {}, Environment{{"LANG", "ja_JP.UTF-8"}}, true, OPEN_FAILED_JA + "d88cut: " + MISSING + ": " + NO_SUCH_FILE_JA + "\n", 1},
        StreamCase{"LC_ALL=C over a Japanese LC_MESSAGES: English, in Shift_JIS", {MISSING}, {}, Environment{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, true, OPEN_FAILED_EN + "d88cut: " + MISSING + ": " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"an overlong letter on a UTF-8 terminal", {"caf\xe0\x83\xa9.d88"}, {}, UTF8_TERMINAL, false, OPEN_FAILED_EN + "d88cut: 'caf'$'\\340\\203\\251''.d88': " + NO_SUCH_FILE + "\n", 1},
        StreamCase{"a control of U+0080 to U+009F on a UTF-8 terminal", {"a\xc2\x9b"
                                                                         "1m.d88"},
                   {},
                   UTF8_TERMINAL,
                   false,
                   OPEN_FAILED_EN + "d88cut: 'a'$'\\302\\233''1m.d88': " + NO_SUCH_FILE + "\n",
                   1}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A file of several disks whose names are Shift_JIS, one a master disk.
testimage::Bytes NamedDisks() {
    testimage::DiskImage master = MasterDisk(62).ToImage();
    master.name = "\x83\x7d\x83\x58\x83\x5e\x81\x5b";  // マスター
    testimage::DiskImage data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT);
    data.name = "\x83\x5c\x83\x74\x83\x67\x87\x40";  // ソフト①: a backslash second byte, and NEC's own row
    testimage::DiskImage user = testimage::LabelDisk(testimage::USER_LABEL_TEXT);
    user.name = "\xb1\xb2 ABC";  // half-width katakana
    return testimage::Concat({data.Serialize(), master.Serialize(), user.Serialize()});
}

// `LANG=C.UTF-8 d88cut -l multi.d88 | grep '^image'`: grep sees text, each
// image line whole, since the records on a pipe are ASCII.
TEST(ListEncoding, RecordsOnAPipeAreAscii) {
    const std::string image = testsupport::WriteScratchFile("multi.d88", NamedDisks());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    const testsupport::RunResult list = testsupport::RunTool({"--list", image}, work.string());
    EXPECT_EQ(list.status, 0);
    for (const char c : list.out) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << list.out;
    }
    std::vector<std::string> names;
    for (const listing::Record& record : listing::Records(list.out)) {
        if (record[0] == "image") {
            names.push_back(record.back());
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"\\x83\\x5c\\x83t\\x83g\\x87@", "\\x83}\\x83X\\x83^\\x81[",
                                               "\\xb1\\xb2 ABC"}));
}

// With --encoding=sjis the names are Shift_JIS, and the stream reads whole
// through iconv's SHIFT_JIS: a character of code page 932's own rows is
// escaped, a second byte that is a backslash stays with its character.
TEST(ListEncoding, RecordsInShiftJisReadWhole) {
    const std::string image = testsupport::WriteScratchFile("multi.d88", NamedDisks());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    const testsupport::RunResult list = testsupport::RunTool({"--list", "--encoding=sjis", image}, work.string());
    EXPECT_EQ(list.status, 0);
    const std::optional<std::string> text = Converted(list.out, "SHIFT_JIS", "UTF-8");
    ASSERT_TRUE(text.has_value()) << "iconv -f SHIFT_JIS stops in " << ::testing::PrintToString(list.out);
    std::vector<std::string> names;
    for (const listing::Record& record : listing::Records(*text)) {
        if (record[0] == "image") {
            names.push_back(record.back());
        }
    }
    // iconv's SHIFT_JIS reads the backslash of an escape as the yen sign.
    EXPECT_EQ(names, (std::vector<std::string>{u8"\u30bd\u30d5\u30c8\u00a5x87@", u8"\u30de\u30b9\u30bf\u30fc",
                                               u8"\uff71\uff72 ABC"}));
}

}  // namespace
