// The new files that the cut writes, each opened at its name in the folder
// of -d without following or writing into what stood there.
#ifndef D88CUT_TOOL_OUTPUT_FILE_H
#define D88CUT_TOOL_OUTPUT_FILE_H

#include <cstdint>
#include <cstdio>

#include "platform/file_identity.h"
#include "platform/folders.h"

// The image file being cut, whose identity is asked once, when a name
// that the cut writes turns out to be taken.
struct ImageBeingCut {
    std::FILE* stream;
    bool asked;
    bool known;
    FileIdentity identity;
    // Set once a name that the cut writes was found taken (a cut over an
    // earlier one): each name is then looked at first, which saves a
    // failed creation per file.
    bool namesTaken = false;
    // The user the process acts as, once a taken name asked it (-1 before).
    long long user = -1;
};

enum class OutputOpen {
    Opened,      // `descriptor` is open for writing
    NotAFile,    // a FIFO, socket, device or folder stands there
    IsTheImage,  // the name is the image, or a link to it
    Failed,      // the errno value is in `error`
};
struct OutputFile {
    OutputOpen result;
    int descriptor;
    int error;
};
// Opens a new file at the name `at`, to hold `length` bytes, in binary,
// or refuses what stands there, as files/output_files.h tells: nothing
// that stands there is followed, waited for or written into.
OutputFile OpenOutputFile(const NameInFolder& at, std::int64_t length, ImageBeingCut& image);

#endif
