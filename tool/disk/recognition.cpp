#include "disk/recognition.h"

#include "disk/master_layout.h"

Recognition RecognizeImage(D88Reader& reader, int index, std::uint8_t* buffer) {
    // A failed selection leaves nothing readable, so the label read fails.
    const bool selected = reader.SelectDisk(index);
    const SectorAddress& sector = LABEL_SECTOR;
    const int delivered = reader.ReadSector(sector.Track(), sector.c, sector.h, sector.r, sector.n, buffer, LABEL_LENGTH);
    return Recognition{selected, RecognizeLabel(buffer, delivered), delivered};
}
