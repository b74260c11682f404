// The put (-p): the files that a cut of the image would make, as they now
// are in the folder, put back into a new copy of the image. The image file
// is only read.
#ifndef D88CUT_TOOL_PUT_H
#define D88CUT_TOOL_PUT_H

#include <cstddef>

#include "disk/master_model.h"
#include "put/put_edits.h"
#include "put/put_plan.h"
#include "put/put_storage.h"
#include "walk/request.h"
#include "walk/workspace.h"

// The put's plan for the master disk of `model`, read into `storage`, with
// the edited files of `files`: every fault reported and counted, and the
// patches of the new file when there is none. The images of `plan` and its
// faults so far are as the caller found them.
void PlanPut(MasterModel& model, EditedFiles& files, const PutStorage& storage, PutPlan& plan);

// The faults of what stands at `target`, the new image file's name, told
// before anything is written: only nothing, or a regular file that may be
// written and replaced, is replaced; never `image`, by whatever path. Fills
// `found`, whose folder stays open for the copy, with the path of the file
// that a link there finally names in `room` (`roomSize` bytes). 1 after
// saying why the target is refused, else 0.
int CheckNewImageTarget(const char* target, const char* image, TargetFile& found, char* room, std::size_t roomSize);

// Returns the exit status: 1, with every fault said, when nothing could be
// written or the copy failed. The put works in rooms of its own.
int PutImageFile(const Request& request, const Workspace& workspace);

#endif
