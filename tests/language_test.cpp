// The language of the lines: (locale, stream, --lang) to the lines that a
// person or a script sees, for the recognition lines and the open failure.
// On a terminal the person's language (Japanese where the locale's is,
// English elsewhere); on a file or pipe, without --lang, the bytes the tool
// has always written. Run through a pseudo-terminal; a Windows build under
// Wine gets a console, whose language is the user's language of Windows,
// which Wine takes from the locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::MasterDisk;
using testsupport::TerminalSetup;

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string OPEN_FAILED_UTF8 =
    u8"\u30d5\u30a1\u30a4\u30eb\u3092\u30aa\u30fc\u30d7\u30f3\u3067\u304d\u307e\u305b\u3093.\n";
// "そのようなファイルやディレクトリはありません"
const std::string NO_SUCH_FILE_UTF8 =
    u8"\u305d\u306e\u3088\u3046\u306a\u30d5\u30a1\u30a4\u30eb\u3084\u30c7\u30a3\u30ec\u30af\u30c8\u30ea\u306f"
    u8"\u3042\u308a\u307e\u305b\u3093";
// "切り出し ... "
const std::string CUTTING_UTF8 = u8"\u5207\u308a\u51fa\u3057 ... ";

struct LanguageCase {
    const char* what;
    Environment environment;
    bool onTerminal;  // both streams; otherwise both to files
    std::vector<std::string> options;
    // What the cut of a master disk begins with, and the open failure of
    // a missing file (NAME standing for it), on the terminal or in the
    // files, the standard output's then the standard error's.
    std::string cut;
    std::string openFailure;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.what; }

class LanguageTest : public ::testing::TestWithParam<LanguageCase> {};

std::string Naming(std::string text, const std::string& name) {
    const std::size_t at = text.find("NAME");
    return at == std::string::npos ? text : text.replace(at, 4, name);
}

// Both streams of one run, as they reached the terminal or the files.
std::string Seen(const testsupport::TerminalRun& run, bool onTerminal) {
    if (!onTerminal) {
        return run.out + run.err;
    }
    return testsupport::ToolIsWindowsBuild() ? testsupport::TextOfConsole(run.terminal) : run.terminal;
}

// Whether any of the variables names a Japanese locale.
bool NamesJapanese(const Environment& environment) {
    return std::any_of(environment.begin(), environment.end(),
                       [](const auto& variable) { return variable.second.rfind("ja", 0) == 0; });
}

TEST_P(LanguageTest, LinesInThePersonsLanguage) {
    const LanguageCase& c = GetParam();
    // Wine takes the user's language of Windows from a Japanese locale in a
    // way of its own, at times with a program of its own that holds the
    // terminal past the tool's end, and shows Japanese in a console only
    // where that locale is an installed UTF-8 one.
    if (testsupport::ToolIsWindowsBuild() && c.onTerminal && NamesJapanese(c.environment)) {
        GTEST_SKIP() << "the language of a Japanese locale is Wine's own";
    }
    TerminalSetup setup;
    setup.outOnTerminal = c.onTerminal;
    setup.errOnTerminal = c.onTerminal;
    setup.environment = c.environment;
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string image = testsupport::WriteScratchFile("image.d88", MasterDisk(97).ToImage().Serialize());
    std::vector<std::string> args = c.options;
    args.push_back(image);
    const testsupport::TerminalRun cut = testsupport::RunToolOnTerminal(args, work.string(), setup);
    EXPECT_EQ(cut.status, 0);
    const std::string cutSeen = Seen(cut, c.onTerminal);
    fs::remove_all(work);
    fs::create_directories(work);
    args.back() = "missing.d88";
    const testsupport::TerminalRun missing = testsupport::RunToolOnTerminal(args, work.string(), setup);
    EXPECT_EQ(missing.status, 1);
    const std::string missingSeen = Seen(missing, c.onTerminal);
    EXPECT_EQ(cutSeen.substr(0, c.cut.size()), c.cut) << cutSeen.substr(0, 200);
    EXPECT_EQ(missingSeen, Naming(c.openFailure, "missing.d88"));
}

Environment Only(const char* variable, const char* value) { return {{variable, value}}; }

const std::string CUT_EN = A_LINE_EN + "cutting ... DRIVER\n";
const std::string FAILED_EN = "Cannot open the file.\nd88cut: NAME: No such file or directory\n";
const std::string CUT_JA_UTF8 = A_LINE_UTF8 + CUTTING_UTF8 + "DRIVER\n";
const std::string FAILED_JA_UTF8 = OPEN_FAILED_UTF8 + "d88cut: NAME: " + NO_SUCH_FILE_UTF8 + "\n";
// As the tool has always written them to a file or pipe, and the second
// line of the open failure.
const std::string CUT_AS_EVER = A_LINE + "cutting ... DRIVER\n";
const std::string FAILED_AS_EVER = OPEN_FAILED + "d88cut: NAME: No such file or directory\n";

INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageTest,
    ::testing::Values(
        LanguageCase{"LANG=C on a terminal", Only("LANG", "C"), true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"en_US.UTF-8 on a terminal", Only("LANG", "en_US.UTF-8"), true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"ja_JP.UTF-8 on a terminal", Only("LANG", "ja_JP.UTF-8"), true, {}, CUT_JA_UTF8, FAILED_JA_UTF8},
        LanguageCase{"LC_ALL over LANG", {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"LC_ALL Japanese over an English LANG", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ja_JP.UTF-8"}}, true, {}, CUT_JA_UTF8, FAILED_JA_UTF8},
        LanguageCase{"an empty LC_MESSAGES passed over for LANG", {{"LC_MESSAGES", ""}, {"LANG", "ja_JP.UTF-8"}}, true, {}, CUT_JA_UTF8, FAILED_JA_UTF8},
        LanguageCase{"LC_MESSAGES over LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"LC_ALL=C over a Japanese LC_MESSAGES", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"unset: English", {}, true, {}, CUT_EN, FAILED_EN},
        LanguageCase{"--lang=ja on a terminal in the C locale, in the terminal's UTF-8", Only("LC_ALL", "C.UTF-8"), true, {"--lang=ja"}, CUT_JA_UTF8, FAILED_JA_UTF8},
        LanguageCase{"--lang=en on a terminal in a Japanese locale", Only("LANG", "ja_JP.UTF-8"), true, {"--lang=en"}, CUT_EN, FAILED_EN},
        LanguageCase{"--lang=en on a pipe", Only("LANG", "ja_JP.UTF-8"), false, {"--lang=en"}, CUT_EN, FAILED_EN},
        LanguageCase{"--lang=ja with --encoding=utf-8 on a pipe", Only("LANG", "C"), false, {"--lang=ja", "--encoding=utf-8"}, CUT_JA_UTF8, FAILED_JA_UTF8},
        LanguageCase{"the pipe default in a Japanese locale, byte for byte as ever", Only("LANG", "ja_JP.UTF-8"), false, {}, CUT_AS_EVER, FAILED_AS_EVER},
        LanguageCase{"the pipe default in the C locale, byte for byte as ever", Only("LANG", "C"), false, {}, CUT_AS_EVER, FAILED_AS_EVER}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
