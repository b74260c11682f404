// Reading the edited files back and working out what each area becomes.
#ifndef D88CUT_TOOL_PUT_EDITS_H
#define D88CUT_TOOL_PUT_EDITS_H

#include <cstdint>

#include "disk/master_model.h"
#include "put/put_plan.h"

// What a read of an edited file found.
struct FileRead {
    bool present;     // false when there is no such file
    int error;        // errno of a failed read, or 0
    const char* why;  // or why it is not read at all, or null
    long long size;   // its whole size
};

// Where the put finds the edited files: the folder of -d, or for a harness,
// files held in memory.
class EditedFiles {
public:
    // The path that names file `name` in the put's lines.
    virtual const char* PathOf(const char* name) = 0;
    // Reads the file at `path`: its size, and its first bytes, at most
    // AREA_BUFFER_SIZE of them, into `bytes`.
    virtual FileRead Read(const char* path, std::uint8_t* bytes) = 0;

protected:
    ~EditedFiles() = default;
};

// Reads the files of every whole-file area and item, in cut order, and
// plans every area: its new bytes and how they are laid out. Every fault (a
// file that cannot be read, a wrong size, items over their area's room) is
// reported and counted in `plan.faults`. `scratch` holds AREA_BUFFER_SIZE
// bytes.
void PlanEdits(MasterModel& model, EditedFiles& files, PutPlan& plan, std::uint8_t* scratch);

#endif
