// The file that a put replaces: what stands at its name, and the new file
// written beside it and then renamed over it.
#ifndef D88CUT_TOOL_TARGET_H
#define D88CUT_TOOL_TARGET_H

#include <cstddef>

#include "platform/paths.h"

// What stands where a new file is to replace whatever is there, a link
// followed to the file it finally names.
enum class TargetKind {
    Nothing,        // no file (its folder is there)
    File,           // a regular file with a write permission bit
    ReadOnly,       // a regular file with none (the read-only attribute on Windows)
    Folder,         // a folder, or a link to one
    NotAFile,       // a device, FIFO or socket
    LinkToNothing,  // a link whose chain ends nowhere, or goes round
    ForeignLink,    // a link that another user may have planted (see FOREIGN_LINK)
    ForeignFile,    // a regular file planted the same way, which is not replaced
    Unknown,        // cannot be told, or cannot be replaced: the errno value is in `error`
};
struct TargetFile {
    TargetKind kind;
    int error;
    // The file to replace: the path asked about, or the one a link finally
    // names, which is replaced in its own folder. On POSIX systems the
    // folder is open (`folder`, until CloseTarget) and `name` is the name in
    // it, in the room that InspectTarget was given; on Windows `name` is
    // the whole path.
    int folder;
    const char* name;
    // For a File on POSIX systems: its owner, group and permission bits as
    // the look saw them, which the new file is given.
    bool seen;
    unsigned owner;
    unsigned group;
    unsigned permissions;
};
// Looks at `path` without opening anything there for reading or writing;
// the name of the file to replace goes to `named` (room for `room` bytes,
// MAX_PATH_LENGTH + 1 at least). Beside what stands there, what the
// system would refuse of a file put in its place (an immutable or
// append-only file or folder, another user's file in a sticky folder) is
// Unknown with EPERM.
TargetFile InspectTarget(const char* path, char* named, std::size_t room);
void CloseTarget(TargetFile& target);

// The new file that takes the place of a target, written beside it, seen
// by no other user while it is written: with no name at all where the
// system can (O_TMPFILE), otherwise of a unique name (`name`, in the
// target's folder; the whole path on Windows), the target's and a suffix,
// that only its owner may open.
struct FileBeside {
    int descriptor;
    bool named;
    char name[MAX_PATH_LENGTH + 64];
};
// Makes it, for binary writing; 0, or the errno value of the failure.
int CreateFileBeside(const TargetFile& target, FileBeside& file);
// Puts the whole file in the target's place: the owner, group and
// permissions that InspectTarget saw (for a target that replaces nothing,
// `newPermissions` under the umask) given to its descriptor, its data
// flushed to the device, its name given where it has none, then renamed
// over the target. The descriptor is closed. 0, or the errno value of the
// failure, after which the file is still to be discarded.
int PutInPlace(const TargetFile& target, FileBeside& file, unsigned newPermissions);
// Closes the file where it is open and removes its name where it has one:
// 0, or the errno value of a removal that failed.
int DiscardFileBeside(const TargetFile& target, FileBeside& file);

#endif
