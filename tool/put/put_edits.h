// Reading the edited files back and working out what each area becomes.
#ifndef D88CUT_TOOL_PUT_EDITS_H
#define D88CUT_TOOL_PUT_EDITS_H

#include <cstdint>

#include "disk/master_model.h"
#include "files/edited_files.h"
#include "put/put_plan.h"

// Reads the files of every whole-file area and item, in cut order, over
// the model's walk of the areas the plan read, noting each that differs in
// `plan.changed`, and plans every area: its new bytes and how they are
// laid out. Every fault (a
// file that cannot be read, a wrong size, items over their area's room) is
// reported and counted in `plan.faults`. `scratch` holds AREA_BUFFER_SIZE
// bytes.
void PlanEdits(MasterModel& model, EditedFiles& files, PutPlan& plan, std::uint8_t* scratch);

#endif
