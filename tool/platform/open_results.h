// What OpenOutputFile and OpenInputFile give back, built the same way on
// every system, for the files of this folder.
#ifndef D88CUT_TOOL_OPEN_RESULTS_H
#define D88CUT_TOOL_OPEN_RESULTS_H

#include <cerrno>
#include <cstdint>

#include "platform/file_identity.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

inline OutputFile OutputOpened(int descriptor) { return OutputFile{OutputOpen::Opened, descriptor, 0}; }
inline OutputFile OutputRefused(OutputOpen why) { return OutputFile{why, -1, 0}; }
inline OutputFile OutputFailed(int error) { return OutputFile{OutputOpen::Failed, -1, error != 0 ? error : EIO}; }

// Whether the file of that device and number is the image being cut, whose
// identity is asked the first time.
inline bool IsImage(std::uint64_t device, std::uint64_t file, ImageBeingCut& image) {
    if (!image.asked) {
        image.asked = true;
        image.known = image.stream != nullptr && IdentityOf(image.stream, image.identity);
    }
    return image.known && image.identity.device == device && image.identity.file == file;
}

inline InputFile InputFailed(int error) {
    if (error == ENOENT) {
        return InputFile{InputOpen::Missing, -1, 0, 0};
    }
    return InputFile{InputOpen::Failed, -1, error != 0 ? error : EIO, 0};
}
inline InputFile InputRefused(InputOpen why) { return InputFile{why, -1, 0, 0}; }

#endif
