// Whether the bytes of a put can be written where they land in the image
// file: every sector of a changed area present and whole, and no byte of it
// shared with anything else that a cut reads.
#ifndef D88CUT_TOOL_PUT_SAFETY_H
#define D88CUT_TOOL_PUT_SAFETY_H

#include "disk/master_model.h"
#include "put/put_plan.h"

// Reports and counts, in area order, each changed area that lacks a sector,
// and each sector of a changed area whose bytes would land on the label
// sector, a sector record header, another sector a cut reads, an image's
// header, another image, or outside its own image (`plan.images`,
// `plan.master`).
void CheckWhereBytesLand(MasterModel& model, PutPlan& plan);

#endif
