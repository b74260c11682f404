#include "files/folder_files.h"

#include <cerrno>

#include "disk/master_layout.h"
#include "platform/descriptors.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "text/messages.h"

namespace {

// Enough to show that a file is larger than any area: a byte past the
// area buffer.
constexpr long long ENOUGH = static_cast<long long>(AREA_BUFFER_SIZE) + 1;

// What is read of `descriptor` from here on, after the `size` bytes already
// in `bytes`, up to ENOUGH in all; those past the buffer are counted, not
// kept. False, with errno, when a read fails.
bool ReadOn(int descriptor, std::uint8_t* bytes, long long& size) {
    constexpr auto room = static_cast<long long>(AREA_BUFFER_SIZE);
    std::uint8_t rest[4096];
    while (size < ENOUGH) {
        const bool inBuffer = size < room;
        std::uint8_t* into = inBuffer ? bytes + size : rest;
        const auto length = static_cast<std::size_t>(inBuffer ? room - size : static_cast<long long>(sizeof rest));
        const long long got = ReadFrom(descriptor, into, length);
        if (got <= 0) {
            return got == 0;
        }
        size += got;
    }
    return true;
}

// The size of a regular file and its first bytes, from one read a byte
// larger than the system says it is: a file that gives fewer has ended
// there. Only one that fills the read (it grew, or it says 0 and holds
// bytes, as a /proc file does) is read on, as far as needed to refuse it.
FileRead ReadRegular(const InputFile& file, std::uint8_t* bytes) {
    const std::size_t room = AREA_BUFFER_SIZE;
    const bool fits = file.size < static_cast<std::int64_t>(room);
    const std::size_t wanted = fits ? static_cast<std::size_t>(file.size) + 1 : room;
    const long long got = ReadFrom(file.descriptor, bytes, wanted);
    if (got < 0) {
        return FileRead{true, errno != 0 ? errno : EIO, nullptr, 0};
    }
    long long size = got;
    if (!fits) {
        // As large as the system says, or as much as it gave.
        size = got < static_cast<long long>(wanted) ? got : file.size;
    } else if (got == static_cast<long long>(wanted) && !ReadOn(file.descriptor, bytes, size)) {
        return FileRead{true, errno != 0 ? errno : EIO, nullptr, 0};
    }
    return FileRead{true, 0, nullptr, size};
}

}  // namespace

const char* FolderFiles::PathOf(const char* name) {
    const char* path = folder_.At(name).path;
    return path != nullptr ? path : name;
}

FileRead FolderFiles::Read(const char* name, std::uint8_t* bytes) {
    const NameInFolder at = folder_.At(name);
    if (at.path == nullptr) {
        return FileRead{true, ENAMETOOLONG, nullptr, 0};
    }
    const InputFile file = OpenInputFile(at);
    switch (file.result) {
    case InputOpen::Missing: return FileRead{false, 0, nullptr, 0};
    case InputOpen::NotAFile: return FileRead{true, 0, ErrorText(Line::NotRegularFile), 0};
    case InputOpen::ForeignLink: return FileRead{true, 0, ErrorText(Line::ForeignLink), 0};
    case InputOpen::Failed: return FileRead{true, file.error, nullptr, 0};
    case InputOpen::Opened: break;
    }
    const FileRead read = ReadRegular(file, bytes);
    CloseFile(file.descriptor);
    return read;
}
