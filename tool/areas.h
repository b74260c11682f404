// Reading the master disk's areas into the tool's buffers, the same way for
// every mode, and finding which sectors of an area are missing or short.
#ifndef D88CUT_TOOL_AREAS_H
#define D88CUT_TOOL_AREAS_H

#include <cstdint>

#include "master_layout.h"

// The buffer that `area` is read to the start of.
std::uint8_t* BufferOf(const MasterArea& area);

// Reads the first `length` bytes of `area`'s run of sectors to the start of
// `buffer` and returns the bytes delivered. The span is cleared first, so
// that whatever a short read leaves out is zero rather than the bytes of an
// earlier read.
int LoadArea(const MasterArea& area, std::uint8_t* buffer, int length);

// A sector of an area that holds fewer bytes than the area needs of it.
struct SectorLack {
    int c;
    int h;
    int r;
    int held;    // bytes the sector gives; 0 when it is missing
    int needed;  // bytes the area needs of it
};

// Every sector of `area`, each read on its own; the cut stops at the first
// one that fails, the survey goes on. At most one entry per 128 bytes of a
// buffer.
struct AreaSurvey {
    static constexpr int MAX_LACKS = 65536 / 128;
    int lackCount;
    SectorLack lacks[MAX_LACKS];
};
void SurveyArea(const MasterArea& area, AreaSurvey& survey);

#endif
