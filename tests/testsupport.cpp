#include "testsupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

std::string ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = fs::path(SCRATCH_ROOT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string WriteScratchFile(const std::string& name, const testimage::Bytes& bytes) {
    const std::string path = (fs::path(ScratchDir()) / name).string();
    testimage::WriteFile(path, bytes);
    return path;
}

::testing::AssertionResult SameBytes(const testimage::Bytes& expected,
                                     const testimage::Bytes& actual) {
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (mismatch.first == expected.end() && mismatch.second == actual.end()) {
        return ::testing::AssertionSuccess();
    }
    const std::size_t at = static_cast<std::size_t>(mismatch.first - expected.begin());
    std::ostringstream message;
    message << "sizes " << expected.size() << " (expected) and " << actual.size()
            << " (actual); first difference at byte " << at << "\n";
    const auto dump = [&](const char* label, const testimage::Bytes& bytes) {
        message << label;
        const std::size_t from = at >= 8 ? at - 8 : 0;
        for (std::size_t i = from; i < std::min(bytes.size(), at + 8); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
            message << (i == at ? " [" : "") << hex << (i == at ? " ]" : "");
        }
        message << "\n";
    };
    dump("expected:", expected);
    dump("actual:  ", actual);
    return ::testing::AssertionFailure() << message.str();
}

testimage::Bytes ToBytes(const std::string& text) { return testimage::Bytes(text.begin(), text.end()); }

static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

RunResult RunTool(const std::vector<std::string>& args, const std::string& workDir) {
    const char* command = std::getenv("D88CUT_COMMAND");
    if (command == nullptr) {
        ADD_FAILURE() << "D88CUT_COMMAND is not set";
        return {};
    }
    const fs::path outPath = fs::path(workDir).parent_path() / "stdout.txt";
    const fs::path errPath = fs::path(workDir).parent_path() / "stderr.txt";
    std::string line = "cd " + Quote(workDir) + " && " + command;
    for (const std::string& arg : args) {
        line += " " + Quote(arg);
    }
    line += " >" + Quote(outPath.string()) + " 2>" + Quote(errPath.string());
    const int wait = std::system(line.c_str());
    RunResult result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    const testimage::Bytes out = testimage::ReadFile(outPath.string());
    const testimage::Bytes err = testimage::ReadFile(errPath.string());
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
