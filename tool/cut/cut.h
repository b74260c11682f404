// The cut: every image of the file recognised, and the files of each
// master disk written.
#ifndef D88CUT_TOOL_CUT_H
#define D88CUT_TOOL_CUT_H

#include "walk/request.h"
#include "walk/workspace.h"

// Returns the exit status.
int CutImageFile(const Request& request, const Workspace& workspace);

#endif
