#include "image_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "messages.h"
#include "platform.h"

namespace {

constexpr int BLOCK_SIZE = 65536;
std::uint8_t block[BLOCK_SIZE];
// The temporary file's name: the target's and a suffix.
char temporary[MAX_PATH_LENGTH + 64];

// The parts of the patches that fall in the block that starts at `start`.
void ApplyPatches(std::int64_t start, int length, const Patch* patches, int patchCount) {
    for (int i = 0; i < patchCount; ++i) {
        const Patch& patch = patches[i];
        const std::int64_t from = std::max(start, patch.position);
        const std::int64_t to = std::min(start + length, patch.position + patch.length);
        if (from < to) {
            std::copy(patch.bytes + (from - patch.position), patch.bytes + (to - patch.position), block + (from - start));
        }
    }
}

// Copies all of `in` to `out`, patched; 0, or the errno value of the
// failure.
int Copy(std::FILE* in, std::FILE* out, const Patch* patches, int patchCount) {
    std::int64_t position = 0;
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
        ApplyPatches(position, static_cast<int>(got), patches, patchCount);
        if (std::fwrite(block, 1, got, out) != got) {
            return errno != 0 ? errno : EIO;
        }
        position += static_cast<std::int64_t>(got);
    }
    return std::ferror(in) != 0 ? (errno != 0 ? errno : EIO) : 0;
}

bool Fail(const char* target, int reason) {
    ReportError(Line::CannotWrite, target, DescribeError(reason));
    return false;
}

}  // namespace

bool WritePatchedCopy(const char* image, const char* target, const char* file, const Patch* patches,
                      int patchCount) {
    errno = 0;
    std::FILE* in = OpenImageFile(image);
    if (in == nullptr) {
        return Fail(image, errno);
    }
    errno = 0;
    std::FILE* out = CreateFileBeside(file, temporary, sizeof temporary);
    if (out == nullptr) {
        const int reason = errno;
        std::fclose(in);
        return Fail(target, reason);
    }
    errno = 0;
    int reason = Copy(in, out, patches, patchCount);
    std::fclose(in);
    if (reason == 0) {
        reason = FlushToDevice(out);
    }
    if (std::fclose(out) != 0 && reason == 0) {
        reason = errno != 0 ? errno : EIO;
    }
    if (reason == 0) {
        reason = MoveOverTarget(temporary, file);
    }
    if (reason != 0) {
        RemoveFile(temporary);
        return Fail(target, reason);
    }
    return true;
}
