// Where the bytes of a put land in the image file, and whether they can be
// written there safely: every sector of a changed area present and whole,
// and no byte of it shared with anything else that a cut reads.
#ifndef D88CUT_TOOL_PUT_SAFETY_H
#define D88CUT_TOOL_PUT_SAFETY_H

#include <cstdint>

#include "put_plan.h"

// The file's images: where each begins and how long its size says it is.
struct ImageRange {
    std::int64_t offset;
    std::int64_t size;
};

// Finds the sectors of every area of the selected master disk (`master`,
// from 0, of `images`), as the cut reads them, into `plan`.
void LocateSectors(PutPlan& plan);

// Reports and counts, in area order, each changed area that lacks a sector,
// and each sector of a changed area whose bytes would land on the label
// sector, a sector record header, another sector a cut reads, an image's
// header, another image, or outside its own image.
void CheckWhereBytesLand(PutPlan& plan, const ImageRange* images, int imageCount, int master);

#endif
