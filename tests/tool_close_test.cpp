// System calls that fail under the tool, through the linker's --wrap: an
// output file whose fclose fails, as a full disk or a network file system
// may report only at close; and a put's copy whose flush to the device, or
// whose rename over the new file's name, fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d88builder.h"
#include "in_process.h"

namespace {

std::string closeToFail;  // the file name whose stream fails at close
std::FILE* streamToFail = nullptr;
bool fsyncFails = false;
bool renameFails = false;

}  // namespace

extern "C" {
std::FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(std::FILE* stream);
int __real_fsync(int descriptor);
int __real_rename(const char* from, const char* to);

std::FILE* __wrap_fopen(const char* path, const char* mode) {
    std::FILE* stream = __real_fopen(path, mode);
    if (stream != nullptr && path == closeToFail) {
        streamToFail = stream;
    }
    return stream;
}

int __wrap_fclose(std::FILE* stream) {
    const int result = __real_fclose(stream);
    if (stream != nullptr && stream == streamToFail) {
        streamToFail = nullptr;
        errno = EIO;
        return EOF;
    }
    return result;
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

TEST(Output, FileWhoseCloseFailsIsNotWritten) {
    for (const char* name : {"DRIVER", "MA007", "MB030"}) {
        SCOPED_TRACE(name);
        closeToFail = name;
        ::testing::internal::CaptureStdout();
        const InProcessRun run = RunInScratchFolder(testimage::MasterDisk(9).ToImage().Serialize());
        ::testing::internal::GetCapturedStdout();
        closeToFail.clear();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "cannot write " + std::string(name) + ": " + std::strerror(EIO) + "\n");
    }
}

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

TEST(Put, CopyWhoseFlushFailsLeavesNoTemporaryFile) {
    const PutRun put = PutWhile(fsyncFails);
    EXPECT_EQ(put.run.status, 1);
    EXPECT_EQ(put.run.err, "cannot write NEW.d88: " + std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()), std::vector<std::string>{"image.d88"});
}

// The rename that would put the copy in place of the old NEW.d88 fails:
// said, status 1, the old file as it was and no temporary file beside it.
TEST(Put, RenameOverTheNewFileThatFailsIsReported) {
    const testimage::Bytes old = {1, 2, 3};
    testimage::WriteFile(testsupport::ScratchDir() + "/NEW.d88", old);
    const PutRun put = PutWhile(renameFails);
    EXPECT_EQ(put.run.status, 1);
    EXPECT_EQ(put.run.err, "cannot write NEW.d88: " + std::string(std::strerror(EXDEV)) + "\n");
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(testsupport::ListDir(testsupport::ScratchDir()), (std::vector<std::string>{"NEW.d88", "image.d88"}));
    EXPECT_EQ(testimage::ReadFile(testsupport::ScratchDir() + "/NEW.d88"), old);
}

}  // namespace
