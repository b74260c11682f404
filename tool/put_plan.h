// What a put (-p) means to do to the master disk it puts files back into:
// for each area, its bytes as a cut reads them and then as they are to be,
// where each of its sectors' data lies in the image file, and which of its
// files changed.
#ifndef D88CUT_TOOL_PUT_PLAN_H
#define D88CUT_TOOL_PUT_PLAN_H

#include <cstdint>

#include "master_layout.h"
#include "reader_and_buffers.h"

constexpr int AREA_COUNT = static_cast<int>(sizeof MASTER_AREAS / sizeof MASTER_AREAS[0]);
// An area of at most 65,536 bytes has at most this many sectors of 1,024.
constexpr int MAX_AREA_SECTORS = AREA_BUFFER_SIZE / 1024;

// A sector of an area's run: its ID, where its data lies, the bytes of it
// that a cut reads, and whether the file holds them all.
struct SectorSpan {
    int track, c, h, r;
    std::int64_t data;
    int length;
    bool whole;
};

enum class AreaChange { None,
                        Whole,
                        InPlace,
                        Rebuilt };

struct AreaPlan {
    const MasterArea* area;
    std::uint8_t* bytes;  // the area, AREA_BUFFER_SIZE bytes: as read, then as it is to be
    int delivered;        // what the cut's read of it delivers
    int sectorCount;      // the sectors the cut reads, up to the first that fails
    SectorSpan sectors[MAX_AREA_SECTORS];
    AreaChange change;
    int itemBytes;  // of a rebuilt series: the bytes of its items
    bool itemChanged[ITEMS_PER_SERIES];
};

struct PutPlan {
    AreaPlan areas[AREA_COUNT];
    int faults;
};

// The plan of the area at index `index` of MASTER_AREAS.
inline const MasterArea& AreaAt(int index) { return *MASTER_AREAS[index]; }

#endif
