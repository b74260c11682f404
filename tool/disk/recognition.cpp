#include "recognition.h"

#include "master_layout.h"
#include "messages.h"
#include "platform.h"
#include "shown_path.h"

namespace {

// "ファイルをオープンできません.\n"
constexpr char OPEN_FAILED_MESSAGE[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1.\n";

bool OpenImage(D88Reader& reader, const char* path) {
    if (!reader.OpenStream(OpenImageFile(path))) {
        ReportJapaneseError(OPEN_FAILED_MESSAGE);
        return false;
    }
    return true;
}

}  // namespace

int OpenWantedImages(D88Reader& reader, const Options& options) {
    if (!OpenImage(reader, options.image)) {
        return -1;
    }
    const int diskCount = reader.GetDiskCount();
    if (options.imageNumber > diskCount) {
        ReportError("no image %d in %s: it holds %d\n", options.imageNumber, ShownPath(options.image), diskCount);
        return -1;
    }
    return diskCount;
}

bool ImageIsWanted(const Options& options, int index) {
    return options.imageNumber == 0 || options.imageNumber == index + 1;
}

Recognition RecognizeImage(D88Reader& reader, int index, std::uint8_t* buffer) {
    // A failed selection leaves nothing readable, so the label read fails.
    const bool selected = reader.SelectDisk(index);
    reader.SetSectorRange(LABEL_SECTOR_RANGE.first, LABEL_SECTOR_RANGE.last);
    const SectorAddress& sector = LABEL_SECTOR;
    const int delivered = reader.ReadSector(sector.Track(), sector.c, sector.h, sector.r, sector.n, buffer, LABEL_LENGTH);
    return Recognition{selected, RecognizeLabel(buffer, delivered), delivered};
}
