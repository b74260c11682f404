// Opening the image file and telling each image's disk by its label: the
// steps that every mode takes the same way.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

#include "labels.h"

// Opens the image file through the tool's reader; false, after the
// open-failure line, when it cannot be opened or not read at all.
bool OpenImage(const char* path);

struct Recognition {
    bool selected;           // false when the image's header can no longer be read
    const DiskLabel* label;  // null for a disk that is none of the title's
    int labelBytes;          // what the label sector delivered; 0 when it is missing
};

// Selects image `index` and reads its label sector into the primary buffer.
Recognition RecognizeImage(int index);

#endif
