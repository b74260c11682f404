#include "tool_run.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "d88cut.h"
#include "fuzz_input.h"
#include "reader_and_buffers.h"

namespace fuzzing {

D88Reader& Fresh(D88Reader& reader) {
    reader.~D88Reader();
    return *new (&reader) D88Reader();
}

void StartAsAFreshProcess() {
    Fresh(imageReader);
    std::fill(std::begin(primaryBuffer), std::end(primaryBuffer), std::uint8_t{0});
    std::fill(std::begin(secondaryBuffer), std::end(secondaryBuffer), std::uint8_t{0});
}

int RunCapturingStreams(std::vector<const char*> argv) {
    std::FILE* const realOut = stdout;
    std::FILE* const realErr = stderr;
    stdout = std::fopen("stdout.txt", "wb");
    stderr = std::fopen("stderr.txt", "wb");
    Check(stdout != nullptr && stderr != nullptr, "the streams can be captured");
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    const int status = RunD88Cut(argc, argv.data());
    Check(std::fclose(stdout) == 0 && std::fclose(stderr) == 0, "the captured streams are complete");
    stdout = realOut;
    stderr = realErr;
    imageReader.Open(nullptr);
    return status;
}

std::string Text(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = ReadWhole(path.string());
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Lines(const std::filesystem::path& path) {
    const std::string text = Text(path);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.emplace_back(text, start, end - start);
        start = end;
    }
    return lines;
}

}  // namespace fuzzing
