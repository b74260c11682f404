// Reading the edited files back and working out what each area becomes.
#ifndef D88CUT_TOOL_PUT_EDITS_H
#define D88CUT_TOOL_PUT_EDITS_H

#include "put_plan.h"

// Reads DRIVER, EFFECT and the items from the folder of the files, in cut
// order, and plans every area: its new bytes and how they are laid out.
// Every fault (a file that cannot be read, a wrong size, items over their
// area's room) is reported and counted in `plan.faults`.
void PlanEdits(PutPlan& plan);

#endif
