// The put (-p): the files that a cut of the image would make, as they now
// are in the folder, put back into a new copy of the image. The image file
// is only read.
#ifndef D88CUT_TOOL_PUT_H
#define D88CUT_TOOL_PUT_H

#include "options.h"
#include "workspace.h"

// Returns the exit status: 1, with every fault said, when nothing could be
// written or the copy failed.
int PutImageFile(const Options& options, const Workspace& workspace);

#endif
