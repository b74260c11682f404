// The tool's one image reader and its two area buffers, alive for the whole
// process. The buffers start zero-filled.
#ifndef D88CUT_TOOL_READER_AND_BUFFERS_H
#define D88CUT_TOOL_READER_AND_BUFFERS_H

#include <cstdint>

#include "d88reader.h"

constexpr int AREA_BUFFER_SIZE = 65536;

extern D88Reader imageReader;
// The label sector, DRIVER, EFFECT and the MA area, each read to its start.
extern std::uint8_t primaryBuffer[AREA_BUFFER_SIZE];
// The MB area.
extern std::uint8_t secondaryBuffer[AREA_BUFFER_SIZE];

#endif
