#include "files/output_files.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "text/messages.h"
#include "text/shown_path.h"

// Makes the folder (held in `path_`) and its missing parents; 0, or the
// reason it cannot be made or is not a folder.
int OutputFolder::MakeDirectories(std::size_t length) {
    for (std::size_t i = 1; i < length; ++i) {
        if (IsPathSeparator(path_[i]) && !IsPathSeparator(path_[i - 1])) {
            path_[i] = '\0';
            // A parent that cannot be made shows in the folder's own result.
            MakeDirectory(path_);
            path_[i] = directory_[i];
        }
    }
    const int made = MakeDirectory(path_);
    if (made == 0) {
        return 0;
    }
    if (made != EEXIST) {
        return made;
    }
    return IsDirectory(path_) ? 0 : ENOTDIR;
}

// Makes the folder of -d, `length` bytes long, and its missing parents; 0,
// or the reason it cannot be made. It is made and looked at without its
// trailing separators, which not every system's calls accept.
int OutputFolder::MakeOutputDirectory(std::size_t length) {
    std::size_t folderLength = length;
    while (folderLength > 1 && IsPathSeparator(directory_[folderLength - 1])) {
        --folderLength;
    }
    std::memcpy(path_, directory_, folderLength);
    path_[folderLength] = '\0';
    const int reason = MakeDirectories(folderLength);
    std::memcpy(path_, directory_, length + 1);
    return reason;
}

// The folder's path, held in `path_`, as the prefix of every file's.
void OutputFolder::UsePrefix(std::size_t length) {
    std::memcpy(path_, directory_, length + 1);
    directoryLength_ = length;
    if (!IsPathSeparator(path_[length - 1])) {
        path_[directoryLength_++] = '/';
    }
    prepared_ = true;
}

bool OutputFolder::UseExisting() {
    if (directory_ == nullptr) {
        prepared_ = true;
        return true;
    }
    const std::size_t length = std::strlen(directory_);
    const int reason = length > MAX_PATH_LENGTH ? ENAMETOOLONG : FolderError(directory_);
    if (reason != 0) {
        ReportError(Line::CannotUseDirectory, ShownPath(directory_), DescribeError(reason));
        return false;
    }
    UsePrefix(length);
    return true;
}

bool OutputFolder::Prepare() {
    if (prepared_ || directory_ == nullptr) {
        prepared_ = true;
        return true;
    }
    const std::size_t length = std::strlen(directory_);
    const int reason = length <= MAX_PATH_LENGTH ? MakeOutputDirectory(length) : ENAMETOOLONG;
    if (reason != 0) {
        ReportError(Line::CannotUseDirectory, ShownPath(directory_), DescribeError(reason));
        return false;
    }
    UsePrefix(length);
    return true;
}

const char* OutputFolder::PathOf(const char* name) {
    if (directory_ == nullptr) {
        return name;
    }
    const std::size_t length = std::strlen(name);
    if (length > MAX_NAME_LENGTH) {
        return name;
    }
    std::memcpy(path_ + directoryLength_, name, length + 1);
    return path_;
}
