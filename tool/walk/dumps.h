// The other dumps of one disk that a salvage or a merge reads with the
// image file: opened beside it, the same image selected in each, and
// refused where they are not dumps of the same disk.
#ifndef D88CUT_TOOL_WALK_DUMPS_H
#define D88CUT_TOOL_WALK_DUMPS_H

#include <cstdint>

#include "disk/dump_set.h"
#include "walk/request.h"
#include "walk/workspace.h"

// The set of the request's dumps over the workspace's readers, the walk's
// own first; each after the first opened. False after the lines that say
// why one cannot be opened or holds no image of -i's number.
bool OpenOtherDumps(const Request& request, const Workspace& workspace, DumpSet& dumps);

// Selects image `index` (from 0) in every dump after the first, whose image
// `index` is selected with its label sector's `labelBytes` bytes in
// `label`; false, after the line that names it, where one is no dump of
// the same disk: its image is missing, its label differs, or more than half
// of the sectors both hold whole differ. Reads labels into `room`
// (LABEL_LENGTH bytes).
bool SelectSameDisk(DumpSet& dumps, const MasterLayout& layout, int index, const std::uint8_t* label, int labelBytes,
                    std::uint8_t* room);
// The same, saying nothing: the first dump that is no dump of the same
// disk, from 1, or 0 where each is; and the line that names dump `d`,
// for a caller that says it later (false).
int FirstDumpOfAnotherDisk(DumpSet& dumps, const MasterLayout& layout, int index, const std::uint8_t* label,
                           int labelBytes, std::uint8_t* room);
bool RefuseDump(const DumpSet& dumps, int d);

#endif
