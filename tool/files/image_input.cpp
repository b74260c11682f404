/*
 * Opens the image as a stream that can be positioned, whether it is a named file or the standard
 * input. OpenImageInput asks KindOfStream what it has opened: a positioned stream is handed on as
 * it is, a folder is refused, and one readable only in order goes through CopyToTemporaryFile,
 * whose copy takes its place. Each failure is reported where it is found and ends in a null
 * stream.
 */
#include "files/image_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "d88format.h"
#include "platform/platform.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// The reader reads no byte past MAX_POSITION, so the copy stops there.
constexpr std::int64_t COPY_LIMIT = d88::MAX_POSITION + 1;

// Closes the one stream the caller still holds, if any; a caller holding two closes the other
// itself.
ImageInput Failed(std::FILE* stream) {
    if (stream != nullptr) {
        std::fclose(stream);
    }
    return ImageInput{nullptr, -1};
}

// Whether `from` holds a byte more, past the copy's limit.
bool HoldsMore(std::FILE* from, StreamCopyRoom& room) {
    return std::fread(room.block, 1, 1, from) == 1;
}

// `from` copied into a temporary file through `room`, left at its start;
// null after the line that says why.
ImageInput CopyToTemporaryFile(const char* name, std::FILE* from, StreamCopyRoom& room) {
    std::uint8_t* const copyBlock = room.block;
    std::FILE* copy = OpenTemporaryFile();
    if (copy == nullptr) {
        ReportError(Line::CannotCopy, ShownPath(name), DescribeError(errno));
        return Failed(from);
    }
    std::setvbuf(from, nullptr, _IONBF, 0);
    std::setvbuf(copy, nullptr, _IONBF, 0);
    std::int64_t copied = 0;
    while (copied < COPY_LIMIT) {
        // The last block is shortened so that the copy never passes the limit: with 100 bytes left
        // to it, 100 are asked for and not 65536.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(sizeof room.block, COPY_LIMIT - copied));
        errno = 0;
        const std::size_t got = std::fread(copyBlock, 1, wanted, from);
        // Nothing read means the end or an error; ferror tells them apart after the loop.
        if (got == 0) {
            break;
        }
        if (std::fwrite(copyBlock, 1, got, copy) != got) {
            ReportError(Line::CannotCopy, ShownPath(name), DescribeError(errno));
            std::fclose(copy);
            return Failed(from);
        }
        copied += static_cast<std::int64_t>(got);
    }
    if (std::ferror(from) != 0) {
        ReportError(Line::CannotRead, ShownPath(name), DescribeError(errno));
        std::fclose(copy);
        return Failed(from);
    }
    // An input of exactly COPY_LIMIT bytes is complete, so one more byte must be read to know that
    // something was left out. The shortened copy is still used.
    if (copied == COPY_LIMIT && HoldsMore(from, room)) {
        ReportError(Line::CopyCutShort, ShownPath(name));
    }
    std::fclose(from);
    if (std::fseek(copy, 0, SEEK_SET) != 0) {
        ReportError(Line::CannotCopy, ShownPath(name), DescribeError(errno));
        return Failed(copy);
    }
    return ImageInput{copy, copied};
}

}  // namespace

bool NamesStandardInput(const char* name) { return std::strcmp(name, "-") == 0; }

void ReportOpenFailure(const char* name, int error) {
    ReportError(Line::OpenFailed);
    ReportError(Line::CannotOpen, ShownPath(name), DescribeError(error));
}

ImageInput OpenImageInput(const char* name, StreamCopyRoom& room) {
    // Cleared so that an opener failing without a reason leaves 0, reported as ENOENT, and not an
    // older error.
    errno = 0;
    std::FILE* stream = NamesStandardInput(name) ? OpenStandardInput() : OpenImageFile(name);
    if (stream == nullptr) {
        // A name that is not UTF-8 on Windows is no file either.
        ReportOpenFailure(name, errno != 0 ? errno : ENOENT);
        return Failed(nullptr);
    }
    std::int64_t size = -1;
    switch (KindOfStream(stream, size)) {
    case StreamKind::Positioned: return ImageInput{stream, size};
    case StreamKind::Folder: ReportOpenFailure(name, EISDIR); return Failed(stream);
    case StreamKind::InOrder: break;
    }
    return CopyToTemporaryFile(name, stream, room);
}
