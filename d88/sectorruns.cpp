// Runs of consecutive sectors, and the list of a track's sector IDs.
#include "d88reader.h"
#include "sectorstep.h"

using namespace d88;

namespace {
// 128 << 23 is the largest sector size that an int holds.
constexpr int MAX_SIZE_CODE = 23;
}  // namespace

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, std::uint8_t* buffer,
                           int length) {
    if (n < 0 || n > MAX_SIZE_CODE) {
        return 0;
    }
    int total = 0;
    // A short sector ends the run uncounted, though its bytes are in place.
    // After a successful read every ID field is a stored byte and the track
    // index below MAX_TRACKS, so the step cannot overflow.
    WalkRun(RunPosition{track, c, h, r}, 128 << n, length, firstSector, lastSector,
            [&](const RunPosition& at, int needed) {
                if (ReadSector(at.track, at.c, at.h, at.r, n, buffer + total, needed) < needed) {
                    return false;
                }
                total += needed;
                return true;
            });
    return total;
}

int D88Reader::ReadSectorIds(int track, std::uint8_t* buffer, int length) {
    if (!WalkTrack(track)) {
        return 0;
    }
    FinishWalk();
    int stored = 0;
    for (int i = 0; i < walk.count && length - stored >= 4; ++i) {
        const std::uint32_t id = recordIds[i];
        for (int byte = 0; byte < 4; ++byte) {
            buffer[stored + byte] = static_cast<std::uint8_t>(id >> (8 * byte));
        }
        stored += 4;
    }
    return stored;
}
