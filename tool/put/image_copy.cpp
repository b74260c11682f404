#include "put/image_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// The parts of the patches that fall in `block`, which starts at `start`.
void ApplyPatches(std::uint8_t* block, std::int64_t start, int length, const Patch* patches, int patchCount) {
    for (int i = 0; i < patchCount; ++i) {
        const Patch& patch = patches[i];
        const std::int64_t from = std::max(start, patch.position);
        const std::int64_t to = std::min(start + length, patch.position + patch.length);
        if (from < to) {
            std::copy(patch.bytes + (from - patch.position), patch.bytes + (to - patch.position), block + (from - start));
        }
    }
}

// Copies all of `in` from its start to `out`, patched, a block of `room` a
// write; 0, or the errno value of the failure.
int Copy(std::FILE* in, int out, const Patch* patches, int patchCount, CopyRoom& room) {
    std::uint8_t* const block = room.block;
    if (std::fseek(in, 0, SEEK_SET) != 0) {
        return errno != 0 ? errno : EIO;
    }
    std::int64_t position = 0;
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof room.block, in)) > 0) {
        ApplyPatches(block, position, static_cast<int>(got), patches, patchCount);
        const int failure = WriteAll(out, block, got);
        if (failure != 0) {
            return failure;
        }
        position += static_cast<std::int64_t>(got);
        // A short block is the file's end: no read is needed to learn it.
        if (got < sizeof room.block && std::feof(in) != 0) {
            break;
        }
    }
    return std::ferror(in) != 0 ? (errno != 0 ? errno : EIO) : 0;
}

bool Fail(const char* target, int reason) {
    ReportError(Line::CannotWrite, ShownPath(target), DescribeError(reason));
    return false;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.file == b.file && a.size == b.size && a.modified == b.modified;
}

// Whether the file at the image's path is still the file that the put
// opened, unchanged: a file put in its place has another identity, and one
// changed where it lies another size or time of change.
bool ImageUnchanged(const ImageSource& image) {
    FileIdentity named{};
    return image.known && IdentityOfPath(image.path, named) && SameIdentity(named, image.identity);
}

}  // namespace

bool WritePatchedCopy(const ImageSource& image, const char* target, const TargetFile& file, const Patch* patches,
                      int patchCount, CopyRoom& room) {
    char* const temporary = room.temporary;
    if (!ImageUnchanged(image)) {
        ReportError(Line::ImageChanged);
        return false;
    }
    errno = 0;
    const int out = CreateFileBeside(file, temporary, sizeof room.temporary);
    if (out < 0) {
        return Fail(target, errno);
    }
    RemoveOnSignal(temporary);
    errno = 0;
    int reason = Copy(image.stream, out, patches, patchCount, room);
    if (reason == 0) {
        reason = FlushToDevice(out);
    }
    const int closeFailure = CloseFile(out);
    if (reason == 0) {
        reason = closeFailure;
    }
    if (reason == 0) {
        reason = MoveOverTarget(temporary, file.file);
    }
    if (reason != 0) {
        RemoveFile(temporary);
    }
    KeepOnSignal();
    return reason == 0 ? true : Fail(target, reason);
}

bool CheckFileBeside(const char* target, const TargetFile& file, CopyRoom& room) {
    char* const temporary = room.temporary;
    errno = 0;
    const int out = CreateFileBeside(file, temporary, sizeof room.temporary);
    if (out < 0) {
        return Fail(target, errno);
    }
    RemoveOnSignal(temporary);
    CloseFile(out);
    RemoveFile(temporary);
    KeepOnSignal();
    return true;
}
