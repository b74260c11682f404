// Folders opened once by their paths, and the names in them: listed,
// looked at and removed.
#ifndef D88CUT_TOOL_FOLDERS_H
#define D88CUT_TOOL_FOLDERS_H

#include <cstddef>

// A folder opened once, by its path, in which files are then opened by
// name, so that what the path leads to is looked at once: on POSIX systems
// a descriptor, each name on the way opened from the folder above it (see
// FOREIGN_LINK), made first where `make` says so; on Windows, whose calls
// take whole paths, the folder is only looked at (and made). 0, or the
// errno value.
int OpenFolder(const char* path, bool make, int& folder);
// The current folder, as OpenFolder gives a folder.
int CurrentFolder();
void CloseFolder(int folder);

// A name in a folder that OpenFolder opened, and the path of the two
// together, which Windows opens and the lines show.
struct NameInFolder {
    int folder;
    const char* name;
    const char* path;
};

// The longest name that a folder's listing gives, in UTF-8: 255 bytes on
// the POSIX systems, 255 UTF-16 units of at most 3 bytes each on Windows.
constexpr std::size_t MAX_NAME_BYTES = 765;

// Gives `take` each name in the folder that OpenFolder opened as `folder`,
// with `context`, but "." and "..": on POSIX systems through a descriptor
// of its own opened from `folder`, so that the listing is of the folder
// that was looked at; on Windows, whose folders are paths, by `path` (the
// current folder where null), a name with no UTF-8 form left out. 0, or
// the errno value of the failure.
using TakeName = void (*)(const char* name, void* context);
int ListFolder(int folder, const char* path, TakeName take, void* context);
// Whether a regular file stands at `at` itself, a link not followed.
bool IsRegularFileAt(const NameInFolder& at);
// Whether the two names, in one folder, open one file, as two names that
// differ only in case do on a file system that does not tell case apart.
bool SameFileAt(const NameInFolder& first, const NameInFolder& second);

// Removes the name `at` (a link itself, not the file it names); 0, or the
// errno value of the failure.
int RemoveFileAt(const NameInFolder& at);

#endif
