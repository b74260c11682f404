/*
 * Fills a report on one image, reset by its counts while old array entries stay. Start or
 * StartUnreadable comes first, then each area before its files, since an area notes how many files
 * preceded it. Problems and files past their room are dropped.
 */
#include "list/image_report.h"

#include <cstring>

// Size, kind, name and layout keep their old values here, so they hold good only where readable is
// true.
void ImageReport::StartUnreadable(int imageNumber) {
    number = imageNumber;
    readable = false;
    master = false;
    problemCount = 0;
    areaCount = 0;
    fileCount = 0;
}

void ImageReport::Start(int imageNumber, const D88Reader& reader, const char* kindName, bool isMaster,
                        const MasterLayout& masterLayout) {
    // Comes first, as it clears readable and master.
    StartUnreadable(imageNumber);
    readable = true;
    mediaType = reader.GetMediaType();
    size = reader.GetDiskSize();
    kind = kindName;
    std::memcpy(name, reader.GetDiskName(), sizeof name);
    master = isMaster;
    layout = &masterLayout;
}

void ImageReport::AddProblem(ImageProblemKind problemKind, std::int64_t value) {
    if (problemCount < MAX_PROBLEMS) {
        problems[problemCount++] = ImageProblem{problemKind, value};
    }
}

// A layout has at most MAX_AREAS areas, each read once.
AreaReport& ImageReport::AddArea(int layoutIndex, const AreaState& state) {
    // A full table gives its last entry again, overwritten.
    AreaReport& area = areas[areaCount < MAX_AREAS ? areaCount++ : MAX_AREAS - 1];
    area.area = state.area;
    area.index = layoutIndex;
    area.delivered = state.delivered;
    area.filesBefore = fileCount;
    area.survey.lackCount = 0;
    area.fromCount = 0;
    return area;
}

void ImageReport::AddFile(const CutFile& file) {
    if (fileCount < MAX_FILES) {
        files[fileCount++] = file;
    }
}
