// An output file whose fclose fails, as a full disk or a network file
// system may report only at close. The linker's --wrap puts a failing
// fclose under the tool for one stream of our choosing.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "d88builder.h"
#include "in_process.h"

namespace {

std::string closeToFail;  // the file name whose stream fails at close
std::FILE* streamToFail = nullptr;

}  // namespace

extern "C" {
std::FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(std::FILE* stream);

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

}  // namespace
