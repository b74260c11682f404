#include "files/image_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "d88format.h"
#include "imageheader.h"
#include "platform/streams.h"
#include "platform/terminal.h"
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

// A stream copied into a temporary file, a block at a time, only as far as
// the reader's scan will look.
class StreamCopy {
public:
    StreamCopy(std::FILE* from, std::FILE* copy, StreamCopyRoom& room) : from_(from), copy_(copy), room_(room) {}

    // Copies up to byte `end` (COPY_LIMIT at most); false where the stream
    // ends first or a read or write fails.
    bool CopyUpTo(std::int64_t end) {
        const std::int64_t last = std::min(end, COPY_LIMIT);
        while (copied_ < last) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(sizeof room_.block, last - copied_));
            if (CopyBlock(wanted) < wanted) {
                return false;
            }
        }
        return copied_ == end;
    }

    // The header at the end of the copy, copied whole so that the reader
    // finds there what the file would hold: the size it gives its image,
    // or -1 where it is no image's (as the reader's scan takes them) or
    // not there whole.
    std::int64_t CopyHeader() {
        if (copied_ + d88::D88_HEADER_SIZE > COPY_LIMIT) {
            CopyUpTo(COPY_LIMIT);
            return -1;
        }
        if (CopyBlock(d88::D88_HEADER_SIZE) < static_cast<std::size_t>(d88::D88_HEADER_SIZE)) {
            return -1;
        }
        if (!d88::IsImageHeader(room_.block)) {
            return -1;
        }
        return d88::GetU32Le(room_.block + d88::DISK_SIZE_OFFSET);
    }

    std::int64_t Copied() const { return copied_; }
    int ReadError() const { return readError_; }
    int WriteError() const { return writeError_; }

private:
    // Reads at most `wanted` bytes into the block and writes what came;
    // how many.
    std::size_t CopyBlock(std::size_t wanted) {
        if (readError_ != 0 || writeError_ != 0) {
            return 0;
        }
        errno = 0;
        const std::size_t got = std::fread(room_.block, 1, wanted, from_);
        if (got < wanted && std::ferror(from_) != 0) {
            readError_ = errno != 0 ? errno : EIO;
        }
        errno = 0;
        if (got > 0 && std::fwrite(room_.block, 1, got, copy_) != got) {
            writeError_ = errno != 0 ? errno : EIO;
            return 0;
        }
        copied_ += static_cast<std::int64_t>(got);
        return got;
    }

    std::FILE* from_;
    std::FILE* copy_;
    StreamCopyRoom& room_;
    std::int64_t copied_ = 0;
    int readError_ = 0;
    int writeError_ = 0;
};

// The images lie back to back, each header giving where the next begins;
// the scan stops at a header that the stream does not hold whole, at one
// that is no image's, after MAX_DISKS images, and at the limit. Past the
// last image, a whole header tells what would follow.
void CopyImageChain(StreamCopy& stream) {
    std::int64_t position = 0;
    for (int images = 0; images < d88::MAX_DISKS; ++images) {
        if (!stream.CopyUpTo(position)) {
            return;
        }
        const std::int64_t size = stream.CopyHeader();
        if (size < 0) {
            return;
        }
        position += size;
    }
    if (stream.CopyUpTo(position)) {
        stream.CopyHeader();
    }
}

// Whether `from` holds a byte more, past the copy's limit.
bool HoldsMore(std::FILE* from, StreamCopyRoom& room) {
    return std::fread(room.block, 1, 1, from) == 1;
}

// `from` copied into a temporary file through `room` as far as the reader
// will read it, left at its start; null after the line that says why.
ImageInput CopyToTemporaryFile(const char* name, std::FILE* from, StreamCopyRoom& room) {
    std::FILE* copy = OpenTemporaryFile();
    if (copy == nullptr) {
        ReportError(Line::CannotCopy, ShownPath(name), DescribeError(errno));
        return Failed(from);
    }
    std::setvbuf(from, nullptr, _IONBF, 0);
    std::setvbuf(copy, nullptr, _IONBF, 0);
    StreamCopy stream(from, copy, room);
    CopyImageChain(stream);
    if (stream.WriteError() != 0 || stream.ReadError() != 0) {
        const bool written = stream.WriteError() == 0;
        ReportError(Either(written, Line::CannotRead, Line::CannotCopy), ShownPath(name),
                    DescribeError(written ? stream.ReadError() : stream.WriteError()));
        std::fclose(copy);
        return Failed(from);
    }
    if (stream.Copied() == COPY_LIMIT && HoldsMore(from, room)) {
        ReportError(Line::CopyCutShort, ShownPath(name));
    }
    // What lies past the chain is not needed: a writer still writing finds
    // the pipe closed.
    std::fclose(from);
    if (std::fseek(copy, 0, SEEK_SET) != 0) {
        ReportError(Line::CannotCopy, ShownPath(name), DescribeError(errno));
        return Failed(copy);
    }
    return ImageInput{copy, stream.Copied()};
}

}  // namespace

bool NamesStandardInput(const char* name) { return std::strcmp(name, "-") == 0; }

void ReportOpenFailure(const char* name, int error) {
    ReportError(Line::OpenFailed);
    ReportError(Line::CannotOpen, ShownPath(name), DescribeError(error));
}

ImageInput OpenImageInput(const char* name, StreamCopyRoom& room, ImageUse use) {
    errno = 0;
    std::FILE* stream = NamesStandardInput(name) ? OpenStandardInput() : OpenImageFile(name);
    if (stream == nullptr) {
        // A name that is not UTF-8 on Windows is no file either.
        ReportOpenFailure(name, errno != 0 ? errno : ENOENT);
        return Failed(nullptr);
    }
    // A person at a terminal would wait in silence for a disk image typed in.
    if (NamesStandardInput(name) && (StreamIsConsole(stream) || StreamIsTerminal(stream))) {
        ReportError(Line::StandardInputIsTerminal);
        return Failed(stream);
    }
    std::int64_t size = -1;
    switch (KindOfStream(stream, size)) {
    case StreamKind::Positioned: return ImageInput{stream, size};
    case StreamKind::Folder: ReportOpenFailure(name, EISDIR); return Failed(stream);
    case StreamKind::InOrder: break;
    }
    // Once read, it could not be read again.
    if (use == ImageUse::ReadAgain) {
        ReportError(Line::PutFromStream, ShownPath(name));
        return Failed(stream);
    }
    return CopyToTemporaryFile(name, stream, room);
}
