// What the run hands to each walk over the image file: the reader, the
// master disk's layout, where the areas are held, and where the file is
// copied when it can only be read in order. The walks reach no state but
// this and what they make themselves (an output folder, a list's face),
// apart from the standard streams' and the shown paths' own (text/).
#ifndef D88CUT_TOOL_WORKSPACE_H
#define D88CUT_TOOL_WORKSPACE_H

#include <cstdint>

#include "d88reader.h"
#include "disk/dump_set.h"
#include "disk/master_layout.h"
#include "disk/master_model.h"

struct PutPlan;
struct CopyRoom;
struct StreamCopyRoom;

// Where a put keeps the areas and their edits: for each area of the
// layout, AREA_BUFFER_SIZE bytes of each; one more such buffer for a file
// that does not fit its staging and for a series rebuilt; the plan; and
// where the new file's copy works.
struct PutStorage {
    std::uint8_t* const* areaBytes;
    std::uint8_t* const* staging;
    std::uint8_t* scratch;
    PutPlan* plan;
    CopyRoom* copy;
};

struct Workspace {
    D88Reader& reader;
    const MasterLayout& layout;
    // The cut's and the list's buffers; the label sector is read into the
    // first.
    AreaStorage areas;
    PutStorage put;
    StreamCopyRoom* input;
    // Readers for the dumps read with the first; null where a walk reads
    // one dump only.
    DumpReaders* otherDumps = nullptr;
};

#endif
