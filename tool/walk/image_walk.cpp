#include "walk/image_walk.h"

#include <cerrno>
#include <cstdio>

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
    const ImageUse use = request.putTarget != nullptr ? ImageUse::ReadAgain : ImageUse::ReadOnce;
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

// Whether image `index` (from 0) is one that -i asks for.
bool ImageIsWanted(const Request& request, int index) {
    return request.imageNumber == 0 || request.imageNumber == index + 1;
}

void SayNoImage(const Request& request) { ReportError(Line::NoD88Image, ShownPath(request.image)); }

// What the reader's scan leaves out of the file, said once.
void SayWhatLiesBeyond(FileBeyond beyond, const Request& request) {
    if (beyond == FileBeyond::MoreThanMaxImages) {
        ReportError(Line::MoreThanMaxImages, ShownPath(request.image));
    } else if (beyond == FileBeyond::ImagePastLimit) {
        ReportError(Line::ImagePastLimit, ShownPath(request.image));
    }
}

// "1, 3": the images (from 1) that are master disks.
void ListMasters(const bool* isMaster, int count, char* text, std::size_t room) {
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used < room; ++i) {
        if (isMaster[i]) {
            const int written = std::snprintf(text + used, room - used, "%s%d", used > 0 ? ", " : "", i + 1);
            used += written > 0 ? static_cast<std::size_t>(written) : 0;
        }
    }
}

// The image (from 0) that a new file is made of, among the `count` images
// of which `isMaster` marks the master disks: -i's, or the one master disk;
// -1 after saying why none, which `why` keeps.
int ChooseMasterDisk(const Request& request, const bool* isMaster, int count, NoMasterWhy& why) {
    int masters = 0;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (isMaster[i]) {
            ++masters;
            last = i;
        }
    }
    char list[d88::MAX_DISKS * 4];
    ListMasters(isMaster, count, list, sizeof list);
    if (request.imageNumber > 0) {
        const int wanted = request.imageNumber - 1;
        if (isMaster[wanted]) {
            return wanted;
        }
        ReportError(Line::NotMasterDisk, request.imageNumber, ShownPath(request.image),
                    ErrorText(Either(masters > 0, Line::ItsMasterDisks, Line::ItHoldsNone)), list);
        why = NoMasterWhy::NotMasterDisk;
        return -1;
    }
    if (masters == 1) {
        return last;
    }
    if (masters == 0) {
        ReportError(Line::NoMasterDisk, ShownPath(request.image));
        why = NoMasterWhy::NoMasterDisk;
    } else {
        ReportError(Line::ManyMasterDisks, ShownPath(request.image), list);
        why = NoMasterWhy::ManyMasterDisks;
    }
    return -1;
}

// One walk over the opened file, in the visitor's ways.
class Walk {
public:
    Walk(const Request& request, const Workspace& workspace, ImageVisitor& visitor, const OpenedImages& opened)
        : request_(request), workspace_(workspace), visitor_(visitor), opened_(opened), ways_(visitor.Ways()) {}

    int Run() {
        if (opened_.count == 0 && ways_.noImage == NoImageWay::Refused) {
            SayNoImage(request_);
            return EXIT_FAILED;
        }
        if (ways_.beyond == BeyondWay::Said) {
            SayWhatLiesBeyond(opened_.beyond, request_);
        }
        if (!visitor_.Begin(opened_) || !VisitImages() || !VisitChosenMaster()) {
            return EXIT_FAILED;
        }
        if (visitor_.End() != EXIT_OK || hiddenByLimit_) {
            return EXIT_FAILED;
        }
        // Only a command that tells a file of no image comes here with one.
        if (opened_.count == 0) {
            SayNoImage(request_);
            return EXIT_FAILED;
        }
        return EXIT_OK;
    }

private:
    SeenImage See(int index) const {
        const Recognition recognition = RecognizeImage(workspace_.reader, index, workspace_.areas.buffers[0]);
        return SeenImage{index, recognition, recognition.selected && ReachesPastLimit(workspace_.reader, opened_.size)};
    }

    bool VisitImages() {
        for (int i = 0; i < opened_.count; ++i) {
            if (ways_.masters != MasterWay::ChooseOne && !ImageIsWanted(request_, i)) {
                continue;
            }
            const SeenImage image = See(i);
            if (ways_.beyond == BeyondWay::Said && image.reachesPastLimit) {
                ReportError(Line::ImageReachesPastLimit, ShownPath(request_.image), i + 1);
                // Whether it is a disk of the title cannot be told: not handled.
                hiddenByLimit_ |= image.HiddenByLimit();
            }
            if (!visitor_.Visit(image)) {
                return false;
            }
            isMaster_[i] = image.IsMaster();
            if (ways_.masters == MasterWay::EachReplacingEarlier && image.IsMaster() && !VisitReplacingMaster(image)) {
                return false;
            }
        }
        return true;
    }

    // A later master disk's files are written over those of the one before
    // under the same names: said, so that the loss is not silent.
    bool VisitReplacingMaster(const SeenImage& image) {
        if (lastMaster_ >= 0) {
            ReportError(Line::MasterDiskToo, image.index + 1, lastMaster_ + 1);
        }
        lastMaster_ = image.index;
        return visitor_.VisitMaster(image);
    }

    bool VisitChosenMaster() {
        if (ways_.masters != MasterWay::ChooseOne) {
            return true;
        }
        NoMasterWhy why{};
        const int master = ChooseMasterDisk(request_, isMaster_, opened_.count, why);
        if (master < 0) {
            visitor_.NoMasterChosen(why, isMaster_, opened_.count);
            return false;
        }
        return visitor_.VisitMaster(See(master));
    }

    const Request& request_;
    const Workspace& workspace_;
    ImageVisitor& visitor_;
    const OpenedImages& opened_;
    const WalkWays ways_;
    bool isMaster_[d88::MAX_DISKS] = {};
    int lastMaster_ = -1;  // the last master disk visited, from 0
    bool hiddenByLimit_ = false;
};

}  // namespace

int WalkImageFile(const Request& request, const Workspace& workspace, ImageVisitor& visitor) {
    OpenedImages opened{};
    if (!OpenWantedImages(workspace, request, opened)) {
        return EXIT_FAILED;
    }
    return Walk(request, workspace, visitor, opened).Run();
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
