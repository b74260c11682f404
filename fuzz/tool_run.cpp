/*
 * Runs the tool within the fuzzing process and hands back its status and output.
 * StartAsAFreshProcess clears what an earlier run left, and RunCapturingStreams swaps the standard
 * streams for memory around the call.
 */
#include "tool_run.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "cli/run.h"
#include "fuzz_input.h"

namespace fuzzing {

D88Reader& Fresh(D88Reader& reader) {
    reader.~D88Reader();
    return *new (&reader) D88Reader();
}

void StartAsAFreshProcess() { ResetRun(); }

Run RunCapturingStreams(std::vector<const char*> argv) {
    std::FILE* const realOut = stdout;
    std::FILE* const realErr = stderr;
    char* outBytes = nullptr;
    char* errBytes = nullptr;
    std::size_t outSize = 0;
    std::size_t errSize = 0;
    stdout = open_memstream(&outBytes, &outSize);
    stderr = open_memstream(&errBytes, &errSize);
    Check(stdout != nullptr && stderr != nullptr, "the streams can be captured");
    const int argc = static_cast<int>(argv.size());
    // Ends the array with null as main's argv does; argc was taken first, so it leaves this out.
    argv.push_back(nullptr);
    const int status = RunD88Cut(argc, argv.data());
    // Closing comes before the buffers are read, because it brings their pointers and sizes up to
    // date.
    Check(std::fclose(stdout) == 0 && std::fclose(stderr) == 0, "the captured streams are complete");
    stdout = realOut;
    stderr = realErr;
    Run run{status, std::string(outBytes, outSize), std::string(errBytes, errSize)};
    // Memory from open_memstream belongs to the caller, even after the close.
    std::free(outBytes);
    std::free(errBytes);
    return run;
}

}  // namespace fuzzing
