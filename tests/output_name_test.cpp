// What stands at a name that the cut writes decides what it does there:
// nothing is written as always; a regular file or a symbolic link is
// replaced by a new file, so that the old file's other names (hard links)
// keep its bytes and what a link names is left alone; a FIFO, device or
// folder is refused without waiting on it; and the image itself, under any
// name, is never written. Each row cuts into a folder where MA007 is
// taken, and compares the folder as lstat sees it, a file outside it and
// the image with what they are to be.
#include <gtest/gtest.h>

#include <fcntl.h>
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
    // Run as a user whom permission bits stop: the other user, who owns
    // the work folder, where the test runs as root.
    bool permissionsCount = false;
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

// What a new file made in `work` is as lstat sees it, before its bytes.
Entry NewFileIn(const fs::path& work) {
    const fs::path model = work / "new-file-model";
    const int descriptor = ::open(model.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    EXPECT_GE(descriptor, 0) << std::strerror(errno);
    ::close(descriptor);
    struct stat status {};
    EXPECT_EQ(::lstat(model.c_str(), &status), 0);
    fs::remove(model);
    Entry entry;
    entry.permissions = status.st_mode & 07777;
    entry.owner = status.st_uid;
    entry.group = status.st_gid;
    return entry;
}

// The regular file that stood at a name, held open through the cut, so
// that its number cannot go to the new file and its bytes can be read
// after the cut whatever became of its names.
class OldFile {
public:
    explicit OldFile(const fs::path& name) {
        struct stat status {};
        if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return;
        }
        descriptor_ = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW);
        number_ = status.st_ino;
        bytes_ = Read();
    }
    ~OldFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;

    // Written over a regular file, `name` is a new file, and the old one
    // holds what it held.
    void ExpectReplaced(const fs::path& name) const {
        if (descriptor_ < 0) {
            return;
        }
        struct stat status {};
        ASSERT_EQ(::lstat(name.c_str(), &status), 0);
        EXPECT_NE(status.st_ino, number_) << "a new file, not the old one written into";
        EXPECT_TRUE(testsupport::SameBytes(bytes_, Read())) << "the old file's bytes";
    }

private:
    Bytes Read() const {
        Bytes bytes(1 << 20);
        const ssize_t read = ::pread(descriptor_, bytes.data(), bytes.size(), 0);
        bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
        return bytes;
    }

    int descriptor_ = -1;
    ino_t number_ = 0;
    Bytes bytes_;
};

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
    std::string why;
    testsupport::RunSetup setup = c.permissionsCount ? testsupport::RunStoppedByPermissions(why) : testsupport::RunSetup{};
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    if (setup.asOtherUser) {
        ASSERT_EQ(::chown(work.c_str(), testsupport::OTHER_USER_ID, testsupport::OTHER_USER_ID), 0);
    }
    Entry newFile = NewFileIn(work);
    if (setup.asOtherUser) {
        newFile.owner = testsupport::OTHER_USER_ID;
        newFile.group = testsupport::OTHER_USER_ID;
    }
    const Tree before = testsupport::Snapshot(work);
    const OldFile old(work / "MA007");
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
        entry = newFile;
        entry.type = S_IFREG;
        entry.size = bytes.size();
        entry.hash = testsupport::HashOf(bytes);
    }
    EXPECT_TRUE(testsupport::SameTree(expected, after));
    if (writes) {
        old.ExpectReplaced(work / "MA007");
    }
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

// `ln ../outside.txt MA007`: the cut is not to reach that file's bytes.
std::string HardLinkOutOfTheFolder(const fs::path& work) {
    fs::create_hard_link(work / ".." / "outside.txt", work / "MA007");
    return "";
}

// `ln notes.txt MA007` in the folder itself.
std::string SecondNameInTheFolder(const fs::path& work) {
    testimage::WriteFile((work / "notes.txt").string(), Bytes(700, 0x4E));
    fs::create_hard_link(work / "notes.txt", work / "MA007");
    return "";
}

// An earlier cut of another disk, every file of it also in backup/, as
// `cp -al` or rsnapshot leave it: the backup is to keep the earlier bytes.
std::string EarlierCutWithBackup(const fs::path& work) {
    fs::create_directory(work / "backup");
    for (const auto& [name, bytes] : testimage::MasterDisk(72).CutFiles()) {
        testimage::WriteFile((work / "backup" / name).string(), bytes);
        fs::create_hard_link(work / "backup" / name, work / name);
    }
    return "";
}

// MA007 as the user of a run whose permissions count would have made it,
// without write bits.
std::string OwnFileWithoutWriteBits(const fs::path& work) {
    FileWithoutWriteBits(work);
    if (::geteuid() == 0 && ::chown((work / "MA007").c_str(), testsupport::OTHER_USER_ID,
                                    testsupport::OTHER_USER_ID) != 0) {
        return std::string("cannot give MA007 to the other user: ") + std::strerror(errno);
    }
    return "";
}

// Root's MA007, which others may read only, in a folder of the other
// user's, who could remove its name but not write it.
std::string AnotherUsersFile(const fs::path& work) {
    if (::geteuid() != 0) {
        return "only root makes a file of another user's here";
    }
    return RegularFile(work);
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
                      NameCase{"a file without write bits stays, for a user without root", OwnFileWithoutWriteBits,
                               Outcome::MayNotWrite, "../image.d88", true},
                      NameCase{"another user's file that the user may not write stays", AnotherUsersFile,
                               Outcome::MayNotWrite, "../image.d88", true},
                      NameCase{"a hard link to a file elsewhere is replaced, that file keeps its bytes",
                               HardLinkOutOfTheFolder, Outcome::Written},
                      NameCase{"a file's second name in the folder is replaced, its first keeps the bytes",
                               SecondNameInTheFolder, Outcome::Written},
                      NameCase{"an earlier cut whose files are hard links of a backup leaves the backup as it was",
                               EarlierCutWithBackup, Outcome::Written},
                      NameCase{"a link out of the folder is replaced, not written through", LinkOutOfTheFolder,
                               Outcome::Written},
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
