// Cutting the master disk's areas and item series into files in the current
// directory.
#ifndef D88CUT_TOOL_EXTRACTION_H
#define D88CUT_TOOL_EXTRACTION_H

#include <cstdint>

#include "master_layout.h"

enum class AreaResult { Written, NotRead, WriteFailed };

// Reads offset + length bytes of the run of sectors from `start` into the
// primary buffer and writes `length` of them, from `offset` on, to the file
// `name`. Nothing is read or written when the read delivers nothing, or
// when offset + length does not fit the primary buffer (AREA_BUFFER_SIZE):
// NotRead then.
AreaResult ExtractArea(const char* name, const SectorAddress& start, int offset, int length);
// The whole of a WholeFile area, to the file of its name.
AreaResult ExtractArea(const MasterArea& area);

// Creates or replaces the file `name` with `length` bytes of `data`; false,
// after saying why on the standard error stream, when that fails.
bool WriteItem(const char* name, const std::uint8_t* data, int length);

enum class MasterResult { Extracted, OutputFailed, AreaUnreadable };

// The whole extraction of one master disk: the WholeFile areas (DRIVER,
// EFFECT), then the items of the series, a pair at a time: MA001, MB001,
// ... MA030, MB030. AreaUnreadable means that a series' area delivered
// nothing, and the run is to end at once.
MasterResult ExtractMasterDisk();

#endif
