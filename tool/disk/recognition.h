// Telling each image's disk by its label: the step that every mode takes
// the same way.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

#include <cstdint>

#include "d88reader.h"
#include "disk/labels.h"

struct Recognition {
    bool selected;           // false when the image's header can no longer be read
    const DiskLabel* label;  // null for a disk that is none of the title's
    int labelBytes;          // what the label sector delivered; 0 when it is missing
};

// Selects image `index` and reads its label sector into `buffer` (room for
// LABEL_LENGTH bytes).
Recognition RecognizeImage(D88Reader& reader, int index, std::uint8_t* buffer);

#endif
