// The Japanese lines (here asked for with --lang=ja) on a terminal that
// shows UTF-8 are UTF-8; everywhere else they are the Shift_JIS bytes the
// tool has always written. Run through
// a pseudo-terminal. A Windows build under Wine gets a console for a
// terminal, which shows them whatever the locale, and adds escape sequences
// of its own around them: there the text is looked for, not the exact bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::MasterDisk;
using testsupport::TerminalSetup;

namespace {

// The open failure as UTF-8, written out here on its own.
const std::string OPEN_FAILED_UTF8 =
    u8"\u30d5\u30a1\u30a4\u30eb\u3092\u30aa\u30fc\u30d7\u30f3\u3067\u304d\u307e\u305b\u3093.\n";

struct TerminalCase {
    const char* what;
    bool masterDisk;  // otherwise an image that does not exist
    std::vector<std::string> options;
    TerminalSetup setup;
    std::string onTerminal;  // what the terminal shows
    std::string inFile;      // what the stream sent to a file holds
    // Wine turns its console's text into the bytes of its own locale, which
    // can show Japanese only where that locale is an installed UTF-8 one.
    bool wineShowsText = true;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.what; }

class TerminalTest : public ::testing::TestWithParam<TerminalCase> {};

// The Japanese line that the case is about, and nothing of the other form.
TEST_P(TerminalTest, JapaneseLinesInTheFormOfTheirStream) {
    const TerminalCase& c = GetParam();
    const std::string image = c.masterDisk ? testsupport::WriteScratchFile("image.d88", MasterDisk(91).ToImage().Serialize())
                                           : (fs::path(testsupport::ScratchDir()) / "missing.d88").string();
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> args = c.options;
    args.push_back(image);
    const testsupport::TerminalRun run = testsupport::RunToolOnTerminal(args, work.string(), c.setup);
    EXPECT_EQ(run.status, c.masterDisk ? 0 : 1);
    // A console shows every line as text, whatever the locale.
    const bool console = testsupport::ToolIsWindowsBuild();
    const std::string shown = console && !c.onTerminal.empty()
                                  ? (c.onTerminal == A_LINE || c.onTerminal == A_LINE_UTF8 ? A_LINE_UTF8 : OPEN_FAILED_UTF8)
                                  : c.onTerminal;
    const std::string shownText = shown.substr(0, shown.size() - 1);
    if (!console || c.wineShowsText) {
        EXPECT_NE(run.terminal.find(shownText), std::string::npos) << run.terminal;
    }
    const std::string otherForm = shown == A_LINE ? A_LINE_UTF8 : shown == A_LINE_UTF8 ? A_LINE
                                                              : shown == OPEN_FAILED   ? OPEN_FAILED_UTF8
                                                                                       : OPEN_FAILED;
    EXPECT_EQ(run.terminal.find(otherForm.substr(0, otherForm.size() - 1)), std::string::npos);
    if (!c.inFile.empty()) {
        const std::string& file = c.setup.outOnTerminal ? run.err : run.out;
        EXPECT_EQ(file.substr(0, c.inFile.size()), c.inFile);
    }
}

TerminalSetup Locale(const char* variable, const char* value, bool out = true, bool err = true) {
    TerminalSetup setup;
    setup.outOnTerminal = out;
    setup.errOnTerminal = err;
    setup.environment = {{variable, value}};
    return setup;
}

// `variable` set but empty, which counts as unset, before a UTF-8 LANG
// that is not installed, so that the names themselves are read.
TerminalSetup Fallback(const char* variable) {
    TerminalSetup setup = Locale("LANG", "xx_YY.utf8");
    setup.environment.insert(setup.environment.begin(), {variable, ""});
    return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, TerminalTest,
    ::testing::Values(
        TerminalCase{"standard output on a UTF-8 terminal", true, {"--lang=ja"}, Locale("LC_ALL", "C.UTF-8"), A_LINE_UTF8, ""},
        TerminalCase{"standard output on a terminal in the C locale", true, {"--lang=ja"}, Locale("LC_ALL", "C"), A_LINE, "", false},
        TerminalCase{"a UTF-8 locale named by LANG alone", true, {"--lang=ja"}, Locale("LANG", "C.UTF-8"), A_LINE_UTF8, ""},
        TerminalCase{"a UTF-8 locale that is not installed", true, {"--lang=ja"}, Locale("LANG", "xx_YY.utf8"), A_LINE_UTF8, "", false},
        TerminalCase{"another codeset that is not installed", true, {"--lang=ja"}, Locale("LANG", "ja_JP.SJIS"), A_LINE, "", false},
        TerminalCase{"an empty LC_ALL passed over for LANG", true, {"--lang=ja"}, Fallback("LC_ALL"), A_LINE_UTF8, "", false},
        TerminalCase{"an empty LC_CTYPE passed over for LANG", true, {"--lang=ja"}, Fallback("LC_CTYPE"), A_LINE_UTF8, "", false},
        TerminalCase{"standard output to a file from a UTF-8 terminal", true, {"--lang=ja"}, Locale("LC_ALL", "C.UTF-8", false, true), "", A_LINE},
        TerminalCase{"the open failure on a UTF-8 terminal", false, {"--lang=ja"}, Locale("LC_ALL", "C.UTF-8"), OPEN_FAILED_UTF8, ""},
        TerminalCase{"the open failure to a file, the output on a UTF-8 terminal", false, {"--lang=ja"}, Locale("LC_ALL", "C.UTF-8", true, false), "", OPEN_FAILED},
        TerminalCase{"utf-8 asked for, to a file", true, {"--lang=ja", "--encoding=utf-8"}, Locale("LC_ALL", "C", false, true), "", A_LINE_UTF8},
        TerminalCase{"sjis asked for, on a UTF-8 terminal", true, {"--lang=ja", "--encoding=sjis"}, Locale("LC_ALL", "C.UTF-8"), A_LINE, ""},
        TerminalCase{"Shift-JIS asked for, on a UTF-8 terminal", true, {"--lang=ja", "--encoding=Shift-JIS"}, Locale("LC_ALL", "C.UTF-8"), A_LINE, ""},
        TerminalCase{"CP932 asked for, on a UTF-8 terminal", true, {"--lang=ja", "--encoding=CP932"}, Locale("LC_ALL", "C.UTF-8"), A_LINE, ""}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Both streams on one terminal read in the order things happened.
TEST(Terminal, BothStreamsInTheOrderOfEvents) {
    MasterDisk disk(92);
    testimage::DiskImage image = disk.ToImage();
    image.Remove(3, 3);  // DRIVER's seventh sector
    const std::string path = testsupport::WriteScratchFile("image.d88", image.Serialize());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    const testsupport::TerminalRun run = testsupport::RunToolOnTerminal({path}, work.string(), Locale("LC_ALL", "C.UTF-8"));
    EXPECT_EQ(run.status, 0);
    const std::string expected = A_LINE_EN + "d88cut: short read of DRIVER area: 6144 of 17408 bytes\ncutting ... DRIVER\ncutting ... EFFECT\n";
    const std::string seen = testsupport::ToolIsWindowsBuild() ? testsupport::TextOfConsole(run.terminal) : run.terminal;
    EXPECT_EQ(seen.substr(0, expected.size()), expected) << run.terminal;
}

}  // namespace

namespace {

// A disk name on a terminal: converted from code page 932 where the
// terminal shows UTF-8, its bytes beyond ASCII escaped where it does not,
// and shown as text in a Windows console whatever the locale (which Wine
// shows only in a UTF-8 one). A byte that makes no character, such as the
// lead byte of a character cut off at byte 16, is escaped.
TEST(Terminal, DiskNamesInTheListing) {
    // "ソフト第1巻ｹﾞｰﾑ": kana and kanji, a second byte that is a backslash, and
    // half-width katakana.
    const std::string kanaAndKanji =
        "\x83\x5c\x83\x74\x83\x67\x91\xe6"
        "1\x8a\xaa\xb9\xde\xb0\xd1";
    const std::string kanaAndKanjiUtf8 =
        u8"\u30bd\u30d5\u30c8\u7b2c"
        "1"
        u8"\u5dfb\uff79\uff9e\uff70\uff91";
    const struct {
        const char* what;
        std::string name;
        const char* locale;
        std::string shown;    // on a POSIX terminal
        std::string console;  // in a Windows console; empty where Wine cannot show it
    } cases[] = {
        {"kana and kanji on a UTF-8 terminal", kanaAndKanji, "C.UTF-8", kanaAndKanjiUtf8, kanaAndKanjiUtf8},
        {"kana and kanji on a terminal in the C locale", kanaAndKanji, "C",
         "\\x83\\x5c\\x83t\\x83g\\x91\\xe61\\x8a\\xaa\\xb9\\xde\\xb0\\xd1", ""},
        {"a character cut at byte 16", "ABCDEFGHIJKLMNO\x83\x66", "C.UTF-8", "ABCDEFGHIJKLMNO\\x83", "ABCDEFGHIJKLMNO\\x83"},
        {"bytes that make no character", "\x85\x40\xa0\x81\x7f\xfd", "C.UTF-8", "\\x85@\\xa0\\x81\\x7f\\xfd",
         "\\x85@\\xa0\\x81\\x7f\\xfd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testimage::DiskImage image = testimage::UniformDisk(1, 1, 0, 0);
        image.name = c.name;
        const std::string path = testsupport::WriteScratchFile("named.d88", image.Serialize());
        const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
        fs::create_directories(work);
        const testsupport::TerminalRun run = testsupport::RunToolOnTerminal({"--list", path}, work.string(), Locale("LC_ALL", c.locale));
        EXPECT_EQ(run.status, 0);
        // The whole field on a terminal.
        const std::string expected = testsupport::ToolIsWindowsBuild() ? c.console : " " + c.shown + "\n";
        if (!expected.empty()) {
            EXPECT_NE(run.terminal.find(expected), std::string::npos) << run.terminal;
        }
    }
}

}  // namespace

namespace {

// "-" read from a terminal: refused at once with a line of its own, as
// nobody types a disk image in; the tool neither waits nor writes a file.
struct TypedInCase {
    const char* what;
    std::vector<std::string> args;
    bool errOnTerminal;
    std::string line;  // where errOnTerminal, as the terminal shows it
};

void PrintTo(const TypedInCase& c, std::ostream* os) { *os << c.what; }

class StandardInputOnTerminal : public ::testing::TestWithParam<TypedInCase> {};

TEST_P(StandardInputOnTerminal, IsRefusedWithItsLine) {
    const TypedInCase& c = GetParam();
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    TerminalSetup setup = Locale("LC_ALL", "C.UTF-8", true, c.errOnTerminal);
    const testsupport::TerminalRun run = testsupport::RunToolOnTerminal(c.args, work.string(), setup);
    EXPECT_EQ(run.status, 1);
    if (c.errOnTerminal) {
        const std::string seen = testsupport::ToolIsWindowsBuild() ? testsupport::TextOfConsole(run.terminal) : run.terminal;
        EXPECT_EQ(seen, c.line);
    } else {
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(run.terminal, "");
    }
    EXPECT_TRUE(testsupport::ListDir(work.string()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusal, StandardInputOnTerminal,
    ::testing::Values(
        TypedInCase{"the cut, its line to a file", {"-"}, false, "d88cut: standard input is a terminal\n"},
        TypedInCase{"the cut into a folder, on the terminal", {"-d", "out", "-"}, true, "d88cut: standard input is a terminal\n"},
        TypedInCase{"the list in Japanese, to a file in Shift_JIS", {"--lang=ja", "-l", "-"}, false, "d88cut: \x95W\x8f\x80\x93\xfc\x97\xcd\x82\xaa\x92[\x96\x96\x82\xc5\x82\xb7\n"},
        TypedInCase{"the JSON list in Japanese, on a UTF-8 terminal", {"--lang=ja", "--list", "--json", "-"}, true, u8"d88cut: \u6a19\u6e96\u5165\u529b\u304c\u7aef\u672b\u3067\u3059\n"}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
