// Cutting the master disk's areas and item series into files in the current
// directory.
#ifndef D88CUT_TOOL_EXTRACTION_H
#define D88CUT_TOOL_EXTRACTION_H

#include <cstdint>

#include "master_layout.h"

enum class AreaResult { Written,
                        NotRead,
                        WriteFailed,
                        DirectoryUnusable };

// Reads offset + length bytes of `area`'s run of sectors into the primary
// buffer and writes `length` of them, from `offset` on, to the file of the
// area's name. Nothing is read or written when the read delivers nothing,
// or when offset + length does not fit the primary buffer
// (AREA_BUFFER_SIZE): NotRead then.
AreaResult ExtractArea(const MasterArea& area, int offset, int length);
// The whole of a WholeFile area.
AreaResult ExtractArea(const MasterArea& area);

enum class WriteResult { Written,
                         Failed,
                         DirectoryUnusable };

// Creates or replaces the output file `name` with `length` bytes of `data`;
// Failed, after saying why on the standard error stream, when that fails.
// A file whose write or close failed is removed again.
// DirectoryUnusable when the output folder of -d cannot be made: nothing is
// written then, and the run is to end.
WriteResult WriteItem(const char* name, const std::uint8_t* data, int length);

enum class MasterResult { Extracted,
                          OutputFailed,
                          AreaUnreadable,
                          DirectoryUnusable };

// The whole extraction of one master disk: the WholeFile areas (DRIVER,
// EFFECT), then the items of the series, a pair at a time: MA001, MB001,
// ... MA030, MB030. AreaUnreadable means that a series' area delivered
// nothing, and DirectoryUnusable that the output folder cannot be made: the
// run is to end at once.
MasterResult ExtractMasterDisk();

#endif
