// System calls that fail under the tool, through the linker's --wrap: an
// output file whose write or close fails, as a full disk or a network file
// system may report only at close, and a removal that fails after them; and
// a put's copy whose write, close, flush to the device, or rename over the
// new file's name fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "d88builder.h"
#include "in_process.h"

namespace {

namespace fs = std::filesystem;

enum class Fault { Write,
                   Close };

struct FaultPlan {
    std::string name;  // the output file that fails
    Fault fault = Fault::Close;
    bool removalFails = false;
};

FaultPlan plan;
std::FILE* streamToFail = nullptr;
// The put's copy, which is opened on the descriptor of its temporary file,
// fails as `plan` says.
bool copyFails = false;
bool fsyncFails = false;
bool renameFails = false;

}  // namespace

extern "C" {
std::FILE* __real_fopen(const char* path, const char* mode);
std::size_t __real_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream);
int __real_fclose(std::FILE* stream);
int __real_unlink(const char* path);
int __real_fsync(int descriptor);
int __real_rename(const char* from, const char* to);
std::FILE* __real_fdopen(int descriptor, const char* mode);

std::FILE* __wrap_fopen(const char* path, const char* mode) {
    std::FILE* stream = __real_fopen(path, mode);
    if (stream != nullptr && path == plan.name) {
        streamToFail = stream;
    }
    return stream;
}

std::FILE* __wrap_fdopen(int descriptor, const char* mode) {
    std::FILE* stream = __real_fdopen(descriptor, mode);
    if (stream != nullptr && copyFails) {
        streamToFail = stream;
    }
    return stream;
}

// Half the bytes reach the file, then the device is full.
std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream) {
    if (stream == nullptr || stream != streamToFail || plan.fault != Fault::Write) {
        return __real_fwrite(data, size, count, stream);
    }
    const std::size_t written = __real_fwrite(data, size, count / 2, stream);
    errno = ENOSPC;
    return written;
}

int __wrap_fclose(std::FILE* stream) {
    const int result = __real_fclose(stream);
    if (stream != nullptr && stream == streamToFail) {
        streamToFail = nullptr;
        if (plan.fault == Fault::Close) {
            errno = EIO;
            return EOF;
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
    std::string err;  // what the run says
    bool nameStays;   // whether the failed file's name is left
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class FailedOutputTest : public ::testing::TestWithParam<FaultCase> {};

// The cut goes on past the failure; every other file is whole, and the
// failed one is gone unless its removal failed too.
TEST_P(FailedOutputTest, LeavesNoPartOfTheFailedFile) {
    const FaultCase& c = GetParam();
    const testimage::MasterDisk disk(9);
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
    }
}

std::string CannotWrite(const std::string& name, int reason) {
    return "cannot write " + name + ": " + std::strerror(reason) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Output, FailedOutputTest,
    ::testing::Values(
        FaultCase{"DRIVER's write fails halfway", "DRIVER", Fault::Write, false, CannotWrite("DRIVER", ENOSPC),
                  false},
        FaultCase{"MA007's close fails", "MA007", Fault::Close, false, CannotWrite("MA007", EIO), false},
        FaultCase{"the last item's close fails", "MB030", Fault::Close, false, CannotWrite("MB030", EIO), false},
        FaultCase{"EFFECT's write fails and so does its removal", "EFFECT", Fault::Write, true,
                  CannotWrite("EFFECT", ENOSPC) + "cannot remove EFFECT: " + std::strerror(EACCES) + "\n",
                  true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return testsupport::CaseName(info.param.what); });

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
    EXPECT_EQ(put.run.err, "cannot write NEW.d88: " + std::string(std::strerror(c.reason)) + "\n");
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
    [](const ::testing::TestParamInfo<PutFaultCase>& info) { return testsupport::CaseName(info.param.what); });

}  // namespace
