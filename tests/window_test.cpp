// The windows between a look and its use, held open in this process
// through the linker's --wrap: another user swaps a link for a plain file
// at each call that names an edited file, the image is rewritten in place
// at its size with its time of modification put back, before the copy and
// while it is made, and the put's new file is looked at while it fills.
// Each row checks that the tool used what it had judged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "d88builder.h"
#include "in_process.h"

namespace {

namespace fs = std::filesystem;

// The nobody of most systems: the owner given to what "another user" made.
constexpr uid_t OTHER_USER = 65534;

// While set, every call that names it exchanges it with its twin: the link
// and the plain file trade places after each look.
std::string swapped;
std::string twin;
void SwapAfterLook(const char* path) {
    if (swapped.empty() || path == nullptr || swapped != path) {
        return;
    }
    syscall(SYS_renameat2, AT_FDCWD, swapped.c_str(), AT_FDCWD, twin.c_str(), 2 /* RENAME_EXCHANGE */);
}

// How the image is changed, and when: at the put's look at its path before
// the copy, or at the copy's first write.
enum class Rewrite { None,
                     BeforeTheCopy,
                     DuringTheCopy };
Rewrite rewrite = Rewrite::None;
bool copyLookedAt = false;
mode_t copyPermissions = 0;
nlink_t copyLinks = 0;

std::string ImagePath() { return testsupport::ScratchDir() + "/image.d88"; }

// Seven bytes of the image changed where they lie, its size and time of
// modification as they were: only its time of change tells.
void RewriteInPlace() {
    const std::string image = ImagePath();
    struct stat before {};
    ::stat(image.c_str(), &before);
    const int descriptor = ::open(image.c_str(), O_WRONLY);
    const char bytes[7] = {'c', 'h', 'a', 'n', 'g', 'e', 'd'};
    EXPECT_EQ(::pwrite(descriptor, bytes, sizeof bytes, 0x2B0 + 100), static_cast<ssize_t>(sizeof bytes));
    ::close(descriptor);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, image.c_str(), times, 0);
}

}  // namespace

extern "C" {
int __real_openat(int folder, const char* path, int flags, ...);
int __real_open(const char* path, int flags, ...);
int __real_lstat(const char* path, struct stat* status);
int __real_stat(const char* path, struct stat* status);
ssize_t __real_write(int descriptor, const void* data, std::size_t size);

int __wrap_openat(int folder, const char* path, int flags, ...) {
    va_list values;
    va_start(values, flags);
    const auto mode = static_cast<mode_t>(va_arg(values, unsigned));
    va_end(values);
    const int descriptor = __real_openat(folder, path, flags, mode);
    const int error = errno;
    SwapAfterLook(path);
    errno = error;
    return descriptor;
}

int __wrap_open(const char* path, int flags, ...) {
    va_list values;
    va_start(values, flags);
    const auto mode = static_cast<mode_t>(va_arg(values, unsigned));
    va_end(values);
    const int descriptor = __real_open(path, flags, mode);
    const int error = errno;
    SwapAfterLook(path);
    errno = error;
    return descriptor;
}

int __wrap_lstat(const char* path, struct stat* status) {
    const int result = __real_lstat(path, status);
    const int error = errno;
    SwapAfterLook(path);
    errno = error;
    return result;
}

int __wrap_stat(const char* path, struct stat* status) {
    if (rewrite == Rewrite::BeforeTheCopy && path == ImagePath()) {
        rewrite = Rewrite::None;
        RewriteInPlace();
    }
    return __real_stat(path, status);
}

// The copy is the file written in blocks of 64 KiB.
ssize_t __wrap_write(int descriptor, const void* data, std::size_t size) {
    if (size == 65536 && !copyLookedAt) {
        copyLookedAt = true;
        struct stat status {};
        fstat(descriptor, &status);
        copyPermissions = status.st_mode & 07777;
        copyLinks = status.st_nlink;
        if (rewrite == Rewrite::DuringTheCopy) {
            rewrite = Rewrite::None;
            RewriteInPlace();
        }
    }
    return __real_write(descriptor, data, size);
}
}

namespace {

// The sample's files in `folder`, MA007 changed at its size.
void WriteEdits(const fs::path& folder) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : testimage::MasterDisk(9).CutFiles()) {
        testimage::Bytes changed = bytes;
        if (name == "MA007") {
            changed.assign(changed.size(), 0xA5);
        }
        testimage::WriteFile((folder / name).string(), changed);
    }
}

testimage::Bytes Image() {
    // Large enough that the copy takes more than one block.
    return testimage::MasterDisk(9).ToImage().Serialize();
}

bool Holds(const testimage::Bytes& haystack, const testimage::Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// nobody's link at MA007, in a folder shared as /tmp is, to a file only
// root may read; each look at MA007 trades it for nobody's plain file. The
// put must not take the root-only file's bytes, whatever it met.
TEST(Window, ALinkSwappedForAPlainFileBetweenLooksIsNeverFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the link is given to another user, which takes root";
    }
    const fs::path scratch = testsupport::ScratchDir();
    const fs::path shared = scratch / "shared";
    WriteEdits(shared);
    const testimage::Bytes secret(fs::file_size(shared / "MA007"), 0x5E);
    testimage::WriteFile((scratch / "secret").string(), secret);
    ASSERT_EQ(::chmod((scratch / "secret").c_str(), 0600), 0);
    fs::remove(shared / "MA007");
    fs::create_symlink(scratch / "secret", shared / "MA007");
    ASSERT_EQ(::lchown((shared / "MA007").c_str(), OTHER_USER, OTHER_USER), 0);
    testimage::WriteFile((scratch / "plain").string(), testimage::Bytes(secret.size(), 0x11));
    ASSERT_EQ(::chown((scratch / "plain").c_str(), OTHER_USER, OTHER_USER), 0);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string put = "--put=" + (scratch / "new.d88").string();
    const std::string folder = shared.string();
    // The twin lies outside the shared folder, so that the swap of names
    // is the only change the tool can see there.
    swapped = (shared / "MA007").string();
    twin = (scratch / "plain").string();
    ::testing::internal::CaptureStdout();
    const InProcessRun run = RunInScratchFolder(Image(), {put.c_str(), "-d", folder.c_str()});
    ::testing::internal::GetCapturedStdout();
    swapped.clear();
    if (fs::exists(scratch / "new.d88")) {
        // A sector's worth: the image holds the file in sectors.
        const testimage::Bytes piece(secret.begin(), secret.begin() + 128);
        EXPECT_FALSE(Holds(testimage::ReadFile((scratch / "new.d88").string()), piece))
            << "the root-only file was put, status " << run.status << ": " << run.err;
    }
    fs::permissions(shared, fs::perms::owner_all);
}

struct RewriteCase {
    const char* what;
    Rewrite when;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.what; }

class ImageRewrittenTest : public ::testing::TestWithParam<RewriteCase> {};

// Rewritten in place at its size, its time of modification put back: the
// copy would hold bytes the plan never read, so nothing is written.
TEST_P(ImageRewrittenTest, WritesNothing) {
    fs::remove(testsupport::ScratchDir() + "/NEW.d88");
    rewrite = GetParam().when;
    copyLookedAt = false;
    ::testing::internal::CaptureStdout();
    const InProcessRun run = RunInScratchFolder(Image(), {"--put=NEW.d88"});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rewrite, Rewrite::None) << "the image was rewritten";
    rewrite = Rewrite::None;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "d88cut: the image changed while it was read; nothing written\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()), std::vector<std::string>{"image.d88"});
}

INSTANTIATE_TEST_SUITE_P(Put, ImageRewrittenTest,
                         ::testing::Values(RewriteCase{"between the plan and the copy", Rewrite::BeforeTheCopy},
                                           RewriteCase{"while the copy is made", Rewrite::DuringTheCopy}),
                         [](const ::testing::TestParamInfo<RewriteCase>& row) {
                             return testsupport::CaseName(row.param.what);
                         });

// While it fills, the new file has no name, or one that only its owner
// may open; once whole it has the image's permissions under the umask.
TEST(Window, TheNewFileIsPrivateWhileItFills) {
    const mode_t mask = ::umask(022);
    fs::remove(testsupport::ScratchDir() + "/NEW.d88");
    copyLookedAt = false;
    ::testing::internal::CaptureStdout();
    const std::string image = testsupport::WriteScratchFile("image.d88", Image());
    ASSERT_EQ(::chmod(image.c_str(), 0640), 0);
    const InProcessRun run = RunInScratchFolder(Image(), {"--put=NEW.d88"});
    ::testing::internal::GetCapturedStdout();
    ::umask(mask);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(copyLookedAt);
    EXPECT_TRUE(copyLinks == 0 || (copyPermissions & 077) == 0)
        << "the copy had " << copyLinks << " names and permissions " << std::oct << copyPermissions;
    struct stat status {};
    ASSERT_EQ(::stat((testsupport::ScratchDir() + "/NEW.d88").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640U & ~022U);
}

}  // namespace

namespace {

extern "C" void HarnessHandler(int) {}

// A program that runs the tool in its own process (a fuzzing harness with
// its alarm, say) keeps the handlers it set: only a signal whose default
// action would end the run is answered by the put.
TEST(Signals, AHandlerOfTheProgramAroundTheRunIsKept) {
    struct sigaction own {};
    own.sa_handler = HarnessHandler;
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &own, &before), 0);
    fs::remove(testsupport::ScratchDir() + "/NEW.d88");
    ::testing::internal::CaptureStdout();
    const InProcessRun run = RunInScratchFolder(Image(), {"--put=NEW.d88"});
    ::testing::internal::GetCapturedStdout();
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGALRM, &before, &after), 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(after.sa_handler, &HarnessHandler);
}

}  // namespace
