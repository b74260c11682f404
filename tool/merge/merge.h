// The merge (--merge): one D88 image of the master disk made of several
// dumps of it, each sector its first whole copy among them.
#ifndef D88CUT_TOOL_MERGE_H
#define D88CUT_TOOL_MERGE_H

#include "walk/request.h"
#include "walk/workspace.h"

// Returns the exit status: 1, after saying why, when the dumps are not of
// one disk, the new file is refused or its writing failed.
int MergeDumps(const Request& request, const Workspace& workspace);

#endif
