/*
 * Opens a folder once and builds the path of each file in it by writing the name behind a stored
 * folder prefix. Open fills that prefix and the folder's handle, which At and List then use, so it
 * must succeed before them. With no directory given, names pass through unchanged.
 */
#include "files/output_files.h"

#include <cerrno>
#include <cstring>

#include "platform/folders.h"
#include "platform/paths.h"
#include "text/messages.h"
#include "text/shown_path.h"

DiskFolder::~DiskFolder() { CloseFolder(folder_); }

// The folder opened (and made, with its missing parents, where `make` says
// so), and its path held in `path_` as the prefix of every file's.
bool DiskFolder::Open(bool make) {
    // A failed open leaves prepared_ false, so a later call tries again.
    if (prepared_ || directory_ == nullptr) {
        prepared_ = true;
        return true;
    }
    const std::size_t length = std::strlen(directory_);
    const int reason = length <= MAX_PATH_LENGTH ? OpenFolder(directory_, make, folder_) : ENAMETOOLONG;
    if (reason != 0) {
        ReportError(Line::CannotUseDirectory, ShownPath(directory_), DescribeError(reason));
        return false;
    }
    std::memcpy(path_, directory_, length + 1);
    directoryLength_ = length;
    // "out" becomes "out/" with length 4, while "out/" stays as it is; At("MA002") then writes
    // from offset 4.
    if (!IsPathSeparator(path_[length - 1])) {
        path_[directoryLength_++] = '/';
    }
    prepared_ = true;
    return true;
}

bool DiskFolder::UseExisting() { return Open(false); }

bool DiskFolder::Prepare() { return Open(true); }

NameInFolder DiskFolder::At(const char* name) {
    if (directory_ == nullptr) {
        return NameInFolder{folder_, name, name};
    }
    const std::size_t length = std::strlen(name);
    if (length > MAX_NAME_LENGTH) {
        return NameInFolder{folder_, name, nullptr};
    }
    std::memcpy(path_ + directoryLength_, name, length + 1);
    return NameInFolder{folder_, name, path_};
}

NameInFolder DiskFolder::At(const char* name, char* room, std::size_t size) const {
    if (directory_ == nullptr) {
        return NameInFolder{folder_, name, name};
    }
    const std::size_t length = std::strlen(name);
    // The one more is for the terminating null: "out/" and "MA002" need 10 bytes.
    if (directoryLength_ + length + 1 > size) {
        return NameInFolder{folder_, name, nullptr};
    }
    std::memcpy(room, path_, directoryLength_);
    std::memcpy(room + directoryLength_, name, length + 1);
    return NameInFolder{folder_, name, room};
}

int DiskFolder::List(TakeName take, void* context) const { return ListFolder(folder_, directory_, take, context); }
