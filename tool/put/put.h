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

// Returns the exit status: 1, with every fault said, when nothing could be
// written or the copy failed.
int PutImageFile(const Request& request, const Workspace& workspace);

#endif
