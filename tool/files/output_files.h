// Where the cut files go: the current folder, or the folder of -d, made
// with its missing parents just before the first file is written into it.
#ifndef D88CUT_TOOL_OUTPUT_FILES_H
#define D88CUT_TOOL_OUTPUT_FILES_H

#include <cstddef>

#include "platform/platform.h"

class OutputFolder {
public:
    // Null for the current folder. Nothing is made yet.
    explicit OutputFolder(const char* directory) : directory_(directory) {}

    // Makes the folder once; false, after saying why on the standard error
    // stream, when it cannot be made or used.
    bool Prepare();

    // For reading the files back: the folder must exist and is never made;
    // false, after saying why, when it does not or is not a folder.
    bool UseExisting();

    // The path that the file `name` is written to: DIR/NAME, or NAME. Good
    // after Prepare or UseExisting succeeded, until the next call.
    const char* PathOf(const char* name);

private:
    // Room for the longest folder path (MAX_PATH_LENGTH) and a file name
    // after it.
    static constexpr std::size_t MAX_NAME_LENGTH = 16;

    int MakeDirectories(std::size_t length);
    int MakeOutputDirectory(std::size_t length);
    void UsePrefix(std::size_t length);

    const char* directory_;
    bool prepared_ = false;
    std::size_t directoryLength_ = 0;  // of the folder part of `path_`, its separator included
    char path_[MAX_PATH_LENGTH + 1 + MAX_NAME_LENGTH + 1];
};

#endif
