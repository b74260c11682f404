// The edited files that a put reads back from their folder.
#ifndef D88CUT_TOOL_INPUT_FILE_H
#define D88CUT_TOOL_INPUT_FILE_H

#include <cstdint>

#include "platform/folders.h"

enum class InputOpen {
    Opened,       // `descriptor` is open for reading, `size` what the system says
    Missing,      // nothing of that name
    NotAFile,     // a FIFO, socket, device or folder
    ForeignLink,  // a link that another user may have planted (POSIX)
    Failed,       // the errno value is in `error`
};
struct InputFile {
    InputOpen result;
    int descriptor;
    int error;
    std::int64_t size;
};
// Opens the file at `at` for binary reading without waiting on what stands
// there: only a regular file is opened, and a link is followed only where
// the rule of FOREIGN_LINK allows.
InputFile OpenInputFile(const NameInFolder& at);

#endif
