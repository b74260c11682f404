// What the tool is given to read: files that hold no image of the title or
// no image at all, names that open nothing, the standard input and FIFOs,
// and files that reach past the reader's limits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "list_records.h"
#include "shown_on_file.h"
#include "testsupport.h"
#include "wrong_files.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::MasterDisk;
using testsupport::InputFrom;
using testsupport::RunResult;
using testsupport::RunTool;

namespace {

// An empty folder `name` in the test's scratch folder, made afresh.
fs::path Folder(const std::string& name) {
    // What an earlier call left under the same name is removed first, so a later check that the
    // folder is empty, or holds just certain names, speaks of the runs made since this call alone.
    // The files under test are put beside this folder, in the scratch folder itself, where they do
    // not disturb such checks.
    const fs::path folder = fs::path(testsupport::ScratchDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// `text` with NAME replaced by `name` as a line shows it.
std::string Naming(std::string text, const std::string& name) {
    // The name goes in as ShownOnFile gives it, not as it was typed, since that is the form the
    // tool's lines are compared in.
    const std::string shown = ShownOnFile(name);
    // The search goes on behind the text just put in, so a name that itself contains NAME is not
    // replaced again and the loop comes to an end.
    for (std::size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at + shown.size())) {
        text.replace(at, 4, shown);
    }
    return text;
}

// Two lines are expected: the Japanese one, then one with the reason as strerror words it in the
// test's own process. NAME stays in the text for Naming to fill in, because the argument is known
// only once the row's input has been made.
std::string OpenFailure(int error) { return OPEN_FAILED + "d88cut: NAME: " + std::strerror(error) + "\n"; }

const std::string NO_IMAGE = "d88cut: NAME holds no D88 image\n";

// ---------------------------------------------------------------------------
// Wrong inputs: each one's lines and status, for the cut, the list and the
// put.

struct WrongInput {
    // Names the test case by way of CaseName, and is what PrintTo shows when a check fails.
    const char* what;
    // Makes the input in the scratch folder; returns the argument naming it.
    std::function<std::string(const fs::path&)> make;
    std::string cutOut;
    std::string cutErr;  // NAME stands for the argument
    int cutStatus;
    // The list has its own three fields because it can differ from the cut: an empty file gives
    // nothing on the cut's standard output, but "images 0" on the list's.
    std::string listOut;
    std::string listErr;
    int listStatus;
    // The put needs no more than its error text, as the test expects an empty standard output and
    // status 1 of it in every row.
    std::string putErr;
};

// GoogleTest finds this by the type of its argument, so it has to stand in the same namespace as
// the struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const WrongInput& c, std::ostream* os) { *os << c.what; }

class WrongInputTest : public ::testing::TestWithParam<WrongInput> {};

// The input is made once and then given to the cut, the list and the put in turn, all run in one
// work folder. The order matters: the folder must be seen empty after the cut, before the put's
// own folder is made in it.
TEST_P(WrongInputTest, IsNamedWithItsReason) {
    const WrongInput& c = GetParam();
    const fs::path scratch = testsupport::ScratchDir();
    // The argument is read from the work folder, where the tool runs. That folder lies one level
    // below the scratch folder, so a file made there is named "../empty.d88", for instance.
    const std::string name = c.make(scratch);
    const fs::path work = Folder("work");
    const RunResult cut = RunTool({name}, work.string());
    EXPECT_EQ(cut.out, c.cutOut);
    EXPECT_EQ(cut.err, Naming(c.cutErr, name));
    EXPECT_EQ(cut.status, c.cutStatus);
    EXPECT_TRUE(fs::is_empty(work)) << "nothing is cut";
    const RunResult list = RunTool({"--list", name}, work.string());
    EXPECT_EQ(list.out, c.listOut);
    EXPECT_EQ(list.err, Naming(c.listErr, name));
    EXPECT_EQ(list.status, c.listStatus);
    // The folder given with -d exists, so that its absence cannot be what the put complains of.
    fs::create_directory(work / "files");
    const RunResult put = RunTool({"--put=new.d88", "-d", "files", name}, work.string());
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(put.err, Naming(c.putErr, name));
    EXPECT_EQ(put.status, 1);
    // With "files" the only entry left, neither the list nor the put has written anything, new.d88
    // included.
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"files"}) << "no new image";
}

// A file of `bytes` in `folder`, named by its path from the folder the tool
// runs in.
std::function<std::string(const fs::path&)> FileOf(const char* name, Bytes bytes) {
    // The name and the bytes are captured by value, since the returned function is called long
    // after this one has ended. The name is captured as a pointer, though, so it has to be a
    // string literal or something else that lives as long. The file is written on each call of the
    // returned function, not when the table is built.
    return [name, bytes](const fs::path& folder) {
        testimage::WriteFile((folder / name).string(), bytes);
        return "../" + std::string(name);
    };
}

// What a gzip file begins with, then bytes that make a huge image size.
Bytes GzipLike() {
    // 3000 bytes are more than the 688 of a header, so the file is not turned down for being
    // short. Any four of the filling bytes read as a number give 0xA5A5A5A5, far beyond the file's
    // length.
    Bytes bytes(3000, 0xA5);
    bytes[0] = 0x1F;
    bytes[1] = 0x8B;
    bytes[2] = 0x08;
    return bytes;
}

// Windows opens no folder, and says so as a missing permission.
int FolderReason() { return testsupport::ToolIsWindowsBuild() ? EACCES : EISDIR; }

// The rows fall into three groups. Where nothing can be opened, the list prints nothing and all
// three runs fail. Where the file opens but holds no image, the list still prints "images 0" and
// all three fail. Where there are images but no master disk, the cut and the list end with status
// 0 and only the put fails. The two data disks give B_LINE twice, once for each image.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WrongInputTest,
    ::testing::Values(
        WrongInput{"a missing file", [](const fs::path&) { return std::string("missing.d88"); }, "", OpenFailure(ENOENT), 1,
                   "", OpenFailure(ENOENT), 1, OpenFailure(ENOENT)},
        WrongInput{"a folder",
                   [](const fs::path& folder) {
                       // This does not fail where the folder is there already, so the row can be
                       // run again in the same scratch folder.
                       fs::create_directories(folder / "adir");
                       return std::string("../adir");
                   },
                   "", OpenFailure(FolderReason()), 1, "", OpenFailure(FolderReason()), 1, OpenFailure(FolderReason())},
        WrongInput{"an empty file", FileOf("empty.d88", {}), "", NO_IMAGE, 1, "images 0\n", NO_IMAGE, 1, NO_IMAGE},
        WrongInput{"a text file shorter than a header", FileOf("notes.txt", testsupport::ToBytes("a note\nand another\n")),
                   "", NO_IMAGE, 1, "images 0\n", NO_IMAGE, 1, NO_IMAGE},
        WrongInput{"a gzip file", FileOf("sample.d88.gz", GzipLike()), "", NO_IMAGE, 1, "images 0\n", NO_IMAGE, 1,
                   NO_IMAGE},
        WrongInput{"a file of data disks only",
                   FileOf("data.d88", testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(),
                                                         testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize()})),
                   B_LINE + B_LINE, "", 0,
                   "images 2\nimage 1 0 2D 11088 data LABELLED\nimage 2 0 2D 11088 data LABELLED\n", "", 0,
                   "d88cut: no master disk in NAME\n"},
        WrongInput{"a file of disks none of which is the title's",
                   FileOf("blank.d88", testimage::Concat({testimage::UniformDisk(1, 1, 0, 0).Serialize(),
                                                          testimage::UniformDisk(1, 1, 0, 0).Serialize()})),
                   "", "d88cut: no disk of the title in NAME (2 images)\n", 0,
                   "images 2\nimage 1 0 2D 976 no-label-sector UNIFORM\nimage 2 0 2D 976 no-label-sector UNIFORM\n", "", 0,
                   "d88cut: no master disk in NAME\n"},
        WrongInput{"an empty name", [](const fs::path&) { return std::string(); }, "", OpenFailure(ENOENT), 1, "",
                   OpenFailure(ENOENT), 1, OpenFailure(ENOENT)}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Files that are no D88 image: the cut, the list, its document and the
// put each say that the file holds none, and a pipe of the same bytes is
// told the same; nothing is written.
class NotD88Test : public ::testing::TestWithParam<wrongfiles::WrongFile> {};

TEST_P(NotD88Test, HoldsNoD88Image) {
    const Bytes& bytes = GetParam().bytes;
    // FileOf only returns a function, which is called here at once to write the file. Every
    // parameter uses the same file name, and the file lies outside the work folder.
    const std::string name = FileOf("wrong.d88", bytes)(testsupport::ScratchDir());
    const std::string said = Naming(NO_IMAGE, name);
    const fs::path work = Folder("work");
    const RunResult cut = RunTool({name}, work.string());
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, said);
    EXPECT_EQ(cut.status, 1);
    const RunResult list = RunTool({"--list", name}, work.string());
    EXPECT_EQ(list.out, "images 0\n");
    EXPECT_EQ(list.err, said);
    EXPECT_EQ(list.status, 1);
    const RunResult json = RunTool({"--list", "--json", name}, work.string());
    // The standard output is a complete document even though the run fails: no images and no
    // problems. The reason is given on the error stream alone.
    EXPECT_EQ(json.out, "{\"format\":1,\"image_count\":0,\"only\":null,\"problems\":[],\"images\":[]}\n");
    EXPECT_EQ(json.err, said);
    EXPECT_EQ(json.status, 1);
    // No folder is given with -d here, so the work folder stays empty and the one check below
    // covers the cut, both lists and the put.
    const RunResult put = RunTool({"--put=new.d88", name}, work.string());
    EXPECT_EQ(put.err, said);
    EXPECT_EQ(put.status, 1);
    EXPECT_TRUE(fs::is_empty(work)) << "nothing is written";
    // The first element spells out its type because the loop's element type is deduced from it; an
    // inner list in bare braces would give none.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"--list", "-"}}) {
        const RunResult piped = testsupport::RunToolOnInput(args, work.string(), bytes, InputFrom::Pipe);
        // The call with a single argument is the cut, which prints nothing; the one with two is
        // the list.
        EXPECT_EQ(piped.out, args.size() == 1 ? "" : "images 0\n");
        EXPECT_EQ(piped.err, Naming(NO_IMAGE, "-"));
        EXPECT_EQ(piped.status, 1);
    }
}

// The inputs come from the shared table of wrong files, so an entry added there is tested here
// too, with its `what` as the case's name.
INSTANTIATE_TEST_SUITE_P(Files, NotD88Test, ::testing::ValuesIn(wrongfiles::WrongFiles()),
                         [](const auto& row) { return testsupport::CaseName(row.param.what); });

// After the last image: another image's header, or one that is none. The
// list tells which, and a pipe of the same bytes is told the same.
TEST(ImageChain, EndsAtAHeaderThatIsNoImages) {
    // The expected lines for the sample are taken from a run of the list on the sample alone. The
    // sample is the first image in every chain below, so its lines, numbered 1, stay the same and
    // only the head of the list changes.
    const Bytes sample = MasterDisk(1).ToImage().Serialize();
    const fs::path work = Folder("work");
    const std::string sampleName = FileOf("sample.d88", sample)(testsupport::ScratchDir());
    const std::string sampleList = RunTool({"--list", sampleName}, work.string()).out;
    // Asserted, not just expected, because the next step cuts off as many characters as this first
    // line has. With any other beginning the rest would be wrong in every case below.
    ASSERT_EQ(sampleList.rfind("images 1\n", 0), 0u);
    const std::string sampleImage = sampleList.substr(std::string("images 1\n").size());
    std::string bareImages;
    // Numbers 2 to 64 make 63 lines, which with the sample come to the 64 images the reader takes.
    for (int number = 2; number <= 64; ++number) {
        bareImages += "image " + std::to_string(number) + " 0 2D 688 no-label-sector -\n";
    }
    // An image with no tracks: its 688 bytes are the header alone, as the size in the expected
    // lines shows.
    const Bytes bare = testimage::DiskImage{}.Serialize();
    // The counts lie on either side of the limits. The sample and 64 headers make 65 images, one
    // more than is read, and the file is told to hold more. The sample and 63 headers make exactly
    // 64, and the text after them is still looked at and told to be no image. The last case adds
    // 687 bytes, one short of a header, and the list is then the same as the sample's own.
    const struct {
        const char* what;
        Bytes file;
        std::string list;
    } cases[] = {
        {"the sample, then 64 headers alone",
         testimage::Concat({sample, testimage::Concat(std::vector<Bytes>(64, bare))}),
         "images 64\nproblem file more-than-64-images\n" + sampleImage + bareImages},
        {"the sample, then 63 headers alone and text",
         testimage::Concat({sample, testimage::Concat(std::vector<Bytes>(63, bare)), wrongfiles::WrongFileBytes("text")}),
         "images 64\nproblem file not-an-image\n" + sampleImage + bareImages},
        {"the sample, then a PNG picture", testimage::Concat({sample, wrongfiles::WrongFileBytes("a PNG picture")}),
         "images 1\nproblem file not-an-image\n" + sampleImage},
        {"the sample, then zeros", testimage::Concat({sample, Bytes(5000, 0)}),
         "images 1\nproblem file not-an-image\n" + sampleImage},
        {"the sample, then fewer bytes than a header", testimage::Concat({sample, Bytes(687, 0)}), sampleList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = FileOf("chain.d88", c.file)(testsupport::ScratchDir());
        const RunResult list = RunTool({"--list", name}, work.string());
        EXPECT_EQ(list.out, c.list);
        // A problem of the file as a whole is a record on the standard output. It puts nothing on
        // the error stream and leaves the status at 0.
        EXPECT_EQ(list.err, "");
        EXPECT_EQ(list.status, 0);
        const RunResult piped = testsupport::RunToolOnInput({"--list", "-"}, work.string(), c.file, InputFrom::Pipe);
        EXPECT_EQ(piped.out, c.list);
        EXPECT_EQ(piped.status, 0);
    }
}

// With -i the one image looked at may be any: one that is not of the
// title is passed over in silence, where the whole file would be said to
// hold none.
TEST(ImageNumber, OfAnImageNotOfTheTitleSaysNothing) {
    // A file of two such disks, cut without -i, is the row of WrongInputTest that expects the line
    // "no disk of the title". Here the same bytes have to pass without a word.
    const Bytes blank = testimage::UniformDisk(1, 1, 0, 0).Serialize();
    const fs::path work = Folder("work");
    const struct {
        const char* what;
        Bytes file;
        std::vector<std::string> options;
    } cases[] = {
        {"the second of two blank disks", testimage::Concat({blank, blank}), {"-i", "2"}},
        {"a blank disk after a master disk", testimage::Concat({MasterDisk(8).ToImage().Serialize(), blank}), {"-i", "2"}},
        {"the one blank disk", blank, {"--image=1"}},
    };
    // The cases use both spellings of the option, -i with a separate number and --image= with the
    // number attached.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = FileOf("image.d88", c.file)(testsupport::ScratchDir());
        std::vector<std::string> args = c.options;
        args.push_back(name);
        const RunResult cut = RunTool(args, work.string());
        EXPECT_EQ(cut.out, "");
        EXPECT_EQ(cut.err, "");
        EXPECT_EQ(cut.status, 0);
        // In the second case this also shows that the master disk in front of the chosen image is
        // not cut.
        EXPECT_TRUE(fs::is_empty(work));
    }
}

// ---------------------------------------------------------------------------
// The standard input, "-", and FIFOs: what the file itself gives.

std::vector<std::string> CutFileNames(const MasterDisk& disk) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        names.push_back(name);
    }
    // The names are put in order so that they can be compared with a folder's listing, whatever
    // order the disk gives its files in.
    std::sort(names.begin(), names.end());
    return names;
}

// The cut and the list are first run on the file by its path, and what they print is the measure
// for the same bytes given as a stream. The files cut are compared with the disk's own bytes, not
// with those of the first run.
TEST(StandardInput, GivesWhatTheFileGives) {
    const MasterDisk disk(95);
    const Bytes image = disk.ToImage().Serialize();
    const fs::path original = Folder("original");
    const std::string path = testsupport::WriteScratchFile("image.d88", image);
    const RunResult fromFile = RunTool({path}, original.string());
    const RunResult listed = RunTool({"--list", path}, original.string());
    ASSERT_EQ(fromFile.status, 0);
    // INPUT holds the place of the FIFO's path among the arguments. The other two cases name the
    // standard input by "-", and differ in whether a pipe or a redirected file lies behind it.
    const struct {
        const char* what;
        InputFrom from;
        std::vector<std::string> args;
    } cases[] = {
        {"- from a pipe", InputFrom::Pipe, {"-d", "out", "-"}},
        {"- from a redirected file", InputFrom::File, {"-d", "out", "-"}},
        {"a FIFO", InputFrom::Fifo, {"-d", "out", "INPUT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh in each round, so that "out" holds the files of this run only. The tool has
        // to create "out" itself.
        const fs::path work = Folder("work");
        const RunResult run = testsupport::RunToolOnInput(c.args, work.string(), image, c.from);
        EXPECT_EQ(run.out, fromFile.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        // The listing must match as a whole, so a file too many fails as well as one missing. It
        // is asserted because the loop below opens the files by these names.
        ASSERT_EQ(testsupport::ListDir((work / "out").string()), CutFileNames(disk));
        for (const auto& [name, bytes] : disk.CutFiles()) {
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((work / "out" / name).string()))) << name;
        }
        // The last argument is the input, "-" or INPUT, so the list reads the same kind of stream
        // as the cut before it.
        std::vector<std::string> listArgs = {"--list", c.args.back()};
        const RunResult list = testsupport::RunToolOnInput(listArgs, work.string(), image, c.from);
        EXPECT_EQ(list.out, listed.out);
        EXPECT_EQ(list.status, 0);
    }
}

// An empty pipe holds no image, as an empty file does; the put reads its
// image twice and so takes no standard input.
TEST(StandardInput, EmptyOrForAPut) {
    const fs::path work = Folder("work");
    const RunResult empty = testsupport::RunToolOnInput({"-l", "-"}, work.string(), {}, InputFrom::Pipe);
    EXPECT_EQ(empty.out, "images 0\n");
    EXPECT_EQ(empty.err, "d88cut: - holds no D88 image\n");
    EXPECT_EQ(empty.status, 1);
    fs::create_directory(work / "files");
    // The bytes are a complete master disk and the folder exists, which leaves the standard input
    // as the only ground for refusing.
    const RunResult put = testsupport::RunToolOnInput({"--put=new.d88", "-d", "files", "-"}, work.string(),
                                                      MasterDisk(96).ToImage().Serialize(), InputFrom::Pipe);
    EXPECT_EQ(put.err, "d88cut: --put needs an image file it can read again, not the standard input\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"files"});
}

// What can only be read in order is refused by a put, which reads its image
// twice, before anything is read: a FIFO, and a pipe named as /dev/stdin.
struct InOrderPut {
    const char* what;
    InputFrom from;
    std::vector<std::string> args;
    const char* shown;  // the name the line gives; STREAM for the FIFO's path
};

void PrintTo(const InOrderPut& c, std::ostream* os) { *os << c.what; }

class InOrderPutTest : public ::testing::TestWithParam<InOrderPut> {};

TEST_P(InOrderPutTest, IsRefusedBeforeAnythingIsRead) {
    const InOrderPut& c = GetParam();
    // On such a build neither input of the table can be named, so the case is skipped and not
    // counted as passed.
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "a FIFO or /dev/stdin is no Windows name";
    }
    const fs::path work = Folder("work");
    fs::create_directory(work / "files");
    const RunResult put =
        testsupport::RunToolOnInput(c.args, work.string(), MasterDisk(98).ToImage().Serialize(), c.from);
    // The FIFO lies beside the work folder, in the scratch folder, and its path is known only at
    // run time; hence the word STREAM in the table. The path appears as ShownOnFile gives it,
    // whereas /dev/stdin is taken from the table as it stands.
    const std::string shown = std::string(c.shown) == "STREAM" ? ShownOnFile((work.parent_path() / "input.fifo").string()) : c.shown;
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(put.err,
              "d88cut: --put needs an image file it can read again, not " + shown + ", which can only be read in order\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"files"}) << "no new image";
}

// Each input is tried with and without a dry run, once as -n and once as --dry-run. The refusal
// must be the same, although a dry run would write nothing anyway.
INSTANTIATE_TEST_SUITE_P(
    StandardInput, InOrderPutTest,
    ::testing::Values(InOrderPut{"a FIFO", InputFrom::Fifo, {"--put=new.d88", "-d", "files", "INPUT"}, "STREAM"},
                      InOrderPut{"a FIFO in a dry run", InputFrom::Fifo, {"-n", "--put=new.d88", "-d", "files", "INPUT"}, "STREAM"},
                      InOrderPut{"a pipe as /dev/stdin", InputFrom::Pipe, {"--put=new.d88", "-d", "files", "/dev/stdin"}, "/dev/stdin"},
                      InOrderPut{"a pipe as /dev/stdin in a dry run",
                                 InputFrom::Pipe,
                                 {"--dry-run", "--put=new.d88", "-d", "files", "/dev/stdin"},
                                 "/dev/stdin"}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// ---------------------------------------------------------------------------
// A stream is copied only as far as the scan of its chain of images looks,
// and lists as the same bytes in a file do.

// `text` with each `name` in it replaced by `other`.
std::string WithName(std::string text, const std::string& name, const std::string& other) {
    // Unlike Naming, this puts `other` in as it is. `name` must not be empty, since an empty one
    // would be found at every place and the loop would not end.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + other.size())) {
        text.replace(at, name.size(), other);
    }
    return text;
}

struct ChainCase {
    const char* what;
    // A function and not the bytes themselves, so that the disks are built when their own test
    // runs and not while the table is set up.
    std::function<Bytes()> bytes;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.what; }

class StreamChainTest : public ::testing::TestWithParam<ChainCase> {};

// No expected text is written out: what the tool says of the file is the measure, for the plain
// list and for the JSON one. Inputs that hold no image can therefore stand in the same table as
// good ones, with their status compared too.
TEST_P(StreamChainTest, ListsAsTheFileDoes) {
    const Bytes bytes = GetParam().bytes();
    const std::string path = testsupport::WriteScratchFile("chain.d88", bytes);
    const fs::path work = Folder("work");
    for (const bool json : {false, true}) {
        std::vector<std::string> args = {"--list", path};
        if (json) {
            // Put in after --list, so that the input stays the last argument; the lines below
            // replace that last one with "-" and then with INPUT.
            args.insert(args.begin() + 1, "--json");
        }
        const RunResult fromFile = RunTool(args, work.string());
        args.back() = "-";
        const RunResult piped = testsupport::RunToolOnInput(args, work.string(), bytes, InputFrom::Pipe);
        EXPECT_EQ(piped.out, fromFile.out) << (json ? "JSON from a pipe" : "records from a pipe");
        // The error line names its input, so the file's path is exchanged for "-" before the two
        // are compared.
        EXPECT_EQ(piped.err, WithName(fromFile.err, ShownOnFile(path), "-"));
        EXPECT_EQ(piped.status, fromFile.status);
        args.back() = "INPUT";
        const RunResult fifo = testsupport::RunToolOnInput(args, work.string(), bytes, InputFrom::Fifo);
        EXPECT_EQ(fifo.out, fromFile.out) << (json ? "JSON from a FIFO" : "records from a FIFO");
        EXPECT_EQ(fifo.status, fromFile.status);
    }
}

Bytes Truncated(Bytes bytes, std::size_t size) {
    // `size` must not be above the length, as resize would then add zeros instead of cutting.
    bytes.resize(size);
    return bytes;
}

// The rows end the chain in different ways. 66 images run two past the 64 that are read, 65 with
// part of a header run one past, and 687 bytes after a master disk are one short of a header. The
// others stop inside an image, go on with bytes that are no image, or hold none from the start.
INSTANTIATE_TEST_SUITE_P(
    StandardInput, StreamChainTest,
    ::testing::Values(
        ChainCase{"a master disk", [] { return MasterDisk(90).ToImage().Serialize(); }},
        ChainCase{"a master disk and bytes past it",
                  [] { return testimage::Concat({MasterDisk(91).ToImage().Serialize(), Bytes(70000, 0x5A)}); }},
        ChainCase{"a data disk and a master disk",
                  [] {
                      return testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(),
                                                MasterDisk(92).ToImage().Serialize()});
                  }},
        ChainCase{"66 images",
                  [] { return testimage::Concat(std::vector<Bytes>(66, testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize())); }},
        ChainCase{"65 images and a part of a header",
                  [] {
                      const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
                      return testimage::Concat({testimage::Concat(std::vector<Bytes>(65, data)), Bytes(100, 0x11)});
                  }},
        ChainCase{"a master disk cut short", [] { return Truncated(MasterDisk(93).ToImage().Serialize(), 150000); }},
        ChainCase{"a master disk and a part of a header",
                  [] { return testimage::Concat({MasterDisk(94).ToImage().Serialize(), Bytes(687, 0x22)}); }},
        ChainCase{"a gzip file", GzipLike},
        ChainCase{"a short text", [] { return testsupport::ToBytes("a note\nand another\n"); }},
        ChainCase{"zeros", [] { return Bytes(200000, 0); }}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// The list of a stream of `first`, then copies of `block` up to 50 MiB in
// all, unless the tool closes the pipe first; `written` is what it took.
constexpr std::size_t OFFERED = 50u << 20;

RunResult ListOfALongStream(const Bytes& first, const Bytes& block, std::size_t& written) {
    const fs::path work = Folder("work");
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe(ends), 0);
    // Writing to a pipe whose reader is gone would otherwise end the test process by SIGPIPE. With
    // the signal ignored, write returns -1 and the feeding loop can stop.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    written = 0;
    testsupport::RunSetup setup;
    // For the tool's side: the reading end becomes its standard input and both original
    // descriptors are closed. If the writing end stayed open there, the tool would hold its own
    // input open and could not come to its end.
    setup.input = [&] {
        ::dup2(ends[0], 0);
        ::close(ends[0]);
        ::close(ends[1]);
    };
    // For the writer's side, which needs its own copies of both descriptors, as the function above
    // closes them too. The reading end is closed first: while it were open here, the pipe would
    // still have a reader, and once the tool had gone a write would wait on a full pipe for ever
    // instead of failing.
    setup.feed = [&] {
        ::close(ends[0]);
        const Bytes* next = &first;
        while (written < OFFERED) {
            const ssize_t wrote = ::write(ends[1], next->data(), next->size());
            if (wrote <= 0) {
                break;
            }
            // This counts what the pipe accepted, which includes bytes still in its buffer that
            // the tool never read. The bounds in the tests below leave room for that.
            written += static_cast<std::size_t>(wrote);
            next = &block;
        }
        ::close(ends[1]);
    };
    const RunResult run = testsupport::RunToolWith({"--list", "-"}, work.string(), setup);
    // The earlier handling is put back only when the run is over, so that it covers the feeding
    // and later tests are not affected.
    std::signal(SIGPIPE, previous);
    return run;
}

// The tool stops reading a stream of zeros at its first header, whose size
// of 0 makes it no image's: the writer finds the pipe closed long before
// its 50 MiB are written.
TEST(StandardInput, ZerosAreReadNoFurtherThanTheScanLooks) {
    std::size_t written = 0;
    const RunResult run = ListOfALongStream(Bytes(65536, 0), Bytes(65536, 0), written);
    EXPECT_EQ(run.out, "images 0\n");
    EXPECT_EQ(run.err, "d88cut: - holds no D88 image\n");
    EXPECT_EQ(run.status, 1);
    // The bound is 8 MiB, 8388608 bytes: wide enough for the pipe's buffer and for reading ahead
    // in blocks, yet under a sixth of the 50 MiB offered.
    EXPECT_LT(written, std::size_t{8} << 20) << "bytes the tool took of " << OFFERED;
}

// Nor is text after an image read past its first header, whatever size
// that header's bytes would give.
TEST(StandardInput, TextAfterAnImageIsReadNoFurtherThanItsHeader) {
    // The image is written once and the text over and over after it, so the stream is a good first
    // image followed by one long run of text.
    const Bytes image = testimage::UniformDisk(1, 1, 0, 0).Serialize();
    const Bytes text = wrongfiles::WrongFileBytes("text");
    std::size_t written = 0;
    const RunResult run = ListOfALongStream(image, text, written);
    EXPECT_EQ(run.out, "images 1\nproblem file not-an-image\nimage 1 0 2D 976 no-label-sector UNIFORM\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(written, std::size_t{8} << 20) << "bytes the tool took of " << OFFERED;
}

// The copy of a stream is made in TMPDIR when that is an absolute path,
// and fails there with the reason; a relative one is passed over.
struct TmpdirCase {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // TMPDIR's value
    std::string err;                                   // empty: the list as the file's
};

void PrintTo(const TmpdirCase& c, std::ostream* os) { *os << c.what; }

class TmpdirTest : public ::testing::TestWithParam<TmpdirCase> {};

TEST_P(TmpdirTest, HoldsTheCopyOfAStream) {
    const TmpdirCase& c = GetParam();
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "Windows takes its folder from TMP and TEMP";
    }
    const Bytes image = MasterDisk(99).ToImage().Serialize();
    const std::string path = testsupport::WriteScratchFile("image.d88", image);
    const fs::path work = Folder("work");
    // Listed by its path and before TMPDIR is changed, to give the lines that the rows without an
    // error must match.
    const RunResult fromFile = RunTool({"--list", path}, work.string());
    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may make the pointer from getenv invalid. Afterwards
    // `before` is only compared with null.
    const std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", c.make(testsupport::ScratchDir()).c_str(), 1);
    const RunResult piped = testsupport::RunToolOnInput({"--list", "-"}, work.string(), image, InputFrom::Pipe);
    // A variable that was not set is removed again, not left behind as an empty one. Later tests
    // start the tool from this same process and would inherit the change.
    if (before != nullptr) {
        ::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(piped.err, c.err);
    // Where the copy fails, the list prints nothing at all, not even "images 0".
    EXPECT_EQ(piped.out, c.err.empty() ? fromFile.out : "");
    EXPECT_EQ(piped.status, c.err.empty() ? 0 : 1);
}

std::string CannotCopy(int error) {
    return std::string("d88cut: cannot copy - into a temporary file: ") + std::strerror(error) + "\n";
}

// The last two rows both point at something missing and differ only in the path being absolute or
// relative. The absolute one fails with ENOENT, while the relative one is not used and the list
// comes out as the file's. In the second row the path is a plain file, in which nothing can be
// created, hence ENOTDIR.
INSTANTIATE_TEST_SUITE_P(
    StandardInput, TmpdirTest,
    ::testing::Values(TmpdirCase{"a folder", [](const fs::path&) { return Folder("temporary").string(); }, ""},
                      TmpdirCase{"a file",
                                 [](const fs::path& folder) {
                                     testimage::WriteFile((folder / "plain").string(), Bytes(10, 1));
                                     return (folder / "plain").string();
                                 },
                                 CannotCopy(ENOTDIR)},
                      TmpdirCase{"a missing folder", [](const fs::path& folder) { return (folder / "missing").string(); },
                                 CannotCopy(ENOENT)},
                      TmpdirCase{"a relative path", [](const fs::path&) { return std::string("missing"); }, ""}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// ---------------------------------------------------------------------------
// What lies past the reader's limits: a 65th image, an image past 2^31.

struct BeyondCase {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // returns the file's path
    const char* problem;
};

TEST(Limits, WhatLiesBeyondIsTold) {
    const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
    // The functions in the rows hold `data` by reference, so they may be called only while this
    // test runs.
    const BeyondCase cases[] = {
        {"66 images", [&](const fs::path& folder) {
             const std::string path = (folder / "many.d88").string();
             testimage::WriteFile(path, testimage::Concat(std::vector<Bytes>(66, data)));
             return path;
         },
         "more-than-64-images"},
        // A sparse file: its first image's size reaches past 2^31, where a
        // second image's header lies.
        {"an image past 2^31", [&](const fs::path& folder) {
             const std::string path = (folder / "huge.d88").string();
             testimage::DiskImage first = testimage::LabelDisk(testimage::DATA_LABEL_TEXT);
             // 0x80000010 is 2147483664, 16 bytes past 2^31. The reader finds the next header by
             // this size, so the second image begins beyond the limit.
             first.sizeField = 0x80000010u;
             testimage::WriteFile(path, first.Serialize());
             // Opened for reading as well as writing, because writing alone would empty the file
             // and lose the first image. The write after the seek leaves a gap that reads as
             // zeros.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(0x80000010u));
             file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
             return path;
         },
         "past-2gib"},
    };
    for (const BeyondCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make(testsupport::ScratchDir());
        const fs::path work = Folder("work");
        const RunResult list = RunTool({"--list", path}, work.string());
        const std::vector<listing::Record> records = listing::Records(list.out);
        // Guards the access to the second record below, where the file's problem stands right
        // after the number of images.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[1], (listing::Record{"problem", "file", c.problem}));
        EXPECT_EQ(listing::FirstMalformed(records), "");
        EXPECT_EQ(list.status, 0);
        const RunResult json = RunTool({"--list", "--json", path}, work.string());
        // The text searched for runs from the file's list of problems on to "images", so it
        // matches only where this is the one problem at that level and carries no further fields.
        EXPECT_NE(json.out.find(std::string("\"problems\":[{\"what\":\"") + c.problem + "\"}],\"images\":"),
                  std::string::npos)
            << json.out;
        const RunResult cut = RunTool({path}, work.string());
        // The first image's size takes it past the limit too, though all
        // that its label needs lies before it.
        const std::string shown = ShownOnFile(path);
        const std::string said = std::string(c.problem) == "past-2gib"
                                     ? "d88cut: " + shown + " holds an image past its first 2147483648 bytes, which is not read\n" +
                                           "d88cut: " + shown + ": image 1 reaches past the file's first 2147483648 bytes; the rest of it is not read\n"
                                     : "d88cut: " + shown + " holds more than 64 images; only the first 64 are read\n";
        EXPECT_EQ(cut.err, said);
        EXPECT_EQ(cut.status, 0);
        fs::remove(path);
    }
}

// ---------------------------------------------------------------------------
// An image that reaches past 2^31: its header is read, what lies past the
// limit is not, so its label may be there.

// The data disk's size takes the master disk's header to just below 2^31;
// the master disk's tracks lie past it.
constexpr std::uint32_t HEADER_BELOW_LIMIT = 0x80000000u - 1024;

// A sparse file, so that no 2 GiB are written.
std::string ImageAcrossTheLimit(const fs::path& folder) {
    const std::string path = (folder / "across.d88").string();
    testimage::DiskImage data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT);
    // The second header thus begins at 2147482624, which leaves 1024 bytes before the limit: 688
    // for the header and 336 for what follows it. These are the 2147482624 and the 1024 in the
    // expected lists.
    data.sizeField = HEADER_BELOW_LIMIT;
    testimage::WriteFile(path, data.Serialize());
    const Bytes master = MasterDisk(97).ToImage().Serialize();
    // As above, opening for reading too keeps the data disk already written.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(HEADER_BELOW_LIMIT));
    file.write(reinterpret_cast<const char*>(master.data()), static_cast<std::streamsize>(master.size()));
    // An empty path tells the caller that opening, seeking or writing failed, and the test is then
    // skipped, not failed.
    return file ? path : std::string();
}

struct AcrossCase {
    const char* what;
    std::vector<std::string> args;  // PATH stands for the file
    std::string out;                // SIZE stands for the master disk's size
    // False for the lists too: they tell the same thing as a problem record or a JSON entry on the
    // standard output.
    bool saysItsLine;               // the line about image 2 on the standard error
    int status;
};

void PrintTo(const AcrossCase& c, std::ostream* os) { *os << c.what; }

class PastLimitTest : public ::testing::TestWithParam<AcrossCase> {};

TEST_P(PastLimitTest, IsToldAndNotPassedOverAsFine) {
    const AcrossCase& c = GetParam();
    const std::string path = ImageAcrossTheLimit(testsupport::ScratchDir());
    if (path.empty()) {
        GTEST_SKIP() << "no room for a sparse file here";
    }
    // Built from the same number, 97, as the disk in the file, so the size is the one its header
    // gives.
    const std::string size = std::to_string(MasterDisk(97).ToImage().Serialize().size());
    std::vector<std::string> args = c.args;
    // Only an argument that is PATH as a whole is replaced, not one that merely contains it.
    std::replace(args.begin(), args.end(), std::string("PATH"), path);
    const fs::path work = Folder("work");
    const RunResult run = RunTool(args, work.string());
    std::string out = c.out;
    // One replacement is enough, as no row has SIZE more than once, and the cuts have none.
    if (out.find("SIZE") != std::string::npos) {
        out.replace(out.find("SIZE"), 4, size);
    }
    std::string said = "d88cut: " + ShownOnFile(path) + ": image 2 reaches past the file's first 2147483648 bytes; the rest of it is not read\n";
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, c.saysItsLine ? said : "");
    EXPECT_EQ(run.status, c.status);
    // This holds for the rows that print B_LINE as well: a data disk is recognised but gives no
    // files.
    EXPECT_TRUE(fs::is_empty(work)) << "nothing is cut";
    fs::remove(path);
}

// Each row that looks at image 2 expects status 1, whether it is chosen with -i or comes up with
// the whole file. With -i 1 that image is left out, and the same file gives status 0 and no line
// about it.
INSTANTIATE_TEST_SUITE_P(
    ImageAcrossTheLimit, PastLimitTest,
    ::testing::Values(
        AcrossCase{"the list",
                   {"--list", "PATH"},
                   "images 2\nimage 1 0 2D 2147482624 data LABELLED\nimage 2 0 2D SIZE no-label-sector MASTER\n"
                   "problem 2 past-2gib 1024\n",
                   false,
                   1},
        AcrossCase{"the list of that image",
                   {"--list", "-i", "2", "PATH"},
                   "image 2 0 2D SIZE no-label-sector MASTER\nproblem 2 past-2gib 1024\n",
                   false,
                   1},
        AcrossCase{"the JSON list of that image",
                   {"--list", "--json", "-i", "2", "PATH"},
                   "{\"format\":1,\"image_count\":2,\"only\":2,\"problems\":[],\"images\":[{\"number\":2,"
                   "\"kind\":\"no-label-sector\",\"media\":0,\"media_name\":\"2D\",\"size\":SIZE,\"name\":{\"hex\":"
                   "\"4d4153544552\",\"text\":\"MASTER\",\"shown\":\"MASTER\"},\"problems\":[{\"what\":\"past-2gib\","
                   "\"read\":1024}]}]}\n",
                   false,
                   1},
        AcrossCase{"the cut of that image", {"-i", "2", "PATH"}, "", true, 1},
        AcrossCase{"the salvage of that image", {"-s", "-i", "2", "PATH"}, "", true, 1},
        AcrossCase{"the cut of the whole file", {"PATH"}, B_LINE, true, 1},
        AcrossCase{"the cut of the image before it", {"-i", "1", "PATH"}, B_LINE, false, 0}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
