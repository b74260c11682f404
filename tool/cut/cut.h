// The cut: every image of the file recognised, and the files of each
// master disk written.
#ifndef D88CUT_TOOL_CUT_H
#define D88CUT_TOOL_CUT_H

#include "cli/options.h"
#include "disk/workspace.h"

// Returns the exit status.
int CutImageFile(const Options& options, const Workspace& workspace);

#endif
