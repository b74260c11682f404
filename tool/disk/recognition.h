// Opening the image file and telling each image's disk by its label: the
// steps that every mode takes the same way.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

#include <cstdint>

#include "d88reader.h"
#include "labels.h"
#include "options.h"

// Opens the image file through `reader` and checks that -i names an image
// it holds: the count of its images, or -1 after the line that says why not
// (the open-failure line when it cannot be opened or not read at all).
int OpenWantedImages(D88Reader& reader, const Options& options);

// Whether image `index` (from 0) is one that the options ask for.
bool ImageIsWanted(const Options& options, int index);

struct Recognition {
    bool selected;           // false when the image's header can no longer be read
    const DiskLabel* label;  // null for a disk that is none of the title's
    int labelBytes;          // what the label sector delivered; 0 when it is missing
};

// Selects image `index` and reads its label sector into `buffer` (room for
// LABEL_LENGTH bytes).
Recognition RecognizeImage(D88Reader& reader, int index, std::uint8_t* buffer);

#endif
