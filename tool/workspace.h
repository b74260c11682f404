// What the run hands to each walk over the image file: the reader, the
// master disk's layout, and where the areas are held. The walks reach no
// state but this.
#ifndef D88CUT_TOOL_WORKSPACE_H
#define D88CUT_TOOL_WORKSPACE_H

#include "d88reader.h"
#include "master_layout.h"
#include "master_model.h"
#include "put_plan.h"

struct Workspace {
    D88Reader& reader;
    const MasterLayout& layout;
    // The cut's and the list's buffers; the label sector is read into the
    // first.
    AreaStorage areas;
    PutStorage put;
};

#endif
