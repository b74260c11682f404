// What stands at NEW.d88 decides what a put does there: nothing or a
// regular file that may be written is replaced (a link followed to the
// file it finally names, which keeps its permissions, owner and group);
// anything else is refused before a byte is written, with --dry-run too.
// Every row compares the whole work folder before and after, as lstat sees
// it, so that a link replaced by a file, a FIFO or device node replaced, a
// permission lost or a temporary file left behind all show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "d88builder.h"
#include "file_tree.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testsupport::Entry;
using testsupport::HashOf;
using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::SameTree;
using testsupport::Snapshot;
using testsupport::Tree;

namespace {

// The nobody of most systems, as the other user of the rows run as root.
constexpr uid_t OTHER_USER = 65534;

struct TargetCase {
    const char* what;
    // Makes what stands at new.d88 in the work folder; why this system
    // cannot, or "".
    std::function<std::string(const fs::path&)> make;
    std::string err;       // "" when the put writes
    const char* replaced;  // then, the file that holds the new image
    std::string target = "new.d88";
    // Run as another user, where the test runs as root (for whom no
    // permission bit stands in the way).
    bool asOtherUser = false;
    // The refusal comes only when the new file is made, after the lines
    // that name what is put.
    bool saysPutting = false;
    // Undoes what `make` did that would keep the folder from being removed.
    std::function<void(const fs::path&)> undo = nullptr;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.what; }

class PutTargetTest : public ::testing::TestWithParam<TargetCase> {};

const Bytes& OldBytes() {
    static const Bytes bytes(5000, 0x5A);
    return bytes;
}

// The folder of a put: MA007 of the sample changed at its size.
void WriteFiles(const fs::path& folder) {
    fs::create_directories(folder);
    const testimage::MasterDisk disk(101);
    for (const auto& [name, bytes] : disk.CutFiles()) {
        Bytes changed = bytes;
        if (name == "MA007") {
            changed.assign(changed.size(), 0xA5);
        }
        testimage::WriteFile((folder / name).string(), changed);
    }
}

// The process's umask, set back as it was when the test ends, since a row
// may change it for the tool it starts.
class UmaskKept {
public:
    UmaskKept() : mask_(::umask(0)) { ::umask(mask_); }
    ~UmaskKept() { ::umask(mask_); }
    UmaskKept(const UmaskKept&) = delete;
    UmaskKept& operator=(const UmaskKept&) = delete;
    static mode_t Now() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }

private:
    mode_t mask_;
};

// The work folder after a run that writes `written` as the case says:
// as it was, but for the file replaced.
Tree ExpectedTree(const TargetCase& c, const Tree& before, const Tree& after, const std::string& imagePath,
                  const Bytes& written) {
    Tree expected = before;
    if (!c.err.empty()) {
        return expected;
    }
    Entry& replaced = expected[c.replaced];
    // A new file has what the umask leaves; a Windows build keeps only
    // the read-only attribute, which is refused.
    if (before.count(c.replaced) == 0 || testsupport::ToolIsWindowsBuild()) {
        replaced = after.count(c.replaced) > 0 ? after.at(c.replaced) : Entry{};
    }
    // A new file takes the image's permissions under the umask, as cp does.
    if (before.count(c.replaced) == 0 && !testsupport::ToolIsWindowsBuild()) {
        struct stat image {};
        ::stat(imagePath.c_str(), &image);
        replaced.permissions = image.st_mode & 0777 & ~UmaskKept::Now();
    }
    replaced.type = S_IFREG;
    replaced.link.clear();
    replaced.size = written.size();
    replaced.hash = HashOf(written);
    return expected;
}

// The run of a case as the user it names, where this system allows; why
// not, or "".
std::string SetUpRun(const TargetCase& c, testsupport::RunSetup& setup) {
    if (c.asOtherUser && ::geteuid() == 0) {
        const std::string why = testsupport::WhyNoOtherUser();
        if (!why.empty()) {
            return why;
        }
        setup.asOtherUser = true;
    }
    return "";
}

TEST_P(PutTargetTest, ReplacesOnlyARegularFile) {
    const TargetCase& c = GetParam();
    const UmaskKept kept;
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", testimage::MasterDisk(101).ToImage().Serialize());
    const fs::path scratch = testsupport::ScratchDir();
    const fs::path work = scratch / "work";
    WriteFiles(work / "files");
    ASSERT_EQ(RunTool({"--put=../reference.d88", "-d", "files", imagePath}, work.string()).status, 0);
    const Bytes reference = testimage::ReadFile((scratch / "reference.d88").string());
    const std::string cannot = c.make(work);
    struct Undo {
        const TargetCase& c;
        fs::path work;
        ~Undo() {
            if (c.undo) {
                c.undo(work);
            }
        }
    } undo{c, work};
    testsupport::RunSetup setup;
    const std::string noUser = cannot.empty() ? SetUpRun(c, setup) : cannot;
    if (!noUser.empty()) {
        GTEST_SKIP() << noUser;
    }
    const Tree before = Snapshot(work);
    const bool writes = c.err.empty();
    const std::string putting = writes || c.saysPutting ? "putting ... MA007\n" : "";
    const std::vector<std::string> args = {"--put=" + c.target, "-d", "files", imagePath};
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "-n");
    const RunResult dry = testsupport::RunToolWith(dryArgs, work.string(), setup);
    EXPECT_EQ(dry.err, c.err) << "the dry run checks the same";
    EXPECT_EQ(dry.out, putting + (writes ? "would write " + c.target + ": MA area in place\n" : ""));
    EXPECT_EQ(dry.status, writes ? 0 : 1);
    EXPECT_TRUE(SameTree(before, Snapshot(work))) << "the dry run writes nothing";
    const RunResult put = testsupport::RunToolWith(args, work.string(), setup);
    EXPECT_EQ(put.err, c.err);
    EXPECT_EQ(put.out, putting + (writes ? "wrote " + c.target + ": MA area in place\n" : ""));
    EXPECT_EQ(put.status, writes ? 0 : 1);
    const Tree after = Snapshot(work);
    const Tree expected = ExpectedTree(c, before, after, imagePath, reference);
    EXPECT_TRUE(SameTree(expected, after));
    EXPECT_EQ(testimage::ReadFile(imagePath), testimage::MasterDisk(101).ToImage().Serialize()) << "the image is only read";
}

// The merge writes its new image as the put writes its own: the same
// refusals of what stands at the name, with --dry-run too. The merge of a
// whole image and its copy is the image.
TEST_P(PutTargetTest, MergeReplacesOnlyARegularFile) {
    const TargetCase& c = GetParam();
    const UmaskKept kept;
    const Bytes image = testimage::MasterDisk(101).ToImage().Serialize();
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", image);
    testsupport::WriteScratchFile("copy.d88", image);
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    const std::string cannot = c.make(work);
    struct Undo {
        const TargetCase& c;
        fs::path work;
        ~Undo() {
            if (c.undo) {
                c.undo(work);
            }
        }
    } undo{c, work};
    testsupport::RunSetup setup;
    const std::string noUser = cannot.empty() ? SetUpRun(c, setup) : cannot;
    if (!noUser.empty()) {
        GTEST_SKIP() << noUser;
    }
    const Tree before = Snapshot(work);
    const bool writes = c.err.empty();
    const std::string summary = ": 235 sectors from ../image.d88, 0 sectors from ../copy.d88, 0 not whole\n";
    const std::vector<std::string> args = {"--merge=" + c.target, "../image.d88", "../copy.d88"};
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "-n");
    const RunResult dry = testsupport::RunToolWith(dryArgs, work.string(), setup);
    EXPECT_EQ(dry.err, c.err) << "the dry run checks the same";
    EXPECT_EQ(dry.out, writes ? "would write " + c.target + summary : "");
    EXPECT_EQ(dry.status, writes ? 0 : 1);
    EXPECT_TRUE(SameTree(before, Snapshot(work))) << "the dry run writes nothing";
    const RunResult merge = testsupport::RunToolWith(args, work.string(), setup);
    EXPECT_EQ(merge.err, c.err);
    EXPECT_EQ(merge.out, writes ? "wrote " + c.target + summary : "");
    EXPECT_EQ(merge.status, writes ? 0 : 1);
    const Tree after = Snapshot(work);
    EXPECT_TRUE(SameTree(ExpectedTree(c, before, after, imagePath, image), after));
    EXPECT_EQ(testimage::ReadFile(imagePath), image) << "the dumps are only read";
}

// The existing file's owner and group are set to others where the test
// may, so that keeping them shows.
std::string OldFile(const fs::path& path, mode_t permissions) {
    testimage::WriteFile(path.string(), OldBytes());
    EXPECT_EQ(::chmod(path.c_str(), permissions), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    }
    return "";
}

std::string Link(const fs::path& at, const char* to) {
    fs::create_symlink(to, at);
    return "";
}

std::string NoFile(const fs::path&) { return ""; }

// The tool starts with a umask that leaves the group reading, others nothing.
std::string NoFileUnderAStricterUmask(const fs::path&) {
    ::umask(027);
    return "";
}

std::string OldFileAtNew(const fs::path& work) { return OldFile(work / "new.d88", 0640); }

// new.d88 a link to real/target.d88, an old file of these permissions.
std::string LinkToAnOldFile(const fs::path& work, mode_t permissions) {
    fs::create_directory(work / "real");
    OldFile(work / "real" / "target.d88", permissions);
    return Link(work / "new.d88", "real/target.d88");
}

std::string LinkToAFileElsewhere(const fs::path& work) { return LinkToAnOldFile(work, 0600); }

std::string ChainOfLinks(const fs::path& work) {
    LinkToAFileElsewhere(work);
    fs::rename(work / "new.d88", work / "middle.d88");
    return Link(work / "new.d88", "middle.d88");
}

std::string LinkToNothing(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Wine shows a link that names nothing as no file at all";
    }
    fs::create_directory(work / "real");
    return Link(work / "new.d88", "real/missing.d88");
}

std::string LinkToItself(const fs::path& work) { return Link(work / "new.d88", "new.d88"); }

std::string ReadOnlyFile(const fs::path& work) { return OldFile(work / "new.d88", 0444); }

std::string LinkToAReadOnlyFile(const fs::path& work) { return LinkToAnOldFile(work, 0444); }

std::string Folder(const fs::path& work) {
    fs::create_directory(work / "new.d88");
    return "";
}

std::string LinkToAFolder(const fs::path& work) {
    fs::create_directory(work / "real");
    return Link(work / "new.d88", "real");
}

std::string Fifo(const fs::path& work) {
    return ::mkfifo((work / "new.d88").c_str(), 0644) == 0 ? "" : "cannot make a FIFO here";
}

// A node of the null device, in the test's own folder; nothing opens it.
std::string DeviceNode(const fs::path& work) {
    if (::mknod((work / "new.d88").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        return std::string("cannot make a device node here (it takes root, or CAP_MKNOD): ") + std::strerror(errno);
    }
    return "";
}

// Bound through the folder's descriptor, so that a long path still fits
// the socket's address.
std::string Socket(const fs::path& work) {
    const int folder = ::open(work.c_str(), O_PATH | O_DIRECTORY);
    const std::string at = "/proc/self/fd/" + std::to_string(folder) + "/new.d88";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool bound = false;
    if (folder >= 0 && at.size() < sizeof address.sun_path) {
        std::memcpy(address.sun_path, at.c_str(), at.size() + 1);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
    }
    ::close(folder);
    return bound ? "" : "cannot bind a socket in the test's folder here";
}

std::string LinkToTheImage(const fs::path& work) { return Link(work / "new.d88", "../image.d88"); }

std::string HardLinkToTheImage(const fs::path& work) {
    fs::create_hard_link(work / ".." / "image.d88", work / "new.d88");
    return "";
}

std::string HardLinkToAnotherFile(const fs::path& work) {
    OldFile(work / "other.d88", 0640);
    fs::create_hard_link(work / "other.d88", work / "new.d88");
    return "";
}

std::string Refused(const std::string& why) { return "d88cut: cannot write new.d88: " + why + "\n"; }

// The work folder shared as /tmp is: sticky, and anyone may write it.
void ShareLikeTmp(const fs::path& work) { fs::permissions(work, fs::perms::all | fs::perms::sticky_bit); }

// In a shared folder, another user plants new.d88 as a link to a file of
// the user who runs the put.
std::string LinkOfAnotherUser(const fs::path& work) {
    const std::string why = testsupport::WhyNoOtherUser();
    if (!why.empty() || testsupport::ToolIsWindowsBuild()) {
        return why.empty() ? "a Windows folder has no sticky bit" : why;
    }
    fs::create_directory(work / "real");
    OldFile(work / "real" / "target.d88", 0600);
    ShareLikeTmp(work);
    if (testsupport::RunAsOtherUser({"ln", "-s", "real/target.d88", "new.d88"}, work.string()) != 0) {
        return "the other user could not make a link here";
    }
    return "";
}

// The same folder, the link the folder owner's own: it is followed.
std::string LinkOfTheOwnerInASharedFolder(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "a Windows folder has no sticky bit";
    }
    LinkToAFileElsewhere(work);
    ShareLikeTmp(work);
    return "";
}

// Another user's plain file planted at new.d88 in a shared folder, which
// anyone may write: the new image would stay theirs to read and change.
std::string FileOfAnotherUserInASharedFolder(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild() || ::geteuid() != 0) {
        return testsupport::ToolIsWindowsBuild() ? "a Windows folder has no sticky bit"
                                                 : "the file is given to another user, which takes root";
    }
    OldFile(work / "new.d88", 0666);
    EXPECT_EQ(::chown((work / "new.d88").c_str(), OTHER_USER, OTHER_USER), 0);
    ShareLikeTmp(work);
    return "";
}

// The rule is the sticky folder's: in one that anyone may write but that
// is not sticky, another user's link is followed.
std::string LinkOfAnotherUserWithoutTheStickyBit(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild() || ::geteuid() != 0) {
        return testsupport::ToolIsWindowsBuild() ? "a Windows folder has no sticky bit"
                                                 : "the link is given to another user, which takes root";
    }
    LinkToAFileElsewhere(work);
    EXPECT_EQ(::lchown((work / "new.d88").c_str(), OTHER_USER, OTHER_USER), 0);
    fs::permissions(work, fs::perms::all);
    return "";
}

// The shared folder's owner made the link; the put runs as another user,
// to whom the file it names belongs.
std::string LinkOfTheFolderOwnerForAnotherUser(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild() || ::geteuid() != 0) {
        return testsupport::ToolIsWindowsBuild() ? "a Windows folder has no sticky bit"
                                                 : "the put runs as another user, which takes root";
    }
    LinkToAFileElsewhere(work);
    EXPECT_EQ(::chown((work / "real" / "target.d88").c_str(), OTHER_USER, OTHER_USER), 0);
    fs::permissions(work / "real", fs::perms::all);
    ShareLikeTmp(work);
    return "";
}

// new.d88 lies past another user's link to a folder of root's own.
std::string FolderLinkOfAnotherUser(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild() || ::geteuid() != 0) {
        return testsupport::ToolIsWindowsBuild() ? "a Windows folder has no sticky bit"
                                                 : "the link is given to another user, which takes root";
    }
    fs::create_directory(work / "private");
    Link(work / "dest", "private");
    EXPECT_EQ(::lchown((work / "dest").c_str(), OTHER_USER, OTHER_USER), 0);
    ShareLikeTmp(work);
    return "";
}

// The system's immutable or append-only flag, where this file system and
// user may set it; why not, or "".
std::string SetFlag(const fs::path& path, int flag, bool on) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Windows has no immutable or append-only flag";
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int flags = 0;
    bool set = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    set = set && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    const std::string why = std::strerror(errno);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return set ? "" : "cannot set the flag here (it takes root and a file system that keeps it): " + why;
}

std::string ImmutableFile(const fs::path& work) {
    OldFile(work / "new.d88", 0640);
    return SetFlag(work / "new.d88", FS_IMMUTABLE_FL, true);
}
void Mutable(const fs::path& work) { SetFlag(work / "new.d88", FS_IMMUTABLE_FL, false); }

std::string AppendOnlyFolder(const fs::path& work) { return SetFlag(work, FS_APPEND_FL, true); }
void NotAppendOnly(const fs::path& work) { SetFlag(work, FS_APPEND_FL, false); }

// The image only its owner may read: a new file takes that.
std::string PrivateImage(const fs::path& work) {
    fs::permissions(work / ".." / "image.d88", fs::perms::owner_read | fs::perms::owner_write);
    return "";
}

// A folder that the user running the put may read but not write.
std::string FolderWithoutWritePermission(const fs::path& work) {
    if (testsupport::ToolIsWindowsBuild()) {
        return "Wine lets a folder's permission bits pass";
    }
    fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    return "";
}

// A new file's name of 250 bytes, which leaves the temporary name no room
// for a whole suffix within 255.
const std::string LONG_NAME = std::string(246, 'n') + ".d88";

const std::string IS_THE_IMAGE = "d88cut: new.d88 is the image itself; put writes a new file\n";

INSTANTIATE_TEST_SUITE_P(
    Targets, PutTargetTest,
    ::testing::Values(
        TargetCase{"nothing there", NoFile, "", "new.d88"},
        TargetCase{"nothing there, the new file as the umask leaves it", NoFileUnderAStricterUmask, "", "new.d88"},
        TargetCase{"a regular file keeps its permissions owner and group", OldFileAtNew, "", "new.d88"},
        TargetCase{"a link replaces the file it names in its folder", LinkToAFileElsewhere, "", "real/target.d88"},
        TargetCase{"a chain of links is followed to its end", ChainOfLinks, "", "real/target.d88"},
        TargetCase{"a file with another hard link leaves that name the old image", HardLinkToAnotherFile, "", "new.d88"},
        TargetCase{"a file with no write bit", ReadOnlyFile, Refused("it is read-only"), ""},
        TargetCase{"a link to a file with no write bit", LinkToAReadOnlyFile, Refused("it is read-only"), ""},
        TargetCase{"a link that names nothing", LinkToNothing, Refused("the link names nothing"), ""},
        TargetCase{"a link to itself", LinkToItself, Refused("the link names nothing"), ""},
        TargetCase{"a folder", Folder, Refused(std::strerror(EISDIR)), ""},
        TargetCase{"a link to a folder", LinkToAFolder, Refused(std::strerror(EISDIR)), ""},
        TargetCase{"a FIFO", Fifo, Refused("not a regular file"), ""},
        TargetCase{"a device node", DeviceNode, Refused("not a regular file"), ""},
        TargetCase{"a socket", Socket, Refused("not a regular file"), ""},
        TargetCase{"a link to the image", LinkToTheImage, IS_THE_IMAGE, ""},
        TargetCase{"a hard link to the image", HardLinkToTheImage, IS_THE_IMAGE, ""},
        TargetCase{"a link of another user in a shared sticky folder", LinkOfAnotherUser,
                   Refused("the link belongs to another user"), "", "new.d88", false, false},
        TargetCase{"a link of the folder's owner in a shared sticky folder", LinkOfTheOwnerInASharedFolder, "",
                   "real/target.d88", "new.d88", false, false},
        TargetCase{"a folder that may not be written", FolderWithoutWritePermission,
                   Refused(std::strerror(EACCES)), "", "new.d88", true, true},
        TargetCase{"a name of 250 bytes", NoFile, "", LONG_NAME.c_str(), LONG_NAME, false, false},
        TargetCase{"nothing there, the image only its owner's: the new file too", PrivateImage, "", "new.d88"},
        TargetCase{"a folder that is missing", NoFile,
                   "d88cut: cannot write missing/new.d88: " + std::string(std::strerror(ENOENT)) + "\n", "",
                   "missing/new.d88"},
        TargetCase{"a file of another user in a shared sticky folder", FileOfAnotherUserInASharedFolder,
                   Refused("the file belongs to another user"), ""},
        TargetCase{"a link of another user in a folder anyone may write but not sticky",
                   LinkOfAnotherUserWithoutTheStickyBit, "", "real/target.d88"},
        TargetCase{"a link of the shared folder's owner followed for another user", LinkOfTheFolderOwnerForAnotherUser,
                   "", "real/target.d88", "new.d88", true},
        TargetCase{"a link of another user as a folder on the way", FolderLinkOfAnotherUser,
                   "d88cut: cannot write dest/new.d88: the link belongs to another user\n", "", "dest/new.d88"},
        TargetCase{"an immutable file", ImmutableFile, Refused(std::strerror(EPERM)), "", "new.d88", false, false,
                   Mutable},
        TargetCase{"an append-only folder", AppendOnlyFolder, Refused(std::strerror(EPERM)), "", "new.d88", false,
                   false, NotAppendOnly}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
