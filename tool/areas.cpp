#include "areas.h"

#include <algorithm>

#include "reader_and_buffers.h"
#include "sectorstep.h"

std::uint8_t* BufferOf(const MasterArea& area) {
    return area.buffer == AreaBuffer::Primary ? primaryBuffer : secondaryBuffer;
}

int LoadArea(const MasterArea& area, std::uint8_t* buffer, int length) {
    std::fill(buffer, buffer + length, std::uint8_t{0});
    const SectorAddress& start = area.start;
    return imageReader.ReadSectors(start.Track(), start.c, start.h, start.r, start.n, buffer, length);
}

// The sectors are stepped through as a run of sectors steps, each read into
// a scratch sector of its own so that no area buffer changes.
void SurveyArea(const MasterArea& area, AreaSurvey& survey) {
    static std::uint8_t sector[AREA_BUFFER_SIZE];
    survey.lackCount = 0;
    const int size = area.start.SectorSize();
    d88::RunPosition at{area.start.Track(), area.start.c, area.start.h, area.start.r};
    for (int done = 0; done < area.length && survey.lackCount < AreaSurvey::MAX_LACKS; done += size) {
        const int needed = std::min(size, area.length - done);
        const int held = imageReader.ReadSector(at.track, at.c, at.h, at.r, area.start.n, sector, needed);
        if (held < needed) {
            survey.lacks[survey.lackCount++] = SectorLack{at.c, at.h, at.r, held, needed};
        }
        at = d88::NextInRun(at, MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
    }
}
