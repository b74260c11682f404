// System calls that fail under the tool, through the linker's --wrap: an
// output file whose write or close fails, as a full disk or a network file
// system may report only at close, and a removal that fails after them or
// before them, of an earlier file's name; and
// a put's copy whose write, close, flush to the device, or rename over the
// new file's name fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

enum class Fault { None,
                   Write,
                   Close };

struct FaultPlan {
    std::string name;  // the output file that fails
    Fault fault = Fault::Close;
    bool removalFails = false;
    bool halfWritten = false;
};

FaultPlan plan;
int descriptorToFail = -1;
// The put's copy, whose temporary file is made with O_EXCL, fails as `plan`
// says.
bool copyFails = false;
bool fsyncFails = false;
bool renameFails = false;

// How the image is changed when the put looks at its path at the copy's
// start, after the plan has read it.
enum class ImageChange { None,
                         Replaced,
                         ChangedInPlace };
ImageChange imageChange = ImageChange::None;
int imageOpens = 0;

}  // namespace

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_openat(int folder, const char* path, int flags, ...);
int __real_unlinkat(int folder, const char* path, int flags);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
ssize_t __real_write(int descriptor, const void* data, std::size_t size);
int __real_close(int descriptor);
int __real_unlink(const char* path);
int __real_fsync(int descriptor);
int __real_rename(const char* from, const char* to);
int __real_stat(const char* path, struct stat* status);
std::FILE* __real_fopen(const char* path, const char* mode);

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list values;
        va_start(values, flags);
        mode = static_cast<mode_t>(va_arg(values, unsigned));
        va_end(values);
    }
    const int descriptor = __real_open(path, flags, mode);
    if (descriptor >= 0 && (path == plan.name || (copyFails && (flags & O_EXCL) != 0))) {
        descriptorToFail = descriptor;
    }
    return descriptor;
}

// The put's copy is made without a name where the system can.
bool IsCopy(int flags) { return (flags & O_EXCL) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

int __wrap_openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list values;
        va_start(values, flags);
        mode = static_cast<mode_t>(va_arg(values, unsigned));
        va_end(values);
    }
    const int descriptor = __real_openat(folder, path, flags, mode);
    if (descriptor >= 0 && (path == plan.name || (copyFails && IsCopy(flags)))) {
        descriptorToFail = descriptor;
    }
    return descriptor;
}

int __wrap_unlinkat(int folder, const char* path, int flags) {
    if (plan.removalFails && path == plan.name) {
        errno = EACCES;
        return -1;
    }
    return __real_unlinkat(folder, path, flags);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (renameFails) {
        errno = EXDEV;
        return -1;
    }
    return __real_renameat(fromFolder, from, toFolder, to);
}

// Half the bytes reach the file, then the device is full: the write of the
// rest fails.
ssize_t __wrap_write(int descriptor, const void* data, std::size_t size) {
    if (descriptor < 0 || descriptor != descriptorToFail || plan.fault != Fault::Write) {
        return __real_write(descriptor, data, size);
    }
    if (plan.halfWritten || size < 2) {
        errno = ENOSPC;
        return -1;
    }
    plan.halfWritten = true;
    return __real_write(descriptor, data, size / 2);
}

int __wrap_close(int descriptor) {
    const int result = __real_close(descriptor);
    if (descriptor >= 0 && descriptor == descriptorToFail) {
        descriptorToFail = -1;
        if (plan.fault == Fault::Close) {
            errno = EIO;
            return -1;
        }
    }
    return result;
}

int __wrap_unlink(const char* path) {
    if (plan.removalFails && path == plan.name) {
        errno = EACCES;
        return -1;
    }
    return __real_unlink(path);
}

int __wrap_fsync(int descriptor) {
    if (fsyncFails) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(descriptor);
}
}

namespace {

// Another program changes the image once the plan has read it: when the
// put next looks at its path, by name or by opening it again.
void ChangeImageAt(const char* path) {
    const std::string image = testsupport::ScratchDir() + "/image.d88";
    const ImageChange change = imageChange;
    if (change == ImageChange::None || path != image) {
        return;
    }
    imageChange = ImageChange::None;
    const testimage::Bytes other = testimage::MasterDisk(10).ToImage().Serialize();
    if (change == ImageChange::Replaced) {
        testimage::WriteFile(image + ".new", other);
        __real_rename((image + ".new").c_str(), image.c_str());
    } else {
        // Grown, so that it shows even within one tick of the clock that
        // stamps the time of a change.
        std::FILE* file = std::fopen(image.c_str(), "ab");
        std::fwrite(other.data(), 1, 100, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

int __wrap_stat(const char* path, struct stat* status) {
    ChangeImageAt(path);
    return __real_stat(path, status);
}

// The first open of the image is the plan's.
std::FILE* __wrap_fopen(const char* path, const char* mode) {
    if (imageChange != ImageChange::None && path == testsupport::ScratchDir() + "/image.d88" && ++imageOpens > 1) {
        ChangeImageAt(path);
    }
    return __real_fopen(path, mode);
}

int __wrap_rename(const char* from, const char* to) {
    if (renameFails) {
        errno = EXDEV;
        return -1;
    }
    return __real_rename(from, to);
}
}

namespace {

struct FaultCase {
    const char* what;
    const char* name;
    Fault fault;
    bool removalFails;
    std::string err;           // what the run says
    bool nameStays;            // whether the failed file's name is left
    bool earlierFile = false;  // a file of an earlier run stands at the name
};

const testimage::Bytes& EarlierBytes() {
    static const testimage::Bytes bytes(900, 0x5A);
    return bytes;
}

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class FailedOutputTest : public ::testing::TestWithParam<FaultCase> {};

// The cut goes on past the failure; every other file is whole, and the
// failed one is gone unless its removal failed too. An earlier file whose
// name could not go is as it was.
TEST_P(FailedOutputTest, LeavesNoPartOfTheFailedFile) {
    const FaultCase& c = GetParam();
    const testimage::MasterDisk disk(9);
    if (c.earlierFile) {
        testsupport::WriteScratchFile(c.name, EarlierBytes());
    }
    plan = FaultPlan{c.name, c.fault, c.removalFails};
    ::testing::internal::CaptureStdout();
    const InProcessRun run = RunInScratchFolder(disk.ToImage().Serialize());
    ::testing::internal::GetCapturedStdout();
    plan = FaultPlan{};
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    const fs::path folder = testsupport::ScratchDir();
    for (const auto& [name, bytes] : disk.CutFiles()) {
        SCOPED_TRACE(name);
        if (name != c.name) {
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((folder / name).string())));
        } else {
            EXPECT_EQ(fs::exists(folder / name), c.nameStays);
        }
        if (name == c.name && c.earlierFile) {
            EXPECT_TRUE(testsupport::SameBytes(EarlierBytes(), testimage::ReadFile((folder / name).string())));
        }
    }
}

std::string CannotWrite(const std::string& name, int reason) {
    return "d88cut: cannot write " + name + ": " + std::strerror(reason) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Output, FailedOutputTest,
    ::testing::Values(
        FaultCase{"DRIVER's write fails halfway", "DRIVER", Fault::Write, false, CannotWrite("DRIVER", ENOSPC),
                  false},
        FaultCase{"MA007's close fails", "MA007", Fault::Close, false, CannotWrite("MA007", EIO), false},
        FaultCase{"the last item's close fails", "MB030", Fault::Close, false, CannotWrite("MB030", EIO), false},
        FaultCase{"EFFECT's write fails and so does its removal", "EFFECT", Fault::Write, true,
                  CannotWrite("EFFECT", ENOSPC) + "d88cut: cannot remove EFFECT: " + std::strerror(EACCES) + "\n",
                  true},
        FaultCase{"an earlier MA007 whose name cannot go", "MA007", Fault::None, true, CannotWrite("MA007", EACCES),
                  true, true}),
    [](const ::testing::TestParamInfo<FaultCase>& row) { return testsupport::CaseName(row.param.what); });

// A put of a folder with none of the files, which copies the image whole
// to NEW.d88 of the scratch folder, with `fails` set while it runs.
struct PutRun {
    InProcessRun run;
    std::string out;
};
PutRun PutWhile(bool& fails) {
    fails = true;
    ::testing::internal::CaptureStdout();
    const InProcessRun run = RunInScratchFolder(testimage::MasterDisk(9).ToImage().Serialize(), {"--put=NEW.d88"});
    fails = false;
    return PutRun{run, ::testing::internal::GetCapturedStdout()};
}

enum class CopyFault { Write,
                       Close,
                       Flush,
                       Rename };

struct PutFaultCase {
    const char* what;
    CopyFault fault;
    int reason;
    bool oldFile;  // an old NEW.d88 stands there before the put
};

void PrintTo(const PutFaultCase& c, std::ostream* out) { *out << c.what; }

class FailedCopyTest : public ::testing::TestWithParam<PutFaultCase> {};

// Said, status 1, an old file as it was and no temporary file beside it.
TEST_P(FailedCopyTest, LeavesNoTemporaryFile) {
    const PutFaultCase& c = GetParam();
    const testimage::Bytes old = {1, 2, 3};
    if (c.oldFile) {
        testimage::WriteFile(testsupport::ScratchDir() + "/NEW.d88", old);
    }
    plan.fault = c.fault == CopyFault::Write ? Fault::Write : Fault::Close;
    bool& fails = c.fault == CopyFault::Flush ? fsyncFails : c.fault == CopyFault::Rename ? renameFails
                                                                                          : copyFails;
    const PutRun put = PutWhile(fails);
    plan = FaultPlan{};
    EXPECT_EQ(put.run.status, 1);
    EXPECT_EQ(put.run.err, "d88cut: cannot write NEW.d88: " + std::string(std::strerror(c.reason)) + "\n");
    EXPECT_EQ(put.out, "");
    const std::vector<std::string> left = c.oldFile ? std::vector<std::string>{"NEW.d88", "image.d88"}
                                                    : std::vector<std::string>{"image.d88"};
    EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()), left);
    if (c.oldFile) {
        EXPECT_EQ(testimage::ReadFile(testsupport::ScratchDir() + "/NEW.d88"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Put, FailedCopyTest,
    ::testing::Values(PutFaultCase{"the copy's flush to the device fails", CopyFault::Flush, EIO, false},
                      PutFaultCase{"the rename over an old file fails", CopyFault::Rename, EXDEV, true},
                      PutFaultCase{"the copy's write fails halfway", CopyFault::Write, ENOSPC, false},
                      PutFaultCase{"the copy's close fails, an old file there", CopyFault::Close, EIO, true}),
    [](const ::testing::TestParamInfo<PutFaultCase>& row) { return testsupport::CaseName(row.param.what); });

// The image is replaced, or changed where it lies, after the plan has read
// it and before the copy: the copy would no longer be of the image planned,
// so nothing is written.
TEST(Put, ImageChangedBetweenThePlanAndTheCopyWritesNothing) {
    for (const ImageChange change : {ImageChange::Replaced, ImageChange::ChangedInPlace}) {
        SCOPED_TRACE(change == ImageChange::Replaced ? "replaced" : "changed in place");
        fs::remove(testsupport::ScratchDir() + "/NEW.d88");
        imageChange = change;
        imageOpens = 0;
        ::testing::internal::CaptureStdout();
        const InProcessRun run = RunInScratchFolder(testimage::MasterDisk(9).ToImage().Serialize(), {"--put=NEW.d88"});
        const std::string out = ::testing::internal::GetCapturedStdout();
        imageChange = ImageChange::None;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "d88cut: the image changed while it was read; nothing written\n");
        EXPECT_EQ(out, "");
        EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()), std::vector<std::string>{"image.d88"});
    }
}

}  // namespace
