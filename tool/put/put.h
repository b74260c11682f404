// The put (-p): the files that a cut of the image would make, as they now
// are in the folder, put back into a new copy of the image. The image file
// is only read.
#ifndef D88CUT_TOOL_PUT_H
#define D88CUT_TOOL_PUT_H

#include "disk/master_model.h"
#include "disk/workspace.h"
#include "put/put_edits.h"
#include "put/put_plan.h"
#include "walk/request.h"

// The put's plan for the master disk of `model`, read into the put's
// storage, with the edited files of `files`: every fault reported and
// counted, and the patches of the new file when there is none. The images
// of `plan` and its faults so far are as the caller found them.
void PlanPut(MasterModel& model, EditedFiles& files, const PutStorage& storage, PutPlan& plan);

// The image (from 0) that a new file is made of, among the `count` images
// of which `isMaster` marks the master disks: -i's, or the one master disk;
// -1 after saying why none.
int ChooseMasterDisk(const Request& request, const bool* isMaster, int count);

// The faults of what stands at `target`, the new image file's name, told
// before anything is written: only nothing, or a regular file that may be
// written and replaced, is replaced; never `image`, by whatever path. Fills
// the plan's target, whose folder stays open for the copy. 1 after saying
// why the target is refused, else 0.
int CheckNewImageTarget(const char* target, const char* image, PutPlan& plan);

// Returns the exit status: 1, with every fault said, when nothing could be
// written or the copy failed.
int PutImageFile(const Request& request, const Workspace& workspace);

#endif
