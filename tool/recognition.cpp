/*
 * Opens the image file in the shared reader and tells a disk by its label. OpenImage must succeed
 * before RecognizeImage, which leaves its image selected and overwrites the start of
 * `primaryBuffer`.
 */
#include "recognition.h"

#include "master_layout.h"
#include "messages.h"
#include "platform.h"
#include "reader_and_buffers.h"

namespace {

// "ファイルをオープンできません.\n"
constexpr char OPEN_FAILED_MESSAGE[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1.\n";

}  // namespace

bool OpenImage(const char* path) {
    if (!imageReader.OpenStream(OpenImageFile(path))) {
        ReportJapaneseError(OPEN_FAILED_MESSAGE);
        return false;
    }
    return true;
}

Recognition RecognizeImage(int index) {
    // A failed selection leaves nothing readable, so the label read fails.
    const bool selected = imageReader.SelectDisk(index);
    // This range stays set in the shared reader after the return.
    imageReader.SetSectorRange(LABEL_FIRST_SECTOR, LABEL_LAST_SECTOR);
    const SectorAddress& sector = LABEL_SECTOR;
    const int delivered = imageReader.ReadSector(sector.Track(), sector.c, sector.h, sector.r, sector.n,
                                                 primaryBuffer, LABEL_LENGTH);
    // `delivered` bounds the label, since the shared buffer may hold older bytes beyond it.
    return Recognition{selected, RecognizeLabel(primaryBuffer, delivered), delivered};
}
