#include "folder_files.h"

#include <cerrno>
#include <cstdio>

#include "output_files.h"
#include "platform.h"

namespace {

int ErrorOf(int error) { return error != 0 ? error : EIO; }

// The bytes of `stream` from here to its end, the first of them, at most
// `room`, into `bytes`.
long long ReadToEnd(std::FILE* stream, std::uint8_t* bytes, std::size_t room) {
    long long size = static_cast<long long>(std::fread(bytes, 1, room, stream));
    std::uint8_t rest[4096];
    std::size_t got = 0;
    while (std::ferror(stream) == 0 && (got = std::fread(rest, 1, sizeof rest, stream)) > 0) {
        size += static_cast<long long>(got);
    }
    return size;
}

}  // namespace

const char* FolderFiles::PathOf(const char* name) { return OutputPath(name); }

FileRead FolderFiles::Read(const char* path, std::uint8_t* bytes) {
    errno = 0;
    std::FILE* stream = OpenImageFile(path);
    if (stream == nullptr) {
        return FileRead{false, errno == ENOENT ? 0 : ErrorOf(errno), 0};
    }
    // Read straight into `bytes`: a stream buffer would only copy them again.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    const std::int64_t known = RegularFileSize(stream);
    const std::size_t room = AREA_BUFFER_SIZE;
    FileRead file{true, 0, 0};
    if (known >= 0) {
        const std::size_t wanted = known < static_cast<std::int64_t>(room) ? static_cast<std::size_t>(known) : room;
        const std::size_t got = wanted == 0 ? 0 : std::fread(bytes, 1, wanted, stream);
        file.size = got < wanted ? static_cast<long long>(got) : known;
    } else {
        file.size = ReadToEnd(stream, bytes, room);
    }
    if (std::ferror(stream) != 0) {
        file.error = ErrorOf(errno);
    }
    std::fclose(stream);
    return file;
}
