// Where the put keeps what it reads and decides: the put's own, handed to
// no other command.
#ifndef D88CUT_TOOL_PUT_STORAGE_H
#define D88CUT_TOOL_PUT_STORAGE_H

#include <cstdint>

#include "disk/master_layout.h"
#include "put/image_copy.h"
#include "put/put_plan.h"
#include "walk/workspace.h"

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

// The rooms of PutStorage for any layout that fits (at most MAX_AREAS
// areas), static as a process's: zero at start.
struct PutRooms {
    std::uint8_t areas[MAX_AREAS][AREA_BUFFER_SIZE];
    std::uint8_t staging[MAX_AREAS][AREA_BUFFER_SIZE];
    std::uint8_t scratch[AREA_BUFFER_SIZE];
    PutPlan plan;
    CopyRoom copy;
    AreaBufferList<MAX_AREAS> areaBuffers;
    AreaBufferList<MAX_AREAS> stagingBuffers;

    PutStorage Storage() {
        return PutStorage{areaBuffers.Over(areas), stagingBuffers.Over(staging), scratch, &plan, &copy};
    }
};

#endif
