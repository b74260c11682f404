#include "walk/image_walk.h"

#include <cerrno>

#include "files/image_input.h"
#include "text/messages.h"
#include "text/shown_path.h"
#include "walk/exit_status.h"

namespace {

// Whether the file holds a whole header where the scan stopped, and why
// the scan did not take it.
FileBeyond WhatLiesBeyond(const D88Reader& reader, std::int64_t fileSize) {
    switch (reader.GetScanStop()) {
    case D88Reader::ScanStop::AnotherImage: return FileBeyond::MoreThanMaxImages;
    // A first header that is no image's makes a file of no image, as an
    // empty one: the line that says so is all there is to tell.
    case D88Reader::ScanStop::NotAnImage:
        return reader.GetDiskCount() > 0 ? FileBeyond::NotAnImage : FileBeyond::Nothing;
    case D88Reader::ScanStop::NoWholeHeader: break;
    }
    // A header that the limit keeps the reader from reading.
    const std::int64_t next = reader.GetScanEnd();
    if (fileSize < next + d88::D88_HEADER_SIZE || next + d88::D88_HEADER_SIZE <= d88::MAX_POSITION + 1) {
        return FileBeyond::Nothing;
    }
    return reader.GetDiskCount() == d88::MAX_DISKS ? FileBeyond::MoreThanMaxImages : FileBeyond::ImagePastLimit;
}

// Opens the image file through `reader` and checks that -i names an image
// it holds; false after the lines that say why not (the open-failure lines
// when it cannot be opened or not read at all).
bool OpenWantedImages(const Workspace& workspace, const Request& request, OpenedImages& opened) {
    D88Reader& reader = workspace.reader;
    const ImageUse use = request.putTarget != nullptr ? ImageUse::ReadAgainByName : ImageUse::ReadOnce;
    const ImageInput input = OpenImageInput(request.image, *workspace.input, use);
    if (input.stream == nullptr) {
        reader.Open(nullptr);
        return false;
    }
    errno = 0;
    if (!reader.OpenStream(input.stream)) {
        ReportOpenFailure(request.image, errno);
        return false;
    }
    const int diskCount = reader.GetDiskCount();
    if (request.imageNumber > diskCount) {
        ReportError(Line::NoImageNumber, request.imageNumber, ShownPath(request.image), diskCount);
        return false;
    }
    opened = OpenedImages{diskCount, input.size, WhatLiesBeyond(reader, input.size)};
    return true;
}

}  // namespace

int WalkImageFile(const Request& request, const Workspace& workspace, ImageVisitor& visitor) {
    OpenedImages opened{};
    if (!OpenWantedImages(workspace, request, opened) || !visitor.Begin(opened)) {
        return EXIT_FAILED;
    }
    for (int i = 0; i < opened.count; ++i) {
        if (!visitor.Wants(i)) {
            continue;
        }
        const Recognition recognition = RecognizeImage(workspace.reader, i, workspace.areas.buffers[0]);
        const SeenImage image{i, recognition, recognition.selected && ReachesPastLimit(workspace.reader, opened.size)};
        if (!visitor.Visit(image)) {
            return EXIT_FAILED;
        }
    }
    return visitor.End();
}

bool ReachesPastLimit(const D88Reader& reader, std::int64_t fileSize) {
    // A file that ends first leaves nothing unread by the limit.
    if (fileSize >= 0 && fileSize <= d88::MAX_POSITION + 1) {
        return false;
    }
    const std::int64_t start = reader.GetDiskOffset();
    if (start + reader.GetDiskSize() > d88::MAX_POSITION + 1) {
        return true;
    }
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        const std::uint32_t offset = reader.GetTrackOffset(track);
        if (offset != 0 && start + offset > d88::MAX_POSITION) {
            return true;
        }
    }
    return false;
}

bool ImageIsWanted(const Request& request, int index) {
    return request.imageNumber == 0 || request.imageNumber == index + 1;
}

bool SayIfNoImage(const OpenedImages& opened, const Request& request) {
    if (opened.count != 0) {
        return false;
    }
    ReportError(Line::NoD88Image, ShownPath(request.image));
    return true;
}
