// Opening the image file and telling each image's disk by its label: the
// steps that every mode takes the same way.
#ifndef D88CUT_TOOL_RECOGNITION_H
#define D88CUT_TOOL_RECOGNITION_H

#include <cstdint>

#include "cli/options.h"
#include "d88reader.h"
#include "disk/labels.h"

// What the file holds past the reader's scan of it, as the list and the
// cut tell it.
enum class FileBeyond { Nothing,
                        MoreThanMaxImages,  // another image after the 64th
                        ImagePastLimit };   // an image header past MAX_POSITION

struct OpenedImages {
    int count;          // -1 after the lines that say why there is none
    std::int64_t size;  // the file's bytes, or -1 where that cannot be told
    FileBeyond beyond;
};

// Opens the image file through `reader` and checks that -i names an image
// it holds: the count of its images, or -1 after the lines that say why
// not (the open-failure lines when it cannot be opened or not read at all).
OpenedImages OpenWantedImages(D88Reader& reader, const Options& options);

// When the file holds no image: says so and returns true.
bool SayIfNoImage(const OpenedImages& opened, const Options& options);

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
