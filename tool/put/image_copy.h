// Writing the new image file: a copy of the image, byte for byte, but for
// the sector data that changes, written beside the target and then put in
// its place, so that an existing file of that name is replaced whole or
// not at all.
#ifndef D88CUT_TOOL_IMAGE_COPY_H
#define D88CUT_TOOL_IMAGE_COPY_H

#include <cstdint>

// `length` bytes at `bytes` to stand at file position `position`.
struct Patch {
    std::int64_t position;
    int length;
    const std::uint8_t* bytes;
};

// Copies `image` to `file` (the file that `target` names, or where a link
// there leads) with the patches applied, through a file of a unique name
// beside it that is flushed to the device and renamed over `file`; on any
// failure, says why of `target`, removes that file and leaves `file` as it
// was, and returns false.
bool WritePatchedCopy(const char* image, const char* target, const char* file, const Patch* patches,
                      int patchCount);

#endif
