// The cut: every image of the file recognised, and the files of each
// master disk written.
#ifndef D88CUT_TOOL_CUT_H
#define D88CUT_TOOL_CUT_H

#include "disk/labels.h"
#include "text/catalogue.h"
#include "walk/request.h"
#include "walk/workspace.h"

// Returns the exit status.
int CutImageFile(const Request& request, const Workspace& workspace);

// The line that says which of the title's disks an image is.
PlainLine RecognisedLine(DiskKind kind);

#endif
