// Runs the tool on the input image exactly as d88cut does, in a scratch
// folder of its own, and checks what it left: an exit status of 0 or 1, and
// no file larger than its area or buffer allows.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "buffers.h"
#include "d88cut.h"
#include "fuzz_input.h"

namespace fs = std::filesystem;
using fuzzing::Check;

namespace {

struct Output {
    std::string name;
    std::uintmax_t maxSize;
};

std::vector<Output> Outputs() {
    std::vector<Output> outputs = {{"DRIVER", 0x4400}, {"EFFECT", 0x500}};
    for (int j = 1; j <= 30; ++j) {
        char name[16];
        std::snprintf(name, sizeof name, "MA%03d", j);
        outputs.push_back({name, 65536});
        std::snprintf(name, sizeof name, "MB%03d", j);
        outputs.push_back({name, 65536});
    }
    return outputs;
}

const std::vector<Output> OUTPUTS = Outputs();

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path dir = fs::temp_directory_path() / ("d88fuzz-out-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    // The progress lines are of no interest here; errors still show.
    Check(std::freopen("/dev/null", "w", stdout) != nullptr, "stdout can be silenced");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ignored;
    for (const Output& output : OUTPUTS) {
        fs::remove(output.name, ignored);
    }
    const fuzzing::InputFile input(data, size);
    const char* argv[] = {"d88cut", input.Path(), nullptr};
    const int status = RunD88Cut(2, argv);
    Check(status == EXIT_OK || status == EXIT_FAILED, "the status is 0 or 1");
    // As the end of the process would.
    imageReader.Open(nullptr);
    for (const Output& output : OUTPUTS) {
        const std::uintmax_t fileSize = fs::file_size(output.name, ignored);
        Check(ignored || fileSize <= output.maxSize, "no output is larger than its buffer");
    }
    Check(std::ferror(stdout) == 0, "stdout is still usable");
    return 0;
}
