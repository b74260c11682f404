// Running the tool's logic in this process, in the test's scratch folder.
#ifndef D88CUT_TESTS_IN_PROCESS_H
#define D88CUT_TESTS_IN_PROCESS_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run.h"
#include "d88builder.h"
#include "testsupport.h"

struct InProcessRun {
    int status;
    std::string err;
};

// Writes `image` to the scratch folder and runs d88cut on it there, with
// `options` before its path, as a process would, with the standard error
// stream captured; the standard output goes wherever the caller has pointed
// `stdout`. Each run starts as a fresh process would, and closes the image
// file before it returns.
inline InProcessRun RunInScratchFolder(const testimage::Bytes& image, std::vector<const char*> options = {}) {
    namespace fs = std::filesystem;
    const std::string path = testsupport::WriteScratchFile("image.d88", image);
    const fs::path previous = fs::current_path();
    fs::current_path(testsupport::ScratchDir());
    std::vector<const char*> argv = {"d88cut"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path.c_str());
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    ResetRun();
    InProcessRun run{RunD88Cut(static_cast<int>(argv.size()) - 1, argv.data()), ""};
    run.err = ::testing::internal::GetCapturedStderr();
    fs::current_path(previous);
    return run;
}

#endif
