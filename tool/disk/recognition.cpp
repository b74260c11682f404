#include "disk/recognition.h"

#include <cerrno>

#include "disk/master_layout.h"
#include "files/image_input.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// Whether the file holds a whole image header where the scan stopped, and
// why the scan did not take it.
FileBeyond WhatLiesBeyond(const D88Reader& reader, std::int64_t fileSize) {
    const std::int64_t next = reader.GetScanEnd();
    if (next < 0 || fileSize < next + d88::D88_HEADER_SIZE) {
        return FileBeyond::Nothing;
    }
    if (reader.GetDiskCount() == d88::MAX_DISKS) {
        return FileBeyond::MoreThanMaxImages;
    }
    return next + d88::D88_HEADER_SIZE > d88::MAX_POSITION + 1 ? FileBeyond::ImagePastLimit : FileBeyond::Nothing;
}

}  // namespace

OpenedImages OpenWantedImages(D88Reader& reader, const Options& options) {
    const ImageInput input = OpenImageInput(options.image);
    if (input.stream == nullptr) {
        reader.Open(nullptr);
        return OpenedImages{-1, -1, FileBeyond::Nothing};
    }
    errno = 0;
    if (!reader.OpenStream(input.stream)) {
        ReportOpenFailure(options.image, errno);
        return OpenedImages{-1, -1, FileBeyond::Nothing};
    }
    const int diskCount = reader.GetDiskCount();
    if (options.imageNumber > diskCount) {
        ReportError(Line::NoImageNumber, options.imageNumber, ShownPath(options.image), diskCount);
        return OpenedImages{-1, input.size, FileBeyond::Nothing};
    }
    return OpenedImages{diskCount, input.size, WhatLiesBeyond(reader, input.size)};
}

bool SayIfNoImage(const OpenedImages& opened, const Options& options) {
    if (opened.count != 0) {
        return false;
    }
    ReportError(Line::NoD88Image, ShownPath(options.image));
    return true;
}

bool ImageIsWanted(const Options& options, int index) {
    return options.imageNumber == 0 || options.imageNumber == index + 1;
}

Recognition RecognizeImage(D88Reader& reader, int index, std::uint8_t* buffer) {
    // A failed selection leaves nothing readable, so the label read fails.
    const bool selected = reader.SelectDisk(index);
    const SectorAddress& sector = LABEL_SECTOR;
    const int delivered = reader.ReadSector(sector.Track(), sector.c, sector.h, sector.r, sector.n, buffer, LABEL_LENGTH);
    return Recognition{selected, RecognizeLabel(buffer, delivered), delivered};
}
