// The state of the tool's run that lives for the whole process: the
// image readers and the block an image read only in order is copied
// through, the area buffers of the cut and the list with the holes of a
// salvage's reads, and the put's areas, edits, plan and copy, all
// zero-filled at start. Only the run holds it, and hands it to the walks; a
// harness that runs the tool in its own process starts each run afresh
// through ResetRun.
#ifndef D88CUT_TOOL_RUN_STORAGE_H
#define D88CUT_TOOL_RUN_STORAGE_H

#include <cstdint>

#include "disk/workspace.h"
#include "files/image_input.h"
#include "put/put_plan.h"

constexpr int TITLE_AREA_COUNT = TITLE_LAYOUT.areaCount;

constexpr int SeriesIn(const MasterLayout& layout) {
    int count = 0;
    for (int k = 0; k < layout.areaCount; ++k) {
        count += layout.areas[k].use == AreaUse::ItemSeries ? 1 : 0;
    }
    return count;
}
// The cut and the list hold every series at once, each in a buffer of its
// own; the first also holds the label sector and the whole-file areas.
constexpr int TITLE_SHARED_BUFFERS = SeriesIn(TITLE_LAYOUT) > 0 ? SeriesIn(TITLE_LAYOUT) : 1;

struct RunStorage {
    D88Reader reader;
    // The other dumps of a salvage or a merge, made only where a run reads
    // them.
    DumpReaders otherDumps;
    // The cut's and the list's buffers: the label sector, the whole-file
    // areas and MA, each read to its start, in the first; MB in the second.
    std::uint8_t shared[TITLE_SHARED_BUFFERS][AREA_BUFFER_SIZE];
    // What a salvage's reads into each of them lack.
    AreaHoles holes[TITLE_SHARED_BUFFERS];
    std::uint8_t putAreas[TITLE_AREA_COUNT][AREA_BUFFER_SIZE];
    std::uint8_t putStaging[TITLE_AREA_COUNT][AREA_BUFFER_SIZE];
    std::uint8_t putScratch[AREA_BUFFER_SIZE];
    PutPlan putPlan;
    CopyRoom putCopy;
    StreamCopyRoom inputCopy;
};

#endif
