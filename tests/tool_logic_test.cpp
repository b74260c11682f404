// The tool's entry logic called in this process, for what no process can
// be started with.
#include <gtest/gtest.h>

#include "d88cut.h"

namespace {

// An argument list without even a program name, which POSIX allows.
TEST(CommandLine, EmptyArgumentListNamesTheTool) {
    const char* const argv[] = {nullptr};
    ::testing::internal::CaptureStderr();
    const int status = RunD88Cut(0, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Usage: d88cut [d88file]\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
