#include "put/image_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/descriptors.h"
#include "platform/file_identity.h"
#include "platform/paths.h"
#include "platform/target.h"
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

// Whether the image is still the file that the put opened, unchanged: the
// file it reads (changed where it lies, if only its bytes at the same size,
// its time of modification set back) and the file at its path (another put
// in its place).
bool ImageUnchanged(const ImageSource& image) {
    FileIdentity read{};
    FileIdentity named{};
    return image.known && IdentityOf(image.stream, read) && SameIdentity(read, image.identity) &&
           IdentityOfPath(image.path, named) && SameIdentity(named, image.identity);
}

// The new file goes; a name of it that cannot be removed is said, with the
// path it has beside `target`.
bool Discard(const char* target, const TargetFile& file, FileBeside& beside) {
    char shown[MAX_PATH_LENGTH + 64];
    const char* name = beside.name;
    const int removal = DiscardFileBeside(file, beside);
    if (removal == 0) {
        return true;
    }
    const std::size_t folder = FolderPartLength(target);
    // On Windows the name is a whole path already.
    const bool whole = IsPathSeparator(name[0]) || (name[0] != '\0' && name[1] == ':');
    const std::size_t length = std::strlen(name);
    if (!whole && folder + length < sizeof shown) {
        std::copy_n(target, folder, shown);
        std::copy_n(name, length, shown + folder);
        shown[folder + length] = '\0';
        name = shown;
    }
    ReportError(Line::CannotRemove, ShownPath(name), DescribeError(removal));
    return false;
}

}  // namespace

bool WritePatchedCopy(const ImageSource& image, const char* target, const TargetFile& file, const Patch* patches,
                      int patchCount, CopyRoom& room) {
    if (!ImageUnchanged(image)) {
        ReportError(Line::ImageChanged);
        return false;
    }
    FileBeside& beside = room.beside;
    int reason = CreateFileBeside(file, beside);
    if (reason != 0) {
        return Fail(target, reason);
    }
    reason = Copy(image.stream, beside.descriptor, patches, patchCount, room);
    if (reason == 0 && !ImageUnchanged(image)) {
        Discard(target, file, beside);
        ReportError(Line::ImageChanged);
        return false;
    }
    if (reason == 0) {
        reason = PutInPlace(file, beside, image.identity.permissions);
    }
    if (reason == 0) {
        return true;
    }
    Fail(target, reason);
    Discard(target, file, beside);
    return false;
}

bool WriteNewFile(const char* target, const TargetFile& file, unsigned permissions, FillNewFile fill, void* context,
                  CopyRoom& room) {
    FileBeside& beside = room.beside;
    int reason = CreateFileBeside(file, beside);
    if (reason != 0) {
        return Fail(target, reason);
    }
    reason = fill(beside.descriptor, context);
    if (reason == 0) {
        reason = PutInPlace(file, beside, permissions);
    }
    if (reason == 0) {
        return true;
    }
    Fail(target, reason);
    Discard(target, file, beside);
    return false;
}

bool CheckFileBeside(const char* target, const TargetFile& file, CopyRoom& room) {
    FileBeside& beside = room.beside;
    const int reason = CreateFileBeside(file, beside);
    if (reason != 0) {
        return Fail(target, reason);
    }
    return Discard(target, file, beside);
}
