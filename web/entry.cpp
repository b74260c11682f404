// The page's way into the tool: one run of d88cut with an argument vector,
// exactly as the command line would give it, on the module's memory file
// system. Each stream is flushed before the page reads what was written.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>

#include "cli/run.h"

extern "C" EMSCRIPTEN_KEEPALIVE int d88cut_run(int argc, const char* const* argv) {
    // The module's own umask masks everything, which would leave a put's
    // new image unreadable to the page; a system's usual one is wanted.
    umask(022);
    const int status = RunD88Cut(argc, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
