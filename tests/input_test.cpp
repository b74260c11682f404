// What the tool is given to read: files that hold no image of the title or
// no image at all, names that open nothing, the standard input and FIFOs,
// and files that reach past the reader's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "list_records.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::MasterDisk;
using testsupport::InputFrom;
using testsupport::RunResult;
using testsupport::RunTool;

namespace {

// An empty folder `name` in the test's scratch folder, made afresh.
fs::path Folder(const std::string& name) {
    const fs::path folder = fs::path(testsupport::ScratchDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// `text` with NAME replaced by `name`.
std::string Naming(std::string text, const std::string& name) {
    for (std::size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at + name.size())) {
        text.replace(at, 4, name);
    }
    return text;
}

std::string OpenFailure(int error) { return OPEN_FAILED + "d88cut: NAME: " + std::strerror(error) + "\n"; }

const std::string NO_IMAGE = "d88cut: NAME holds no D88 image\n";

// ---------------------------------------------------------------------------
// Wrong inputs: each one's lines and status, for the cut, the list and the
// put.

struct WrongInput {
    const char* what;
    // Makes the input in the scratch folder; returns the argument naming it.
    std::function<std::string(const fs::path&)> make;
    std::string cutOut;
    std::string cutErr;  // NAME stands for the argument
    int cutStatus;
    std::string listOut;
    std::string listErr;
    int listStatus;
    std::string putErr;
};

void PrintTo(const WrongInput& c, std::ostream* os) { *os << c.what; }

class WrongInputTest : public ::testing::TestWithParam<WrongInput> {};

TEST_P(WrongInputTest, IsNamedWithItsReason) {
    const WrongInput& c = GetParam();
    const fs::path scratch = testsupport::ScratchDir();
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
    fs::create_directory(work / "files");
    const RunResult put = RunTool({"--put=new.d88", "-d", "files", name}, work.string());
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(put.err, Naming(c.putErr, name));
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"files"}) << "no new image";
}

// A file of `bytes` in `folder`, named by its path from the folder the tool
// runs in.
std::function<std::string(const fs::path&)> FileOf(const char* name, Bytes bytes) {
    return [name, bytes](const fs::path& folder) {
        testimage::WriteFile((folder / name).string(), bytes);
        return "../" + std::string(name);
    };
}

// What a gzip file begins with, then bytes that make a huge image size.
Bytes GzipLike() {
    Bytes bytes(3000, 0xA5);
    bytes[0] = 0x1F;
    bytes[1] = 0x8B;
    bytes[2] = 0x08;
    return bytes;
}

// Windows opens no folder, and says so as a missing permission.
int FolderReason() { return testsupport::ToolIsWindowsBuild() ? EACCES : EISDIR; }

INSTANTIATE_TEST_SUITE_P(
    Inputs, WrongInputTest,
    ::testing::Values(
        WrongInput{"a missing file", [](const fs::path&) { return std::string("missing.d88"); }, "", OpenFailure(ENOENT), 1,
                   "", OpenFailure(ENOENT), 1, OpenFailure(ENOENT)},
        WrongInput{"a folder",
                   [](const fs::path& folder) {
                       fs::create_directories(folder / "adir");
                       return std::string("../adir");
                   },
                   "", OpenFailure(FolderReason()), 1, "", OpenFailure(FolderReason()), 1, OpenFailure(FolderReason())},
        WrongInput{"an empty file", FileOf("empty.d88", {}), "", NO_IMAGE, 1, "images 0\n", NO_IMAGE, 1, NO_IMAGE},
        WrongInput{"a text file shorter than a header", FileOf("notes.txt", testsupport::ToBytes("a note\nand another\n")),
                   "", NO_IMAGE, 1, "images 0\n", NO_IMAGE, 1, NO_IMAGE},
        WrongInput{"a gzip file", FileOf("sample.d88.gz", GzipLike()), "",
                   "d88cut: no disk of the title in NAME (1 images)\n", 0,
                   // The name as stored, but for its control bytes.
                   "images 1\nimage 1 165 unknown 2779096485 no-label-sector \\x1f\x8b\\x08" + std::string(13, '\xa5') +
                       "\nproblem 1 size-past-file-end 3000\n",
                   "", 0, "no master disk in NAME\n"},
        WrongInput{"a file of data disks only",
                   FileOf("data.d88", testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(),
                                                         testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize()})),
                   B_LINE + B_LINE, "", 0,
                   "images 2\nimage 1 0 2D 11088 data LABELLED\nimage 2 0 2D 11088 data LABELLED\n", "", 0,
                   "no master disk in NAME\n"},
        WrongInput{"a file of disks none of which is the title's",
                   FileOf("blank.d88", testimage::Concat({testimage::UniformDisk(1, 1, 0, 0).Serialize(),
                                                          testimage::UniformDisk(1, 1, 0, 0).Serialize()})),
                   "", "d88cut: no disk of the title in NAME (2 images)\n", 0,
                   "images 2\nimage 1 0 2D 976 no-label-sector UNIFORM\nimage 2 0 2D 976 no-label-sector UNIFORM\n", "", 0,
                   "no master disk in NAME\n"},
        WrongInput{"an empty name", [](const fs::path&) { return std::string(); }, "", OpenFailure(ENOENT), 1, "",
                   OpenFailure(ENOENT), 1, OpenFailure(ENOENT)}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// ---------------------------------------------------------------------------
// The standard input, "-", and FIFOs: what the file itself gives.

std::vector<std::string> CutFileNames(const MasterDisk& disk) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StandardInput, GivesWhatTheFileGives) {
    const MasterDisk disk(95);
    const Bytes image = disk.ToImage().Serialize();
    const fs::path original = Folder("original");
    const std::string path = testsupport::WriteScratchFile("image.d88", image);
    const RunResult fromFile = RunTool({path}, original.string());
    const RunResult listed = RunTool({"--list", path}, original.string());
    ASSERT_EQ(fromFile.status, 0);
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
        const fs::path work = Folder("work");
        const RunResult run = testsupport::RunToolOnInput(c.args, work.string(), image, c.from);
        EXPECT_EQ(run.out, fromFile.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(testsupport::ListDir((work / "out").string()), CutFileNames(disk));
        for (const auto& [name, bytes] : disk.CutFiles()) {
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((work / "out" / name).string()))) << name;
        }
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
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "a FIFO or /dev/stdin is no Windows name";
    }
    const fs::path work = Folder("work");
    fs::create_directory(work / "files");
    const RunResult put =
        testsupport::RunToolOnInput(c.args, work.string(), MasterDisk(98).ToImage().Serialize(), c.from);
    const std::string shown = std::string(c.shown) == "STREAM" ? (work.parent_path() / "input.fifo").string() : c.shown;
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(put.err,
              "d88cut: --put needs an image file it can read again, not " + shown + ", which can only be read in order\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), std::vector<std::string>{"files"}) << "no new image";
}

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
// What lies past the reader's limits: a 65th image, an image past 2^31.

struct BeyondCase {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // returns the file's path
    const char* problem;
};

TEST(Limits, WhatLiesBeyondIsTold) {
    const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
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
             first.sizeField = 0x80000010u;
             testimage::WriteFile(path, first.Serialize());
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
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records[1], (listing::Record{"problem", "file", c.problem}));
        EXPECT_EQ(listing::FirstMalformed(records), "");
        EXPECT_EQ(list.status, 0);
        const RunResult json = RunTool({"--list", "--json", path}, work.string());
        EXPECT_NE(json.out.find(std::string("\"problems\":[{\"what\":\"") + c.problem + "\"}],\"images\":"),
                  std::string::npos)
            << json.out;
        const RunResult cut = RunTool({path}, work.string());
        // The first image's size takes it past the limit too, though all
        // that its label needs lies before it.
        const std::string said = std::string(c.problem) == "past-2gib"
                                     ? "d88cut: " + path + " holds an image past its first 2147483648 bytes, which is not read\n" +
                                           "d88cut: " + path + ": image 1 reaches past the file's first 2147483648 bytes; the rest of it is not read\n"
                                     : "d88cut: " + path + " holds more than 64 images; only the first 64 are read\n";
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
    data.sizeField = HEADER_BELOW_LIMIT;
    testimage::WriteFile(path, data.Serialize());
    const Bytes master = MasterDisk(97).ToImage().Serialize();
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(HEADER_BELOW_LIMIT));
    file.write(reinterpret_cast<const char*>(master.data()), static_cast<std::streamsize>(master.size()));
    return file ? path : std::string();
}

struct AcrossCase {
    const char* what;
    std::vector<std::string> args;  // PATH stands for the file
    std::string out;                // SIZE stands for the master disk's size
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
    const std::string size = std::to_string(MasterDisk(97).ToImage().Serialize().size());
    std::vector<std::string> args = c.args;
    std::replace(args.begin(), args.end(), std::string("PATH"), path);
    const fs::path work = Folder("work");
    const RunResult run = RunTool(args, work.string());
    std::string out = c.out;
    if (out.find("SIZE") != std::string::npos) {
        out.replace(out.find("SIZE"), 4, size);
    }
    std::string said = "d88cut: " + path + ": image 2 reaches past the file's first 2147483648 bytes; the rest of it is not read\n";
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, c.saysItsLine ? said : "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(fs::is_empty(work)) << "nothing is cut";
    fs::remove(path);
}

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
