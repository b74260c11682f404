// The command line's options, run as a process: --help, --version, --list,
// --directory and --image, alone and together, and what stays as it was
// without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "list_records.h"
#include "shown_on_file.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;
using testsupport::RunResult;
using testsupport::RunTool;

namespace {

// Second line of each refusal built by Refused() and of the usage error. Failures met once the
// file or folder is in use, such as an image number past the last image or a folder that cannot be
// used, are expected without it.
const std::string TRY = "Try 'd88cut --help' for more information.\n";
// Stops right after "not ", so that each case adds the value with the quoting it expects: 'latin1'
// for plain text, a split form such as 'utf'$'\a' where a control byte is in it.
const std::string ENCODINGS = "the encoding is auto, utf-8 (utf8) or sjis (shift_jis, shift-jis, cp932), not ";

// An empty folder `name` in the test's scratch folder, made afresh.
fs::path Folder(const std::string& name) {
    // The name is read as UTF-8 whatever the platform's own encoding for paths, and may hold a
    // separator, as "work/here" does.
    const fs::path folder = fs::path(testsupport::ScratchDir()) / fs::u8path(name);
    // Most tests reuse the name "work", often once for each case of a loop. Anything left from the
    // run before would fail the checks that the folder is empty or holds exactly one cut.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The file written beside the folders the tool runs in.
std::string ImageFile(const Bytes& bytes, const std::string& name = "image.d88") {
    // Kept out of the folder the tool runs in, so a test can ask that folder to be empty or to
    // hold the cut files alone. The returned path goes to the tool as its argument; one test
    // relies on the default name and place instead and names it "../image.d88".
    return testsupport::WriteScratchFile(name, bytes);
}

// The whole standard output of a cut: the line for the disk, then one "cutting ... NAME" line for
// each file. Tests compare it as one string, so the order of CutFiles() is part of what is
// expected. `firstLine` brings its own line end and changes with the language or encoding under
// test.
std::string CutOutput(const MasterDisk& disk, const std::string& firstLine = A_LINE) {
    std::string out = firstLine;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        out += "cutting ... " + name + "\n";
    }
    return out;
}

// `folder` holds exactly the files that a cut of `disk` makes, and the
// names in `others`.
void ExpectCutFiles(const fs::path& folder, const MasterDisk& disk, std::vector<std::string> others = {}) {
    // `others` is a copy of the caller's list, so it can be taken over and filled with the cut's
    // names.
    std::vector<std::string> names = std::move(others);
    for (const auto& [name, bytes] : disk.CutFiles()) {
        names.push_back(name);
        EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((folder / name).string()))) << name;
    }
    // The vectors are compared element by element, and the names were gathered as others first,
    // then in the cut's order. Sorted, they line up with the folder's listing, and a file too many
    // fails as surely as one missing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(testsupport::ListDir(folder.string()), names);
}

// ---------------------------------------------------------------------------
// The command line as a whole.

struct CommandCase {
    // CaseName() turns this text into the test's name, and GoogleTest wants the names in one suite
    // to differ, so two cases must not have texts that come out the same.
    const char* what;
    std::vector<std::string> args;  // "IMAGE" stands for the sample image's path
    std::string out;                // "CUT" for the sample's cut, "CUT_UTF8" for it with its line in UTF-8, "CUT_EN" in English, "LIST" and "HELP" for what -l IMAGE and -h give
    std::string err;                // "USAGE" for the usage line; "IMAGE" for the image's path
    int status;
    // Read only when `out` is one of the three CUT words. A case that passes "-d out" has to say
    // "out" here too, as the test does not work the folder out from `args`.
    const char* cutInto = ".";  // where a cut's files go, from the folder the tool runs in
};

// GoogleTest finds this through the namespace of CommandCase and prints a failing case by its
// description; without it the struct would be shown as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.what; }

// Holds no state: it ties the case type to TEST_P, and whatever a case needs is made afresh in the
// test body.
class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

// `err` of a case, with "IMAGE" standing for the image's path.
std::string NamingImage(std::string err, const std::string& image) {
    // Only the first "IMAGE" is replaced, which is enough as no expected message names the path
    // twice. The 5 below is the length of that word, and a text without it is returned as it is.
    const std::size_t at = err.find("IMAGE");
    return at == std::string::npos ? err : err.replace(at, 5, ShownOnFile(image));
}

// `out` of a case, with "LIST" and "HELP" standing for what the options
// alone, before the image, give.
std::string ExpectedOutput(const std::string& out, const std::string& image, const fs::path& work) {
    // The expectation is a second run of the tool with the option in its plainest form. These
    // cases therefore show that another spelling or place of the option changes nothing; whether
    // the list and the help are right in themselves is for the List and Help tests. Other texts,
    // such as the version line or the empty output of a refusal, are returned literally.
    if (out == "LIST") {
        return RunTool({"-l", image}, work.string()).out;
    }
    if (out == "HELP") {
        return RunTool({"-h"}, work.string()).out;
    }
    return out;
}

// Checks the output, the error text, the status and the files left behind together, so a refusal
// that had already written something fails as well. The one `disk` object makes the image and also
// says which files its cut must give.
TEST_P(CommandLineTest, GivesItsOutputAndStatus) {
    const CommandCase& c = GetParam();
    const MasterDisk disk(71);
    const std::string image = ImageFile(disk.ToImage().Serialize());
    std::vector<std::string> args = c.args;
    // Replaces only arguments that are "IMAGE" as a whole; the word inside a longer argument, as
    // in "--put=IMAGE", would stay.
    std::replace(args.begin(), args.end(), std::string("IMAGE"), image);
    const fs::path work = Folder("work");
    const RunResult result = RunTool(args, work.string());
    const bool cuts = c.out == "CUT" || c.out == "CUT_UTF8" || c.out == "CUT_EN";
    // The last branch also catches the cases that do not cut, which is harmless: `firstLine` is
    // used only when `cuts` is true, where the remaining word is CUT_EN.
    const std::string firstLine = c.out == "CUT" ? A_LINE : c.out == "CUT_UTF8" ? A_LINE_UTF8
                                                                                : A_LINE_EN;
    EXPECT_EQ(result.out, cuts ? CutOutput(disk, firstLine) : ExpectedOutput(c.out, image, work));
    // The usage line names the program through ToolProgramName(), while the refusals begin with
    // the fixed word "d88cut".
    EXPECT_EQ(result.err, c.err == "USAGE" ? "Usage: " + testsupport::ToolProgramName() + " [d88file]\n" + TRY : NamingImage(c.err, image));
    EXPECT_EQ(result.status, c.status);
    if (cuts) {
        // With the default "." this is the work folder itself.
        ExpectCutFiles(work / c.cutInto, disk);
    } else {
        EXPECT_TRUE(fs::is_empty(work)) << "nothing is written";
    }
}

// A refusal prints nothing on the standard output and ends with status 1. `problem` is the bare
// message; the "d88cut: " before it and the line end and TRY after it are added here. A failure
// that does not end with TRY, such as "no image 64 in IMAGE", has to be written as a full
// CommandCase.
CommandCase Refused(const char* what, std::vector<std::string> args, const std::string& problem) {
    return CommandCase{what, std::move(args), "", "d88cut: " + problem + "\n" + TRY, 1};
}

// Rules these cases pin down: arguments are taken from left to right, so "--help --bogus" gives
// the help but "--bogus --help" is refused, and of help and version the first one wins. The usage
// line is for a command line with no option at all; with even a lone "--", two images give "name
// only one image file". A long option may be shortened while it stays unique: "--dir" works, "--d"
// fits both --directory and --dry-run. An option's value is not shortened: "--encoding=utf" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandCase{"no argument", {}, "", "USAGE", 1},
        CommandCase{"two image files", {"IMAGE", "IMAGE"}, "", "USAGE", 1},
        CommandCase{"the list after the image", {"IMAGE", "-l"}, "LIST", "", 0},
        CommandCase{"a folder after the image", {"IMAGE", "-d", "out"}, "CUT", "", 0, "out"},
        CommandCase{"a salvage of a whole disk, by a prefix", {"--salv", "IMAGE", "-d", "out"}, "CUT", "", 0, "out"},
        CommandCase{"short options in a group with salvage", {"-sd", "out", "IMAGE"}, "CUT", "", 0, "out"},
        CommandCase{"options before and after the image", {"--encoding=sjis", "IMAGE", "--list"}, "LIST", "", 0},
        Refused("an option between two images", {"IMAGE", "-l", "IMAGE"}, "name only one image file"),
        Refused("an option-like operand after --", {"IMAGE", "--", "-l"}, "name only one image file"),
        Refused("an unknown option after the image", {"IMAGE", "-x"}, "unknown option '-x'"),
        Refused("a folder without its value after the image", {"IMAGE", "-d"}, "option '-d' (--directory) needs a value"),
        Refused("a lone -- and two images", {"--", "IMAGE", "IMAGE"}, "name only one image file"),
        CommandCase{"one image", {"IMAGE"}, "CUT", "", 0},
        CommandCase{"the image after --", {"--", "IMAGE"}, "CUT", "", 0},
        CommandCase{"version", {"--version"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        CommandCase{"version by its short form", {"-V"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        CommandCase{"version by a prefix, with an image", {"--vers", "IMAGE"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        Refused("unknown long option", {"--bogus", "IMAGE"}, "unknown option '--bogus'"),
        Refused("unknown long option with a value", {"--bogus=1", "IMAGE"}, "unknown option '--bogus=1'"),
        Refused("unknown short option", {"-x", "IMAGE"}, "unknown option '-x'"),
        Refused("unknown short option after a known one", {"-lx", "IMAGE"}, "unknown option '-x'"),
        Refused("a value for an option that takes none", {"--list=1", "IMAGE"}, "option '--list=1' takes no value"),
        Refused("an unknown short option after a long one", {"--list", "-x", "IMAGE"}, "unknown option '-x'"),
        Refused("directory without a value", {"-d"}, "option '-d' (--directory) needs a value"),
        Refused("long directory without a value", {"--directory"}, "option '-d' (--directory) needs a value"),
        Refused("an empty directory", {"-d", "", "IMAGE"}, "option '-d' (--directory) needs a value"),
        Refused("an empty directory by a prefix", {"--dir=", "IMAGE"}, "option '-d' (--directory) needs a value"),
        Refused("image without a value", {"-i"}, "option '-i' (--image) needs a value"),
        Refused("an empty image number", {"--image=", "IMAGE"}, "option '-i' (--image) needs a value"),
        Refused("image number not a number", {"-i", "x", "IMAGE"},
                "the image number is a whole number from 1 to 64, not 'x'"),
        CommandCase{"image number 64 is the last one accepted", {"-i", "64", "IMAGE"}, "", "d88cut: no image 64 in IMAGE: it holds 1\n", 1},
        Refused("image number 0", {"-i", "0", "IMAGE"}, "the image number is a whole number from 1 to 64, not '0'"),
        Refused("image number 65", {"-i65", "IMAGE"}, "the image number is a whole number from 1 to 64, not '65'"),
        Refused("image number with a sign", {"-i", "+1", "IMAGE"},
                "the image number is a whole number from 1 to 64, not '+1'"),
        Refused("image number with a tail", {"--image=1x", "IMAGE"},
                "the image number is a whole number from 1 to 64, not '1x'"),
        Refused("an unknown encoding", {"--encoding=latin1", "IMAGE"}, ENCODINGS + "'latin1'"),
        Refused("an encoding by a prefix", {"--encoding=utf", "IMAGE"}, ENCODINGS + "'utf'"),
        Refused("an encoding with a tail", {"--encoding=sjis-", "IMAGE"}, ENCODINGS + "'sjis-'"),
        CommandCase{"utf-8 in capitals", {"--encoding=UTF-8", "IMAGE"}, "CUT_UTF8", "", 0},
        CommandCase{"utf8 without the dash", {"--encoding=Utf8", "IMAGE"}, "CUT_UTF8", "", 0},
        CommandCase{"sjis in capitals", {"--encoding=SJIS", "IMAGE"}, "CUT", "", 0},
        CommandCase{"Shift_JIS as it is written", {"--encoding=Shift_JIS", "IMAGE"}, "CUT", "", 0},
        CommandCase{"shift-jis with a dash", {"--encoding=shift-jis", "IMAGE"}, "CUT", "", 0},
        CommandCase{"cp932, the code page", {"--encoding=cp932", "IMAGE"}, "CUT", "", 0},
        Refused("encoding without a value", {"--encoding"}, "option '--encoding' needs a value"),
        Refused("an empty encoding", {"--enc=", "IMAGE"}, "option '--encoding' needs a value"),
        CommandCase{"the default encoding asked for", {"--encoding=auto", "IMAGE"}, "CUT", "", 0},
        CommandCase{"the default encoding in capitals", {"--encoding=AUTO", "IMAGE"}, "CUT", "", 0},
        Refused("put with list", {"--put=new.d88", "-l", "IMAGE"}, "--put does not go with --help, --version or --list"),
        CommandCase{"help before put", {"-h", "-p", "new.d88"}, "HELP", "", 0},
        Refused("a dry run without put", {"--dry-run", "IMAGE"}, "--dry-run goes only with --put"),
        Refused("json without list", {"--json", "IMAGE"}, "--json goes only with --list or --put"),
        Refused("json with merge", {"--merge=merged.d88", "--json", "IMAGE", "IMAGE"}, "--json goes only with --list or --put"),
        Refused("salvage with put", {"-s", "--put=new.d88", "IMAGE"}, "--salvage goes only with a cut or --list"),
        CommandCase{"help before salvage", {"--help", "--salvage"}, "HELP", "", 0},
        CommandCase{"salvage before help", {"--salvage", "--help"}, "HELP", "", 0},
        Refused("salvage with a value", {"--salvage=1", "IMAGE"}, "option '--salvage=1' takes no value"),
        Refused("put without a value", {"--put"}, "option '-p' (--put) needs a value"),
        Refused("an empty put", {"-p", "", "IMAGE"}, "option '-p' (--put) needs a value"),
        Refused("dry and directory prefixes are ambiguous", {"--d=x", "IMAGE"}, "option '--d=x' is ambiguous"),
        CommandCase{"the list twice", {"-l", "--list", "IMAGE"}, "LIST", "", 0},
        CommandCase{"help twice", {"-h", "--help"}, "HELP", "", 0},
        CommandCase{"version twice", {"-V", "-V"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        CommandCase{"help, then version", {"-h", "-V"}, "HELP", "", 0},
        CommandCase{"version, then help", {"--version", "--help"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        CommandCase{"help twice, with put", {"-hh", "-p", "new.d88"}, "HELP", "", 0},
        CommandCase{"list, then version", {"--list", "--version", "IMAGE"}, "d88cut " D88CUT_VERSION "\n", "", 0},
        CommandCase{"help before an unknown option", {"--help", "--bogus"}, "HELP", "", 0},
        Refused("an unknown option before help", {"--bogus", "--help"}, "unknown option '--bogus'"),
        CommandCase{"English asked for", {"--lang=EN", "IMAGE"}, "CUT_EN", "", 0},
        CommandCase{"the default language asked for", {"--lang=auto", "IMAGE"}, "CUT", "", 0},
        Refused("an unknown language", {"--lang=fr", "IMAGE"}, "the language is auto, en or ja, not 'fr'"),
        Refused("a language without a value", {"--lang"}, "option '--lang' needs a value"),
        Refused("directory with list", {"-l", "-d", "x", "IMAGE"},
                "--directory does not go with --list, which writes no file"),
        Refused("an option and no image", {"-l"}, "no image file named"),
        Refused("a lone -- and no image", {"--"}, "no image file named"),
        Refused("an option and two images", {"-i", "1", "IMAGE", "IMAGE"}, "name only one image file"),
        Refused("a list of two images without --salvage", {"-l", "IMAGE", "IMAGE"}, "name only one image file"),
        Refused("a salvage of nine dumps", {"-s", "IMAGE", "IMAGE", "IMAGE", "IMAGE", "IMAGE", "IMAGE", "IMAGE", "IMAGE", "IMAGE"},
                "at most 8 dumps of one disk are read together"),
        Refused("--merge with --list", {"--merge=new.d88", "-l", "IMAGE", "IMAGE"},
                "--merge goes with none of --list, --put, --salvage and -d"),
        Refused("--merge with --put", {"--merge=new.d88", "--put=other.d88", "IMAGE", "IMAGE"},
                "--merge goes with none of --list, --put, --salvage and -d"),
        Refused("--merge with --salvage", {"-s", "--merge=new.d88", "IMAGE", "IMAGE"},
                "--merge goes with none of --list, --put, --salvage and -d"),
        Refused("--merge with -d", {"--merge=new.d88", "-d", "out", "IMAGE", "IMAGE"},
                "--merge goes with none of --list, --put, --salvage and -d"),
        Refused("--merge without its value", {"IMAGE", "IMAGE", "--merge="}, "option '--merge' needs a value"),
        Refused("--merge of one dump", {"--merge=new.d88", "IMAGE"},
                "--merge takes two or more dumps of one disk; one is copied with cp")),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// ---------------------------------------------------------------------------
// A value from the command line in a refusal: in its quotes as given, or,
// where it holds a control byte or a byte of no UTF-8 character, quoted
// and escaped as a path is, so that no value forges a line or reaches the
// terminal as a control sequence.

// "詳しくは 'd88cut --help' を見てください."
const std::string TRY_JA_UTF8 =
    u8"\u8a73\u3057\u304f\u306f 'd88cut --help' \u3092\u898b\u3066\u304f\u3060\u3055\u3044.\n";

// The fields are filled by position, so a case that sets `wineKeeps` has to write out `japanese`
// before it, as the "\xff" case does with "false, false". `problem` leaves out the prefix and the
// closing line, which the test adds.
struct ShownValueCase {
    const char* what;
    std::vector<std::string> args;  // "IMAGE" stands for the sample image's path
    std::string problem;            // the line after "d88cut: "
    // On a terminal whose locale is Japanese, where the lines are Japanese
    // and UTF-8; otherwise the standard error stream goes to a file.
    bool japanese = false;
    // Wine hands the tool its command line as UTF-16, where a byte of no
    // character does not come through as it is.
    bool wineKeeps = true;
};

void PrintTo(const ShownValueCase& c, std::ostream* os) { *os << c.what; }

class ShownValueTest : public ::testing::TestWithParam<ShownValueCase> {};

// Each case is a refusal, so besides the exact text it must end with status 1 and leave the work
// folder empty.
TEST_P(ShownValueTest, ForgesNoLineAndSendsNoControl) {
    const ShownValueCase& c = GetParam();
    if (testsupport::ToolIsWindowsBuild() && c.japanese) {
        GTEST_SKIP() << "the language of a Japanese locale is Wine's own";
    }
    if (testsupport::ToolIsWindowsBuild() && !c.wineKeeps) {
        GTEST_SKIP() << "Wine's UTF-16 command line holds no byte of no character";
    }
    const std::string image = ImageFile(MasterDisk(84).ToImage().Serialize());
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), std::string("IMAGE"), image);
    const fs::path work = Folder("work");
    std::string err;
    int status = -1;
    // The terminal run gives one text, everything the terminal received, and it is compared whole.
    // The plain run keeps the two streams apart, so there the standard output is checked to be
    // empty on its own.
    if (c.japanese) {
        testsupport::TerminalSetup setup;
        setup.environment = {{"LANG", "ja_JP.UTF-8"}};
        const testsupport::TerminalRun run = testsupport::RunToolOnTerminal(args, work.string(), setup);
        err = run.terminal;
        status = run.status;
    } else {
        const RunResult run = RunTool(args, work.string());
        EXPECT_EQ(run.out, "");
        err = run.err;
        status = run.status;
    }
    EXPECT_EQ(err, "d88cut: " + c.problem + "\n" + (c.japanese ? TRY_JA_UTF8 : TRY));
    // Rests on the output alone. The comparison above depends on the text written in the case, and
    // would also pass if a raw control byte had slipped into that.
    EXPECT_TRUE(testsupport::OnlyPlainLines(err));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(fs::is_empty(work)) << "nothing is written";
}

// Like ENCODINGS, this and the next text end just before the value, since the quoting of the value
// is what the cases vary.
const std::string LANGUAGES = "the language is auto, en or ja, not ";
const std::string IMAGE_NUMBERS = "the image number is a whole number from 1 to 64, not ";

// The expected quoting is the shell's: plain stretches stand in '...', control bytes in $'...'. So
// x, line end, y becomes 'x'$'\n''y', with the line end shown as a backslash and an n. A byte
// without a letter of its own is octal: 0x1b is \033, 0x7f is \177. A quote closes, escapes and
// reopens: it's gives 'it'\''s'. When adding a case, keep in mind that a C++ \x escape takes in
// every hex digit after it, so the next character must not be one.
INSTANTIATE_TEST_SUITE_P(
    Values, ShownValueTest,
    ::testing::Values(
        ShownValueCase{"a language with a line end", {"--lang=x\ny", "IMAGE"}, LANGUAGES + "'x'$'\\n''y'"},
        ShownValueCase{"a language that forges a line of its own",
                       {"--lang=fr\nd88cut: --put does not go with --help, --version or --list", "IMAGE"},
                       LANGUAGES + "'fr'$'\\n''d88cut: --put does not go with --help, --version or --list'"},
        ShownValueCase{"an image number with a colour escape", {"-i", "2\x1b[31m", "IMAGE"}, IMAGE_NUMBERS + "'2'$'\\033''[31m'"},
        ShownValueCase{"an encoding with a bell", {"--encoding=utf\a", "IMAGE"}, ENCODINGS + "'utf'$'\\a'"},
        ShownValueCase{"DEL as the language", {"--lang=\x7f", "IMAGE"}, LANGUAGES + "$'\\177'"},
        ShownValueCase{"a quote and a line end in the language", {"--lang=it's\n", "IMAGE"}, LANGUAGES + "'it'\\''s'$'\\n'"},
        ShownValueCase{"an unknown long option with a control byte", {"--bo\x01gus", "IMAGE"}, "unknown option '--bo'$'\\001''gus'"},
        ShownValueCase{"an unknown option whose value sets the terminal title",
                       {"--bogus=\x1b]0;pwned\a", "IMAGE"},
                       "unknown option '--bogus='$'\\033'']0;pwned'$'\\a'"},
        ShownValueCase{"an unknown short option that is an escape byte", {"-l\x1b", "IMAGE"}, "unknown option '-'$'\\033'"},
        ShownValueCase{"an unknown short option that is no UTF-8 character", {"-\xff", "IMAGE"}, "unknown option '-'$'\\377'", false, false},
        ShownValueCase{"an ambiguous prefix with a line end", {"--d=\n", "IMAGE"}, "option '--d='$'\\n' is ambiguous"},
        ShownValueCase{"a tab given to an option that takes none", {"--list=\t", "IMAGE"}, "option '--list='$'\\t' takes no value"},
        ShownValueCase{"a language in Japanese, in the Shift_JIS of the stream",
                       {u8"--lang=\u65e5\u672c\u8a9e", "IMAGE"},
                       LANGUAGES + "'\x93\xfa\x96\x7b\x8c\xea'"},
        // "言語は auto, en, ja のどれかです. %s は使えません"
        ShownValueCase{"a language with a line end, in Japanese",
                       {"--lang=x\ny", "IMAGE"},
                       u8"\u8a00\u8a9e\u306f auto, en, ja \u306e\u3069\u308c\u304b\u3067\u3059. 'x'$'\\n''y' \u306f\u4f7f\u3048\u307e\u305b\u3093",
                       true},
        // "%s というオプションはありません"
        ShownValueCase{"an unknown option that clears the screen, in Japanese",
                       {"--x\x1b[2J", "IMAGE"},
                       u8"'--x'$'\\033''[2J' \u3068\u3044\u3046\u30aa\u30d7\u30b7\u30e7\u30f3\u306f\u3042\u308a\u307e\u305b\u3093",
                       true}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// The runs name "ignored.d88", which does not exist in the work folder, and must still succeed:
// the help is given without opening the image.
TEST(Help, NamesEveryOptionOnTheStandardOutput) {
    const fs::path work = Folder("work");
    for (const char* option : {"-h", "--help", "--he"}) {
        SCOPED_TRACE(option);
        const RunResult result = RunTool({option, "ignored.d88"}, work.string());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the text; the same idiom is used throughout these tests.
        EXPECT_EQ(result.out.rfind("Usage: d88cut [OPTION]... IMAGE.d88 [OPTION]...\n", 0), 0u);
        for (const char* named : {"-d, --directory=DIR", "-i, --image=N", "-l, --list", "-h, --help",
                                  "-V, --version", "-s, --salvage", "--encoding=FORM", "--lang=LANG", "utf8", "shift_jis",
                                  "shift-jis", "cp932",
                                  "Exit status"}) {
            EXPECT_NE(result.out.find(named), std::string::npos) << named;
        }
        // The cast matters where char is signed: a byte such as 0x83 would then be negative, count
        // as less than 0x80 and pass.
        EXPECT_TRUE(std::all_of(result.out.begin(), result.out.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << "ASCII only";
    }
    EXPECT_TRUE(fs::is_empty(work));
}

// The help's lines that begin "  " and a record's first word, one for each
// kind of record the list writes.
std::vector<std::string> HelpRecordKinds(const std::string& help) {
    // Words are kept in order and with their repeats, because the caller counts how often each one
    // occurs.
    std::vector<std::string> kinds;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // A small letter in the third column tells a record's line from an option's, which has "-"
        // there, and from a line indented further, which has a space. The length is tested first
        // so that line[2] exists, and the cast is there because islower is undefined for negative
        // values.
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && std::islower(static_cast<unsigned char>(line[2]))) {
            // From the third column up to the next space: "  problem file WHAT" gives "problem".
            // On a line with no further space, find returns npos and substr stops at the line's
            // end.
            kinds.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return kinds;
}

// Every kind of record that a listing of a damaged, cut-short master disk
// and a file of more than 64 images writes has its line in the help, which
// ends by pointing to the manual.
TEST(Help, NamesEachKindOfListRecordAndEndsAtTheManual) {
    const fs::path work = Folder("work");
    DiskImage damaged = MasterDisk(73).ToImage();
    damaged.Remove(3, 3);  // DRIVER's seventh sector
    Bytes bytes = damaged.Serialize();
    // Taken off after Serialize(), so the image still describes itself at full length while the
    // file ends 100 bytes early.
    bytes.resize(bytes.size() - 100);
    Bytes many;
    const Bytes one = testimage::UniformDisk(1, 1, 0, 0).Serialize();
    // One more image than 64, the highest number -i accepts.
    for (int i = 0; i < 65; ++i) {
        many.insert(many.end(), one.begin(), one.end());
    }
    std::set<std::string> listed;
    // Each file in turn overwrites image.d88, and the kinds from both lists go into one set, since
    // neither file alone has to show them all.
    for (const Bytes& file : {bytes, many}) {
        testimage::WriteFile((work / "image.d88").string(), file);
        const RunResult list = RunTool({"-l", "image.d88"}, work.string());
        std::istringstream lines(list.out);
        for (std::string line; std::getline(lines, line);) {
            // The kind is the line's first word, except that "problem file" is kept apart from a
            // plain "problem", because the help has a line for each.
            listed.insert(line.substr(0, line.find(' ')) + (line.rfind("problem file", 0) == 0 ? " file" : ""));
        }
    }
    // Guards the test's own material: if the two files stopped producing some kind of record, the
    // loop over `listed` below would pass without ever looking for it.
    EXPECT_EQ(listed, (std::set<std::string>{"images", "problem file", "image", "problem", "area", "missing", "cut"}));
    const RunResult help = RunTool({"--help"}, work.string());
    const std::vector<std::string> kinds = HelpRecordKinds(help.out);
    for (const std::string& kind : listed) {
        const std::string word = kind.substr(0, kind.find(' '));
        // Both "problem" and "problem file" shrink to the word "problem", and the help has one
        // line for each, so that word is expected twice and the others once. Whole words are
        // counted, so "images" does not count towards "image".
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), word), kind.rfind("problem", 0) == 0 ? 2 : 1) << kind;
    }
    // The count of two does not tell which lines they were; this makes sure that one of them is
    // the line for "problem file".
    EXPECT_NE(help.out.find("\n  problem file WHAT "), std::string::npos);
    // The search starts at size - 2 to step over the line end that closes the text. For "a\nb\n",
    // of size 4, it starts at 2, finds the line end at 1 and takes "b\n" from 2.
    const std::string last = help.out.substr(help.out.rfind('\n', help.out.size() - 2) + 1);
    EXPECT_EQ(last.rfind("See 'man d88cut'", 0), 0u) << last;
}

// Names that begin with "-" are reached through "--" or a folder prefix; a
// lone "-" is the standard input, so a file of that name is "./-".
TEST(CommandLine, FileNamesThatLookLikeOptions) {
    const MasterDisk disk(72);
    const struct {
        const char* file;
        std::vector<std::string> args;
    } cases[] = {{"-odd.d88", {"--", "-odd.d88"}}, {"-odd.d88", {"./-odd.d88"}}, {"-", {"./-"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const fs::path work = Folder("work");
        // Written into the work folder itself, not through ImageFile(): the argument has to be a
        // relative name that begins with "-" or "./-", which a full path would not.
        testimage::WriteFile((work / c.file).string(), disk.ToImage().Serialize());
        const RunResult result = RunTool(c.args, work.string());
        EXPECT_EQ(result.out, CutOutput(disk));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        // The image lies among the files it is cut into, so it is passed as a name that belongs
        // there too.
        ExpectCutFiles(work, disk, {c.file});
    }
}

// ---------------------------------------------------------------------------
// --directory

TEST(Directory, CutThereEqualsACutHere) {
    const MasterDisk disk(73);
    const std::string image = ImageFile(disk.ToImage().Serialize());
    // `options` also varies how the value is given: as a word of its own, after "=", and with the
    // shortened "--dir". `folder` is where the files must turn up, seen from the folder the tool
    // runs in.
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* folder;
    } cases[] = {{"a new nested folder", {"-d", "a/b/c"}, "a/b/c"},
                 {"a folder that exists", {"--directory=../there"}, "../there"},
                 {"a trailing separator", {"--dir", "out/"}, "out"},
                 {"a name in Japanese", {"-d", u8"\u30c7\u30fc\u30bf/\u7b2c\u4e00"}, u8"\u30c7\u30fc\u30bf/\u7b2c\u4e00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = Folder("work/here");
        // Made beforehand for the case "a folder that exists". It lies beside "here", so
        // "../there" leads to it and stays inside the scratch folder.
        Folder("work/there");
        std::vector<std::string> args = c.options;
        args.push_back(image);
        const RunResult result = RunTool(args, work.string());
        EXPECT_EQ(result.out, CutOutput(disk));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        // Read as UTF-8, as the Japanese name in the cases is written; a plain conversion from
        // std::string would go by the platform's own encoding.
        const fs::path folder = work / fs::u8path(c.folder);
        ExpectCutFiles(folder, disk);
        // The parent is the scratch folder's "work", so "here" and "there" go together and the
        // next case starts without either.
        fs::remove_all(work.parent_path());
    }
}

TEST(Directory, ThatCannotBeUsedWritesNothing) {
    const MasterDisk disk(74);
    const std::string image = ImageFile(disk.ToImage().Serialize());
    const fs::path work = Folder("work");
    testimage::WriteFile((work / "file").string(), Bytes(3, 1));
    const RunResult result = RunTool({"-d", "file", image}, work.string());
    // The disk's line is still expected: the image is read and recognised before the folder is
    // tried, and no "cutting ..." line follows.
    EXPECT_EQ(result.out, A_LINE);
    // The reason is taken from the C library and not spelled out, since its wording can differ
    // from one system to another.
    EXPECT_EQ(result.err, "d88cut: cannot use directory file: " + std::string(std::strerror(ENOTDIR)) + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"file"});
}

// A folder that no one but root may write.
TEST(Directory, ThatMayNotBeMadeWritesNothing) {
    std::string why;
    // Gives the setup for a run that folder permissions do stop, as they do not stop root. Where
    // there is no such setup, `why` comes back with the reason and the test is skipped.
    const testsupport::RunSetup user = testsupport::RunStoppedByPermissions(why);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    // The returned path is not used: the run below reaches the file as "../image.d88", from the
    // work folder.
    ImageFile(MasterDisk(75).ToImage().Serialize());
    const fs::path work = Folder("work");
    fs::create_directory(work / "locked");
    // Read and search for everyone, write for no one (octal 555): the tool can look into "locked"
    // but cannot make "out" there.
    fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const RunResult result = testsupport::RunToolWith({"-d", "locked/out", "../image.d88"}, work.string(), user);
    // The owner's rights are given back before the checks, so that a later Folder("work") can
    // clear "locked" even if the run did leave something inside.
    fs::permissions(work / "locked", fs::perms::owner_all);
    EXPECT_EQ(result.err, "d88cut: cannot use directory locked/out: " + std::string(std::strerror(EACCES)) + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(fs::is_empty(work / "locked"));
}

// -d through a link: one of the user's own is followed (to another disk,
// say); another user's link in a folder shared as /tmp is not, on any
// name of the path, and nothing is written where it leads, by the cut or
// read by the put.
TEST(Directory, ThroughALinkOnlyWhereTheLinkRuleAllows) {
    // The whole test is skipped without root, the first case included, although only the cases
    // with a foreign link change an owner.
    if (testsupport::ToolIsWindowsBuild() || ::geteuid() != 0) {
        GTEST_SKIP() << (testsupport::ToolIsWindowsBuild() ? "a Windows folder has no sticky bit"
                                                           : "the link is given to another user, which takes root");
    }
    const MasterDisk disk(76);
    const std::string image = ImageFile(disk.ToImage().Serialize());
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool foreign;  // the link belongs to another user
        std::string err;
    } cases[] = {
        {"a link of one's own is followed", {"-d", "shared/out", image}, false, ""},
        {"another user's link is refused", {"-d", "shared/out", image}, true, "d88cut: cannot use directory shared/out: the link belongs to another user\n"},
        {"another user's link on the way is refused", {"-d", "shared/out/inner", image}, true, "d88cut: cannot use directory shared/out/inner: the link belongs to another user\n"},
        {"the put reads nothing through it", {"--put=new.d88", "-d", "shared/out", image}, true, "d88cut: cannot use directory shared/out: the link belongs to another user\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = Folder("work");
        fs::create_directories(work / "private" / "inner");
        fs::create_directory(work / "shared");
        // A relative link target counts from the folder that holds the link, so "../private" seen
        // from "shared" is work/private.
        fs::create_directory_symlink("../private", work / "shared" / "out");
        if (c.foreign) {
            // lchown changes the link itself, where chown would follow it and change "private".
            // The assertion ends the test on failure, because with a link still of the user's own
            // the refusals would have no ground.
            ASSERT_EQ(::lchown((work / "shared" / "out").c_str(), 65534, 65534), 0);
        }
        // Everyone may write and the sticky bit is set, octal 1777, the mode /tmp usually has. It
        // is set last, when the link and its owner are in place.
        fs::permissions(work / "shared", fs::perms::all | fs::perms::sticky_bit);
        const RunResult result = RunTool(c.args, work.string());
        fs::permissions(work / "shared", fs::perms::owner_all);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
        if (c.err.empty()) {
            // Followed through the link, the cut lands in "private", next to the "inner" made
            // above.
            ExpectCutFiles(work / "private", disk, {"inner"});
        } else {
            // Looks at the place the link leads to, so files written through it are noticed even
            // though the tool reported a refusal.
            EXPECT_EQ(testsupport::ListDir((work / "private").string()), std::vector<std::string>{"inner"});
            // Matters for the --put case: the new image must not be made either.
            EXPECT_FALSE(fs::exists(work / "new.d88"));
        }
        fs::remove_all(work);
    }
}

// The folder is made for the first file of a master disk, so a run that
// cuts nothing leaves none behind.
TEST(Directory, IsNotMadeWhenNothingIsCut) {
    // Having nothing to cut is no failure: both files end with status 0. The data disk is
    // recognised and gets its own line on the standard output, while the other is told on the
    // standard error stream that no disk of the title is in it.
    const struct {
        const char* what;
        Bytes file;
        std::string out;
        std::string err;
        int status;
    } cases[] = {{"a data disk", testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(), B_LINE, "", 0},
                 {"no disk of the title", testimage::UniformDisk(2, 5, 3, 0).Serialize(), "",
                  "d88cut: no disk of the title in IMAGE (1 image)\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path work = Folder("work");
        const std::string image = ImageFile(c.file);
        // A folder inside a folder, so the check that "work" is empty also covers the outer one
        // being made on the way.
        const RunResult result = RunTool({"-d", "out/files", image}, work.string());
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, NamingImage(c.err, image));
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(fs::is_empty(work));
    }
    const fs::path work = Folder("work");
    // A file that cannot be opened is the third way to cut nothing; unlike the two above it ends
    // with status 1.
    const RunResult missing = RunTool({"-d", "out", "no-such.d88"}, work.string());
    EXPECT_EQ(missing.err, OPEN_FAILED + "d88cut: no-such.d88: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(fs::is_empty(work));
}

// ---------------------------------------------------------------------------
// --image

TEST(Image, TwoMasterDisksCutIntoTwoFolders) {
    // Different seeds, so that the two disks differ in content: a run that cut the wrong image
    // would fail the comparison of the bytes.
    const MasterDisk first(76);
    const MasterDisk second(77);
    const std::string image =
        ImageFile(testimage::Concat({first.ToImage().Serialize(), second.ToImage().Serialize()}));
    const fs::path work = Folder("work");
    // The first pair spells out its type so that the list has one; the second can then be written
    // in bare braces.
    for (const auto& [number, disk] : {std::pair<const char*, const MasterDisk*>{"1", &first}, {"2", &second}}) {
        SCOPED_TRACE(number);
        const std::string folder = std::string("v") + number;
        const RunResult result = RunTool({"-i", number, "-d", folder, image}, work.string());
        EXPECT_EQ(result.out, CutOutput(*disk));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        ExpectCutFiles(work / folder, *disk);
    }
    // The two folders and nothing else: neither run may leave a file beside them.
    EXPECT_EQ(testsupport::ListDir(work.string()), (std::vector<std::string>{"v1", "v2"}));
}

// A file of several master disks, cut whole: each cut in turn into the one
// folder, and before the files of each after the first, a line that says
// they replace those of the one before.
struct ManyMastersCase {
    const char* what;
    std::vector<int> disks;  // a master disk's seed for each image, 0 for a data disk
    // Passed on to the tool before the image; the test does not read them to work out what to
    // expect.
    std::vector<std::string> options;
    // Has to agree with the -i in `options`, as it is from this number that the test knows which
    // images are looked at.
    int image = 0;  // the image -i names, or 0
};

void PrintTo(const ManyMastersCase& c, std::ostream* os) { *os << c.what; }

class ManyMastersTest : public ::testing::TestWithParam<ManyMastersCase> {};

// One pass over the images builds the file and what is expected of it: `err` for the error stream
// alone, `merged` for both streams in the order they are written, and `last` for the disk whose
// files remain. The tool then runs twice, once with the streams apart and once with them joined.
TEST_P(ManyMastersTest, EachLaterMasterIsSaidToReplaceTheOneBefore) {
    const ManyMastersCase& c = GetParam();
    std::vector<Bytes> images;
    std::string merged;
    std::string err;
    const MasterDisk* last = nullptr;
    std::vector<MasterDisk> disks;
    // `last` points into this vector, so it must not move its elements as it grows; with room for
    // every image reserved at the start, emplace_back never reallocates.
    disks.reserve(c.disks.size());
    // The number of the latest master disk that is looked at, or 0 before the first, which is why
    // the first one brings no line about replacing.
    int lastMaster = 0;
    for (std::size_t i = 0; i < c.disks.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const bool wanted = c.image == 0 || c.image == number;
        if (c.disks[i] == 0) {
            images.push_back(testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize());
            merged += wanted ? B_LINE : "";
            continue;
        }
        disks.emplace_back(c.disks[i]);
        images.push_back(disks.back().ToImage().Serialize());
        // The image is already in the file, as -i counts images whether they are cut or not; it
        // only adds nothing to the expected texts.
        if (!wanted) {
            continue;
        }
        const std::string cut = CutOutput(disks.back());
        // Names the previous master disk, not the previous image. For {76, 0, 77, 78} the data
        // disk is image 2, so the lines are for 3 after 1 and 4 after 3.
        const std::string too = lastMaster > 0 ? MasterDiskToo(number, lastMaster) : "";
        // Puts the line between the disk's own line and its first "cutting ..." line. CutOutput()
        // begins with A_LINE here, so cutting off that length leaves just the file lines.
        merged += A_LINE + too + cut.substr(A_LINE.size());
        err += too;
        lastMaster = number;
        last = &disks.back();
    }
    const std::string image = ImageFile(testimage::Concat(images));
    const fs::path work = Folder("work");
    std::vector<std::string> args = c.options;
    args.push_back(image);
    const RunResult apart = RunTool(args, work.string());
    EXPECT_EQ(apart.err, err);
    EXPECT_EQ(apart.status, 0);
    // `last` stays null if a case has no master disk that is looked at; stopping here keeps the
    // next line from following it.
    ASSERT_NE(last, nullptr);
    // Exactly the last disk's files, in number and content, so whatever an earlier disk left under
    // the same names must have been overwritten.
    ExpectCutFiles(work, *last);
    // The line about replacing goes to the error stream and the others to the standard output, so
    // only a run with both in one stream can show their order. The folder is emptied first, so the
    // second run starts as the first did.
    const RunResult together = RunTool(args, Folder("work").string(), testsupport::StandardOutput::MergedWithErrors);
    EXPECT_EQ(together.out, merged) << "the line stands before the files it is about";
}

// In the last case image 1 is passed over, so image 2 counts as the first master disk and no line
// about replacing is expected.
INSTANTIATE_TEST_SUITE_P(
    Image, ManyMastersTest,
    ::testing::Values(ManyMastersCase{"two master disks", {76, 77}, {}},
                      ManyMastersCase{"three master disks with a data disk between", {76, 0, 77, 78}, {}},
                      ManyMastersCase{"two master disks with salvage", {76, 77}, {"--salvage"}},
                      ManyMastersCase{"two master disks and -i naming one", {76, 77}, {"-i", "2"}, 2}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// The two images give different lines, B_LINE for the data disk and U_LINE for the user disk, so
// each output shows which image was looked at and that the other was not.
TEST(Image, OnlyThatImageIsLookedAt) {
    const std::string image = ImageFile(testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(),
                                                           testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize()}));
    const fs::path work = Folder("work");
    EXPECT_EQ(RunTool({"--image=2", image}, work.string()).out, U_LINE);
    EXPECT_EQ(RunTool({"--image=1", image}, work.string()).out, B_LINE);
    // 3 lies within the 1 to 64 that -i takes, so the command line is accepted and the failure
    // comes only when the file turns out to hold two images. The message therefore has no TRY
    // line.
    const RunResult past = RunTool({"-i", "3", image}, work.string());
    EXPECT_EQ(past.out, "");
    EXPECT_EQ(past.err, "d88cut: no image 3 in " + ShownOnFile(image) + ": it holds 2\n");
    EXPECT_EQ(past.status, 1);
    // The list has to fail with the same message as the cut.
    const RunResult listed = RunTool({"-l", "-i", "3", image}, work.string());
    EXPECT_EQ(listed.err, past.err);
    EXPECT_EQ(listed.status, 1);
    EXPECT_TRUE(fs::is_empty(work));
}

// ---------------------------------------------------------------------------
// --list

std::string ItemLines(const MasterDisk& disk) {
    // The item lines of an undamaged disk, each one "ok". The two series alternate: MA001, MB001,
    // MA002, MB002 and so on, the order in which the list gives them.
    std::string lines;
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        for (const MasterDisk::Area* area : {&MasterDisk::MA, &MasterDisk::MB}) {
            lines += "cut " + MasterDisk::ItemName(area->name, j) + " " + std::to_string(disk.GetItem(*area, j).size) + " ok\n";
        }
    }
    return lines;
}

// `delivered` is how many bytes of the area can be read before the first sector that is missing or
// short; on a sound disk it equals the area's length.
std::string AreaLine(const MasterDisk::Area& area, int delivered) {
    return "area " + std::string(area.name) + " " + std::to_string(delivered) + " " + std::to_string(area.length) + "\n";
}

// Runs the list and checks what holds for every listing: no file written, nothing on the error
// stream unless the file has no image, and each line well formed. The status is left to the
// caller, since some listings are meant to fail. It empties "work", so a caller that keeps files
// needs a folder of another name.
RunResult List(const Bytes& file, const std::vector<std::string>& options = {}) {
    const fs::path work = Folder("work");
    std::vector<std::string> args = {"--list"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(ImageFile(file));
    RunResult result = RunTool(args, work.string());
    EXPECT_TRUE(fs::is_empty(work)) << "the list writes no file";
    // A file of no image at all fails, as its cut does, after its count.
    EXPECT_EQ(result.err, result.out == "images 0\n" ? "d88cut: " + ShownOnFile(args.back()) + " holds no D88 image\n" : "");
    // FirstMalformed() gives an empty string when each record fits the format; otherwise the
    // offending text shows up in the failure.
    EXPECT_EQ(listing::FirstMalformed(listing::Records(result.out)), "");
    return result;
}

TEST(List, SoundMasterDisk) {
    const MasterDisk disk(1);
    const Bytes file = disk.ToImage().Serialize();
    const RunResult result = List(file);
    // With a single image in the file, the size in the image line is the size of the whole file.
    // DRIVER's 17408 bytes are 17 sectors of 1,024, and EFFECT's 1280 are one such sector and 256
    // bytes more. For these two the file's line follows its area at once, while both series areas
    // come before the first item.
    const std::string expected = "images 1\nimage 1 0 2D " + std::to_string(file.size()) + " master MASTER\n" +
                                 AreaLine(MasterDisk::DRIVER, 17408) + "cut DRIVER 17408 ok\n" +
                                 AreaLine(MasterDisk::EFFECT, 1280) + "cut EFFECT 1280 ok\n" +
                                 AreaLine(MasterDisk::MA, MasterDisk::MA.length) +
                                 AreaLine(MasterDisk::MB, MasterDisk::MB.length) + ItemLines(disk);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.status, 0);
}

// The images differ in label and in media type. The list gives the type twice, as a decimal number
// and as a name: 0x10 is "16 2DD", 0x20 is "32 2HD", 0x30 is "48 1D", and the disks left at the
// default show "0 2D".
TEST(List, EveryKindOfImage) {
    DiskImage data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT);
    data.mediaType = 0x10;
    DiskImage user = testimage::LabelDisk(testimage::USER_LABEL_TEXT);
    user.mediaType = 0x20;
    DiskImage other = testimage::LabelDisk("SYSTEM MASTER DISK (B)");
    other.mediaType = 0x30;
    DiskImage blank = testimage::UniformDisk(2, 5, 1, 0);
    // An empty name is listed as "-", so that the line keeps its seven fields.
    blank.name = "";
    const Bytes file = testimage::Concat({data.Serialize(), user.Serialize(), other.Serialize(), blank.Serialize(),
                                          MasterDisk(2).ToImage().Serialize()});
    const std::vector<listing::Record> records = listing::Records(List(file).out);
    std::vector<std::string> images;
    for (const listing::Record& r : records) {
        if (r[0] == "image") {
            // r[4], the size, is left out of the comparison because it depends on the builder's
            // layout and not on the kind of image.
            images.push_back(r[1] + " " + r[2] + " " + r[3] + " " + r[5] + " " + r[6]);
        }
    }
    EXPECT_EQ(images, (std::vector<std::string>{"1 16 2DD data LABELLED", "2 32 2HD user LABELLED",
                                                "3 48 1D other-label LABELLED", "4 0 2D no-label-sector -",
                                                "5 0 2D master MASTER"}));
    EXPECT_EQ(records.front(), (listing::Record{"images", "5"}));
}

// A name in a file: in ASCII, every other byte escaped, and so the bytes
// that would break the line or read as an escape; with --encoding=sjis, as
// stored where it is plain Shift_JIS; with --encoding=utf-8, converted from
// code page 932. In both, a byte that makes no character there is escaped.
TEST(List, NamesAreWrittenSafely) {
    const std::vector<std::string> utf8 = {"--encoding=utf-8"};
    const std::vector<std::string> sjis = {"--encoding=sjis"};
    // Without an encoding, printable ASCII stays and other bytes become \xNN: 83 66 shows as
    // \x83f, since 0x66 is the letter f. A backslash is escaped as \x5c, so an escape can be told
    // from text. A lone dash becomes \x2d because a bare "-" means an empty name. The name field
    // ends at 16 bytes: fifteen letters and 83 66 leave only 83, half a character, which is
    // escaped in each encoding.
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string name;
        std::string shown;
    } cases[] = {{"spaces and control bytes", {}, std::string("A B\x01\\C\x7f"), "A B\\x01\\x5cC\\x7f"},
                 {"Shift_JIS bytes escaped, each on its own", {}, "\x83\x66\x83\x42\x83\x58\x83\x4e", "\\x83f\\x83B\\x83X\\x83N"},
                 {"Shift_JIS bytes as stored when sjis is asked for", sjis, "\x83\x66\x83\x42", "\x83\x66\x83\x42"},
                 {"a second byte that is a backslash, escaped", {}, "\x83\x5c", "\\x83\\x5c"},
                 {"a second byte that is a backslash with its character in sjis", sjis, "\x83\x5c\xb1", "\x83\x5c\xb1"},
                 {"code page 932's own rows and bytes of no character, escaped in sjis", sjis,
                  "\x87\x40\x85\x40\xa0\x81\x7f\xfd", "\\x87@\\x85@\\xa0\\x81\\x7f\\xfd"},
                 {"a character cut at byte 16 in sjis", sjis, "ABCDEFGHIJKLMNO\x83\x66", "ABCDEFGHIJKLMNO\\x83"},
                 {"sixteen bytes and no more", {}, "0123456789ABCDEFGH", "0123456789ABCDEF"},
                 {"a lone dash", {}, "-", "\\x2d"},
                 {"empty", {}, "", "-"},
                 {"Shift_JIS in UTF-8", utf8, "\x83\x66\x83\x42\x83\x58\x83\x4e\x91\xe6\x88\xea", u8"\u30c7\u30a3\u30b9\u30af\u7b2c\u4e00"},
                 {"half-width katakana and a backslash second byte in UTF-8", utf8, "\xb1\x83\x5c\xdf", u8"\uff71\u30bd\uff9f"},
                 {"control bytes and a backslash escaped in UTF-8 too", utf8, "A B\x01\\C\x7f", "A B\\x01\\x5cC\\x7f"},
                 {"bytes that make no character in UTF-8", utf8, "\x85\x40\xa0\x81\x7f\xfd", "\\x85@\\xa0\\x81\\x7f\\xfd"},
                 {"a character cut at byte 16 in UTF-8", utf8, "ABCDEFGHIJKLMNO\x83\x66", "ABCDEFGHIJKLMNO\\x83"},
                 {"a lone dash in UTF-8", utf8, "-", "\\x2d"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DiskImage image = testimage::UniformDisk(1, 1, 0, 0);
        image.name = c.name;
        const std::vector<listing::Record> records = listing::Records(List(image.Serialize(), c.options).out);
        // The next line reads the second record, so the test stops here if the list came out
        // shorter.
        ASSERT_GE(records.size(), 2u);
        // Record 0 is the "images 1" line and record 1 the image's. Its last field is the whole
        // name, spaces included.
        EXPECT_EQ(records[1].back(), c.shown);
    }
}

// A name is the image line's last field, whatever words it holds: one that
// ends like a stopped cut's line is not one.
TEST(List, NameThatEndsLikeARecordWordIsOnlyAName) {
    DiskImage image = MasterDisk(81).ToImage();
    // Exactly 16 characters, so the list shows the name uncut and the line really does end in
    // "not-reached".
    image.name = "MAST not-reached";
    const RunResult result = List(image.Serialize());
    EXPECT_EQ(result.status, 0);
    const std::vector<listing::Record> records = listing::Records(result.out);
    EXPECT_EQ(listing::FirstMalformed(records), "");
    EXPECT_FALSE(listing::CutStops(records));
    // DRIVER and EFFECT, and one file for each item of the two series. Had the name been taken for
    // a stopped cut, the count would be smaller.
    EXPECT_EQ(listing::SizesOfACut(records).size(), static_cast<std::size_t>(2 + 2 * MasterDisk::ITEMS));
}

TEST(List, FilesThatAreNoImages) {
    // List() itself checks the message on the error stream; here it is the count of 0 and the
    // status of 1 that matter.
    const RunResult notes = List(testsupport::ToBytes("not a disk image\n"));
    EXPECT_EQ(notes.out, "images 0\n");
    EXPECT_EQ(notes.status, 1);
    std::string text;
    // The 32-byte line is repeated 63 times, to 2016 bytes. That is more than the 688 bytes of a
    // D88 header, so the text has to be turned down for what it holds and not for being too short.
    while (text.size() < 2000) {
        text += "root:x:0:0:root:/root:/bin/bash\n";
    }
    const RunResult passwd = List(testsupport::ToBytes(text));
    EXPECT_EQ(passwd.out, "images 0\n");
    EXPECT_EQ(passwd.status, 1);
}

// The sectors the builder left out or cut short, and nothing else, by C, H
// and R; what the cut of the same image gives, file by file.
TEST(List, DamagedMasterDiskNamesTheSectorsItLacks) {
    // The builder counts tracks over both sides, so track t is cylinder t / 2 and head t % 2:
    // track 5 is C 2 H 1, track 26 is C 13 H 0.
    const MasterDisk disk(78);
    DiskImage image = disk.ToImage();
    image.Remove(5, 3);                   // DRIVER's last sector: C 2 H 1 R 3
    image.Remove(26, 3);                  // in MA: C 13 H 0 R 3
    image.Find(26, 5)->data.resize(300);  // in MA: C 13 H 0 R 5
    image.Find(40, 2)->data.resize(100);  // in MB: C 20 H 0 R 2
    const Bytes file = image.Serialize();
    const RunResult result = List(file);
    EXPECT_EQ(result.status, 0);
    std::string problems;
    for (const listing::Record& r : listing::Records(result.out)) {
        if (r[0] == "area" || r[0] == "missing") {
            for (const std::string& field : r) {
                // Compares addresses, not texts, to tell the last field: one that merely reads the
                // same as the last, as two equal numbers would, does not end the line early. The
                // loop has to go by reference for this.
                problems += field + (&field == &r.back() ? "\n" : " ");
            }
        }
    }
    // The delivered count stops at an area's first lacking sector, but each lacking sector is
    // listed. DRIVER loses its 17th and last, leaving 16 x 1,024 = 16384. MA starts on track 24
    // with five sectors a track, so track 26 R 3 is its 13th and 12 are delivered, although R 5 is
    // short as well. MB starts on track 36, and track 40 R 2 is its 22nd, leaving 21. The last two
    // numbers of a "missing" line are the bytes the sector holds and the bytes needed.
    EXPECT_EQ(problems, AreaLine(MasterDisk::DRIVER, 16384) + "missing DRIVER 2 1 3 0 1024\n" +
                            AreaLine(MasterDisk::EFFECT, 1280) + AreaLine(MasterDisk::MA, 12 * 1024) +
                            "missing MA 13 0 3 0 1024\nmissing MA 13 0 5 300 1024\n" +
                            AreaLine(MasterDisk::MB, 21 * 1024) + "missing MB 20 0 2 100 1024\n");
    // Cuts the same file for real, to hold the list against it. The folder is not "work", which
    // List() empties for itself.
    const fs::path work = Folder("cut");
    ASSERT_EQ(RunTool({ImageFile(file)}, work.string()).status, 0);
    std::map<std::string, long long> cut;
    for (const std::string& name : testsupport::ListDir(work.string())) {
        cut[name] = static_cast<long long>(fs::file_size(work / name));
    }
    // Both sides are maps of name to size, so a file that only one of them has fails as well as a
    // wrong size.
    EXPECT_EQ(listing::SizesOfACut(listing::Records(result.out)), cut);
}

// MA comes up short at its 41st sector: an item that ends where the
// delivered bytes end is ok, one byte more is area-short.
TEST(List, ShortSeriesItemInsideWhatWasDeliveredIsOk) {
    MasterDisk disk(82);
    // An item is given as offset and size. 40 sectors deliver 40960 bytes: the item at 40461 ends
    // at 40961, one byte too far, and the next, at 40460, ends at exactly 40960. Indexes count
    // from 0 and names from 1, so 28 and 29 are MA029 and MA030.
    disk.SetItem(MasterDisk::MA, 28, {40 * 1024 - 499, 500});
    disk.SetItem(MasterDisk::MA, 29, {40 * 1024 - 500, 500});
    DiskImage image = disk.ToImage();
    image.Remove(32, 1);  // MA's 41st sector: C 16 H 0 R 1
    const RunResult result = List(image.Serialize());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(AreaLine(MasterDisk::MA, 40 * 1024)), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("cut MA029 500 area-short\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("cut MA030 500 ok\n"), std::string::npos) << result.out;
}

// An area's last sector, of which the area needs only a part, lacks bytes
// only when it holds less than that part: EFFECT needs 256 bytes of its
// second sector, which holds 200; MB needs 512 of its last, which holds
// exactly 512.
TEST(List, LastSectorIsShortOnlyBelowThePartTheAreaNeeds) {
    DiskImage image = MasterDisk(83).ToImage();
    image.Find(13, 4)->data.resize(200);  // EFFECT's second sector: C 6 H 1 R 4
    // Makes MB lack a sector in its middle, so the list has a line to give for MB; its last sector
    // must still not appear beside it.
    image.Remove(40, 2);                  // in MB: C 20 H 0 R 2
    image.Find(46, 5)->data.resize(512);  // MB's last sector: C 23 H 0 R 5
    const RunResult result = List(image.Serialize());
    EXPECT_EQ(result.status, 0);
    std::string problems;
    for (const listing::Record& r : listing::Records(result.out)) {
        if (r[0] == "missing") {
            for (const std::string& field : r) {
                problems += field + (&field == &r.back() ? "\n" : " ");
            }
        }
    }
    // The last number is what the area needs of the sector, not the sector's full size: 256 for
    // EFFECT, whose 1280 bytes are 1,024 and 256. MB's last sector holds the 512 bytes needed and
    // gets no line.
    EXPECT_EQ(problems, "missing EFFECT 6 1 4 200 256\nmissing MB 20 0 2 0 1024\n");
}

TEST(List, UnreadableItemAreaIsAFailureAndTheListGoesOn) {
    DiskImage damaged = MasterDisk(79).ToImage();
    damaged.Remove(36, 1);  // MB's first sector
    // The sound disk stands after the damaged one, so its lines appear only if the list goes on
    // past the failure.
    const Bytes file = testimage::Concat({damaged.Serialize(), MasterDisk(80).ToImage().Serialize()});
    const RunResult result = List(file);
    EXPECT_EQ(result.status, 1);
    // MA's own sectors are all there, yet the loss in MB stops the cut before MA001, the first
    // item. The size is given as "-" because the list has none to tell.
    EXPECT_NE(result.out.find("cut MA001 - not-reached\n"), std::string::npos);
    EXPECT_TRUE(listing::CutStops(listing::Records(result.out)));
    EXPECT_NE(result.out.find("missing MB 18 0 1 0 1024\n"), std::string::npos);
    EXPECT_NE(result.out.find("image 2 0 2D"), std::string::npos) << "the second image is listed";
    // The failure belongs to image 1, so a list of image 2 alone ends with status 0.
    const RunResult second = List(file, {"-i", "2"});
    EXPECT_EQ(second.status, 0);
    // With -i the output starts at the image's own line, without the "images" count that opens a
    // full list.
    EXPECT_EQ(second.out.rfind("image 2 ", 0), 0u) << "only that image's lines";
}

}  // namespace
