#include "testsupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

// Emptied on the first call of each test, so that what a test has written,
// and may still hold open, stays for the rest of it.
std::string ScratchDir() {
    static const ::testing::TestInfo* madeFor = nullptr;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = fs::path(SCRATCH_ROOT) / name;
    if (madeFor != info) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        madeFor = info;
    }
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

std::string CaseName(const std::string& what) {
    std::string name = what;
    for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

static std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char ch : text) {
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return quoted + "'";
}

std::string ToolCommand() {
    const char* command = std::getenv("D88CUT_COMMAND");
    return command != nullptr && *command != '\0' ? command : D88CUT_DEFAULT_COMMAND;
}

static std::string ToolPath() {
    const std::string command = ToolCommand();
    return command.substr(command.find_last_of(' ') + 1);
}

bool ToolIsWindowsBuild() {
    const std::string path = ToolPath();
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0;
}

std::string ToolProgramName() {
    std::string path = ToolPath();
    if (!ToolIsWindowsBuild()) {
        return path;
    }
    path = fs::absolute(path).lexically_normal().string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

RunResult RunTool(const std::vector<std::string>& args, const std::string& workDir) {
    const std::string command = ToolCommand();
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
