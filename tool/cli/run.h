// The tool's entry logic, apart from main so that it can be tested and
// driven without a process of its own.
#ifndef D88CUT_TOOL_RUN_H
#define D88CUT_TOOL_RUN_H

#include "cli/commands.h"
#include "walk/exit_status.h"
#include "walk/request.h"
#include "walk/workspace.h"

// Checks the command line and runs the command it asks for (the cut, the
// list, the put, the merge, the help or the version) on the title's layout,
// with the process's reader and buffers; then checks that nothing written
// to the standard output was lost. The image files are closed again.
// Returns the exit status.
int RunD88Cut(int argc, const char* const* argv);

// The same, with the commands of `commands` in place of the tool's own.
int RunD88Cut(int argc, const char* const* argv, const CommandTable& commands);

// The same as RunD88Cut, over the reader, layout and storage of `workspace`.
int RunD88Cut(int argc, const char* const* argv, const Workspace& workspace);

// For a harness that runs the tool many times in one process: the next run
// finds the process's reader and the cut's and the list's buffers as a
// fresh process would, a reader just made and the buffers zeroed.
void ResetRun();

#endif
