// Running the tool's logic in the fuzz targets as a fresh process would:
// a reader just constructed, zeroed buffers, and both streams captured.
#ifndef D88CUT_FUZZ_TOOL_RUN_H
#define D88CUT_FUZZ_TOOL_RUN_H

#include <string>
#include <vector>

#include "d88reader.h"

namespace fuzzing {

// Destroys and constructs `reader` in place.
D88Reader& Fresh(D88Reader& reader);

// The tool's reader made anew and its buffers zeroed, through the run.
void StartAsAFreshProcess();

// What a run of the tool gave: its status and both streams' bytes.
struct Run {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool with `argv` (its program name first), its streams written
// to memory. The C library's stream objects are swapped rather than the
// descriptors, so that a sanitizer's report, written to descriptor 2, still
// shows. The run closes the image file before it returns, as a process's
// end would.
Run RunCapturingStreams(std::vector<const char*> argv);

}  // namespace fuzzing

#endif
