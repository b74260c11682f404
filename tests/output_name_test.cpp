// What stands at a name that the cut writes decides what it does there:
// nothing is written; a regular file, a symbolic link or another name of
// a file is replaced by a new file, what it named left alone; a FIFO, device or folder
// is refused without waiting on it; and the image itself, under any name,
// is never written. Each row cuts into a folder where MA007 is taken, and
// compares the folder as lstat sees it, a file outside it and the image
// with what they are to be.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "d88builder.h"
#include "file_tree.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testsupport::Entry;
using testsupport::Tree;

namespace {

enum class Outcome { Written,
                     NotAFile,
                     IsTheImage,
                     MayNotWrite };

struct NameCase {
    const char* what;
    // Makes what stands at MA007 of `work`; why this system cannot, or "".
    std::function<std::string(const fs::path& work)> make;
    Outcome outcome;
    // The image's path from the work folder, where a row puts it there.
    const char* image = "../image.d88";
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

const Bytes& OutsideBytes() {
    static const Bytes bytes(3000, 0x3C);
    return bytes;
}

const testimage::MasterDisk& Disk() {
    static const testimage::MasterDisk disk(71);
    return disk;
}

const Bytes& ImageBytes() {
    static const Bytes bytes = Disk().ToImage().Serialize();
    return bytes;
}

// Where a root run (Wine's too) still writes a file without a write bit.
Outcome WrittenByRootOnly() { return ::geteuid() == 0 ? Outcome::Written : Outcome::MayNotWrite; }

std::string Message(Outcome outcome) {
    switch (outcome) {
    case Outcome::NotAFile: return "d88cut: cannot write MA007: not a regular file\n";
    case Outcome::IsTheImage: return "d88cut: cannot write MA007: it is the image being cut\n";
    case Outcome::MayNotWrite: return "d88cut: cannot write MA007: " + std::string(std::strerror(EACCES)) + "\n";
    case Outcome::Written: break;
    }
    return "";
}

class OutputNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputNameTest, WritesOnlyARegularFileThatIsNotTheImage) {
    const NameCase& c = GetParam();
    const fs::path scratch = testsupport::ScratchDir();
    const fs::path work = scratch / "work";
    fs::create_directories(work);
    testimage::WriteFile((scratch / "image.d88").string(), ImageBytes());
    testimage::WriteFile((scratch / "outside.txt").string(), OutsideBytes());
    const std::string cannot = c.make(work);
    if (!cannot.empty()) {
        GTEST_SKIP() << cannot;
    }
    const Tree before = testsupport::Snapshot(work);
    testsupport::RunSetup setup;
    setup.guardSeconds = 10;  // a FIFO opened for writing would wait for ever
    const testsupport::RunResult run = testsupport::RunToolWith({c.image}, work.string(), setup);
    ASSERT_NE(run.status, -1) << "the cut did not end";
    const bool writes = c.outcome == Outcome::Written;
    EXPECT_EQ(run.err, Message(c.outcome));
    EXPECT_EQ(run.status, writes ? 0 : 1);
    const Tree after = testsupport::Snapshot(work);
    Tree expected = before;
    for (const auto& [name, bytes] : Disk().CutFiles()) {
        if (name == "MA007" && !writes) {
            continue;
        }
        Entry& entry = expected[name];
        if (before.count(name) == 0 || before.at(name).type != S_IFREG) {
            entry = after.count(name) > 0 ? after.at(name) : Entry{};
        } else {
            // A file that stood there is replaced by a new one, which has
            // what the umask leaves (Wine's too).
            const mode_t mask = ::umask(0);
            ::umask(mask);
            entry.permissions = 0666 & ~mask;
        }
        entry.type = S_IFREG;
        entry.link.clear();
        entry.size = bytes.size();
        entry.hash = testsupport::HashOf(bytes);
    }
    EXPECT_TRUE(testsupport::SameTree(expected, after));
    EXPECT_EQ(testimage::ReadFile((scratch / "outside.txt").string()), OutsideBytes()) << "what a link names";
    EXPECT_EQ(testimage::ReadFile((work / c.image).string()), ImageBytes()) << "the image is only read";
}

std::string Nothing(const fs::path&) { return ""; }

std::string RegularFile(const fs::path& work) {
    testimage::WriteFile((work / "MA007").string(), Bytes(5000, 0x11));
    return "";
}

std::string FileWithoutWriteBits(const fs::path& work) {
    RegularFile(work);
    fs::permissions(work / "MA007", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return "";
}

std::string Link(const fs::path& work, const std::string& to) {
    fs::create_symlink(to, work / "MA007");
    return "";
}

std::string LinkOutOfTheFolder(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Wine shows a link to a file as that file, not as a reparse point";
    }
    return Link(work, "../outside.txt");
}

std::string LinkToNothing(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Wine shows a link that names nothing as no file at all";
    }
    return Link(work, "../missing.txt");
}

// A device that fails every write, as a full one does, so that a write
// through the link would fail the cut.
std::string LinkToADevice(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Wine shows a link to a device as the device";
    }
    const std::string device = testsupport::FullDevice();
    if (device.empty()) {
        return std::string("no device node may be made here: ") + std::strerror(errno);
    }
    return Link(work, device);
}

std::string Fifo(const fs::path& work) {
    return ::mkfifo((work / "MA007").c_str(), 0644) == 0 ? "" : "cannot make a FIFO here";
}

std::string DeviceNode(const fs::path& work) {
    if (::mknod((work / "MA007").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return std::string("cannot make a device node here (it takes root, or CAP_MKNOD): ") + std::strerror(errno);
    }
    return "";
}

std::string Folder(const fs::path& work) {
    fs::create_directory(work / "MA007");
    return "";
}

// Another name of a file outside the folder, as a backup made by linking
// (cp -al) has: the cut replaces the name, and the file keeps its bytes.
std::string HardLinkOutOfTheFolder(const fs::path& work) {
    fs::create_hard_link(work / ".." / "outside.txt", work / "MA007");
    return "";
}

std::string TheImageByName(const fs::path& work) {
    fs::rename(work / ".." / "image.d88", work / "MA007");
    return "";
}

std::string LinkToTheImage(const fs::path& work) { return Link(work, "../image.d88"); }

std::string HardLinkToTheImage(const fs::path& work) {
    fs::create_hard_link(work / ".." / "image.d88", work / "MA007");
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Names, OutputNameTest,
    ::testing::Values(NameCase{"nothing there", Nothing, Outcome::Written},
                      NameCase{"a regular file is replaced", RegularFile, Outcome::Written},
                      NameCase{"a file without write bits", FileWithoutWriteBits, WrittenByRootOnly()},
                      NameCase{"a link out of the folder is replaced, not written through", LinkOutOfTheFolder,
                               Outcome::Written},
                      NameCase{"a hard link out of the folder is replaced, not written through",
                               HardLinkOutOfTheFolder, Outcome::Written},
                      NameCase{"a link that names nothing is replaced", LinkToNothing, Outcome::Written},
                      NameCase{"a link to a device is replaced", LinkToADevice, Outcome::Written},
                      NameCase{"a FIFO is refused without waiting for a reader", Fifo, Outcome::NotAFile},
                      NameCase{"a device node", DeviceNode, Outcome::NotAFile},
                      NameCase{"a folder", Folder, Outcome::NotAFile},
                      NameCase{"the image by its own name", TheImageByName, Outcome::IsTheImage, "MA007"},
                      NameCase{"a link to the image", LinkToTheImage, Outcome::IsTheImage},
                      NameCase{"a hard link to the image", HardLinkToTheImage, Outcome::IsTheImage}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
