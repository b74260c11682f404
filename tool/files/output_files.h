// The folder of a master disk's files, the current one or that of -d: where
// the cut writes them and the put reads them back. For the cut it is made
// with its missing parents just before the first file is written into it
// (Prepare); for the put it must exist (UseExisting). Either way it is
// opened once, so that every file is then made or read in the folder that
// was looked at, whatever happens to the names on its path meanwhile.
//
// What stands at a file's name is looked at without following it or
// waiting on it, and is replaced as a name, never written into:
//   - nothing: the file is made there;
//   - a regular file: its name goes and a new file takes it, so that
//     another name of the old file (a hard link, a backup made with
//     cp -al) keeps its bytes; a file this process could not open for
//     writing stays as it is (EACCES);
//   - a symbolic link: the link goes, what it names left alone;
//   - a FIFO, socket, device or folder: refused, left as it is;
//   - the image being cut, by that name, a link or a hard link: refused,
//     its name left, its bytes never touched.
// OpenOutputFile does this on each system.
#ifndef D88CUT_TOOL_OUTPUT_FILES_H
#define D88CUT_TOOL_OUTPUT_FILES_H

#include <cstddef>

#include "platform/folders.h"
#include "platform/paths.h"

class DiskFolder {
public:
    // Null for the current folder. Nothing is made or opened yet.
    explicit DiskFolder(const char* directory) : directory_(directory) {}
    ~DiskFolder();
    DiskFolder(const DiskFolder&) = delete;
    DiskFolder& operator=(const DiskFolder&) = delete;

    // Makes the folder once; false, after saying why on the standard error
    // stream, when it cannot be made or used.
    bool Prepare();

    // For reading the files back: the folder must exist and is never made;
    // false, after saying why, when it does not or is not a folder.
    bool UseExisting();

    // The file `name` in the folder, and its path: DIR/NAME, or NAME. Good
    // after Prepare or UseExisting succeeded, until the next call. A name
    // too long for the room has no path (null), and is not to be written.
    NameInFolder At(const char* name);
    // The same for a name of any length, its path written into `room`
    // (`size` bytes): null where it does not fit.
    NameInFolder At(const char* name, char* room, std::size_t size) const;

    // Gives `take` each name in the folder, as ListFolder does; 0, or the
    // errno value of the failure. Good after UseExisting succeeded.
    int List(TakeName take, void* context) const;

private:
    // Room for the longest folder path (MAX_PATH_LENGTH) and a file name
    // after it.
    static constexpr std::size_t MAX_NAME_LENGTH = 16;

    bool Open(bool make);

    const char* directory_;
    bool prepared_ = false;
    int folder_ = CurrentFolder();
    std::size_t directoryLength_ = 0;  // of the folder part of `path_`, its separator included
    char path_[MAX_PATH_LENGTH + 1 + MAX_NAME_LENGTH + 1];
};

#endif
