// Where a salvage read of an area found no bytes: the span of each sector
// that is missing, and the part of each short one past the bytes it holds.
// The zeros standing there in the area's buffer are told from the disk's
// own bytes only through these.
#ifndef D88CUT_TOOL_AREA_HOLES_H
#define D88CUT_TOOL_AREA_HOLES_H

#include "disk/byte_range.h"
#include "disk/master_layout.h"

// The most sectors an area has: one for every 128 bytes of a buffer.
constexpr int MAX_AREA_SECTORS = AREA_BUFFER_SIZE / SectorSizeOf(0);

// The holes of one area, counted from its start, in order and apart: at
// most one for each sector.
struct AreaHoles {
    int count;
    ByteRange spans[MAX_AREA_SECTORS];

    void Clear() { count = 0; }
    // A hole past those held; one that meets the last joins it.
    void Add(int start, int length);
    // The bytes of [start, start + length) that lie in a hole.
    int MissingIn(int start, int length) const;
};

#endif
