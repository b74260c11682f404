#include "files/output_files.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// Room for the longest folder path (MAX_PATH_LENGTH) and a file name after
// it.
constexpr std::size_t MAX_NAME_LENGTH = 16;

const char* outputDirectory = nullptr;
bool prepared = false;
char path[MAX_PATH_LENGTH + 1 + MAX_NAME_LENGTH + 1];
std::size_t directoryLength = 0;  // of the folder part of `path`, its separator included

// Makes `directory` (held in `path`) and its missing parents; 0, or the
// reason it cannot be made or is not a folder.
int MakeDirectories(std::size_t length) {
    for (std::size_t i = 1; i < length; ++i) {
        if (IsPathSeparator(path[i]) && !IsPathSeparator(path[i - 1])) {
            path[i] = '\0';
            // A parent that cannot be made shows in the folder's own result.
            MakeDirectory(path);
            path[i] = outputDirectory[i];
        }
    }
    const int made = MakeDirectory(path);
    if (made == 0) {
        return 0;
    }
    if (made != EEXIST) {
        return made;
    }
    return IsDirectory(path) ? 0 : ENOTDIR;
}

// Makes the folder of -d, `length` bytes long, and its missing parents; 0,
// or the reason it cannot be made. It is made and looked at without its
// trailing separators, which not every system's calls accept.
int MakeOutputDirectory(std::size_t length) {
    std::size_t folderLength = length;
    while (folderLength > 1 && IsPathSeparator(outputDirectory[folderLength - 1])) {
        --folderLength;
    }
    std::memcpy(path, outputDirectory, folderLength);
    path[folderLength] = '\0';
    const int reason = MakeDirectories(folderLength);
    std::memcpy(path, outputDirectory, length + 1);
    return reason;
}

// The folder's path, held in `path`, as the prefix of every file's.
void UsePrefix(std::size_t length) {
    std::memcpy(path, outputDirectory, length + 1);
    directoryLength = length;
    if (!IsPathSeparator(path[length - 1])) {
        path[directoryLength++] = '/';
    }
    prepared = true;
}

}  // namespace

void SetOutputDirectory(const char* directory) {
    outputDirectory = directory;
    prepared = false;
    directoryLength = 0;
}

bool UseExistingDirectory() {
    if (outputDirectory == nullptr) {
        prepared = true;
        return true;
    }
    const std::size_t length = std::strlen(outputDirectory);
    const int reason = length > MAX_PATH_LENGTH ? ENAMETOOLONG : FolderError(outputDirectory);
    if (reason != 0) {
        ReportError(Line::CannotUseDirectory, ShownPath(outputDirectory), DescribeError(reason));
        return false;
    }
    UsePrefix(length);
    return true;
}

bool PrepareOutputDirectory() {
    if (prepared || outputDirectory == nullptr) {
        prepared = true;
        return true;
    }
    const std::size_t length = std::strlen(outputDirectory);
    const int reason = length <= MAX_PATH_LENGTH ? MakeOutputDirectory(length) : ENAMETOOLONG;
    if (reason != 0) {
        ReportError(Line::CannotUseDirectory, ShownPath(outputDirectory), DescribeError(reason));
        return false;
    }
    UsePrefix(length);
    return true;
}

const char* OutputPath(const char* name) {
    if (outputDirectory == nullptr) {
        return name;
    }
    const std::size_t length = std::strlen(name);
    if (length > MAX_NAME_LENGTH) {
        return name;
    }
    std::memcpy(path + directoryLength, name, length + 1);
    return path;
}
