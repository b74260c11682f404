// The edited files of a put, wherever they are held: the interface that
// the put reads them through.
#ifndef D88CUT_TOOL_EDITED_FILES_H
#define D88CUT_TOOL_EDITED_FILES_H

#include <cstdint>

// What a read of an edited file found.
struct FileRead {
    bool present;     // false when there is no such file
    int error;        // errno of a failed read, or 0
    const char* why;  // or why it is not read at all, or null
    long long size;   // its whole size
};

// Where the put finds the edited files: the folder of -d, or for a harness,
// files held in memory.
class EditedFiles {
public:
    // The path that names file `name` in the put's lines.
    virtual const char* PathOf(const char* name) = 0;
    // Reads the file `name`: its size, and its first bytes, at most
    // AREA_BUFFER_SIZE of them, into `bytes`.
    virtual FileRead Read(const char* name, std::uint8_t* bytes) = 0;

protected:
    ~EditedFiles() = default;
};

#endif
