// The listing (-l): what the image file holds and what a cut of it would
// give, read the way a cut reads it, with no file written.
#ifndef D88CUT_TOOL_LIST_H
#define D88CUT_TOOL_LIST_H

#include "walk/request.h"
#include "walk/workspace.h"

// Returns the exit status: 1 where a cut would fail for a reason other than
// a write (the file cannot be opened, an item series' area delivers nothing,
// no image of the number asked for).
int ListImageFile(const Request& request, const Workspace& workspace);

#endif
