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
    int chunk = 0;
    runNotes.count = 0;
    // A short sector ends the run uncounted, though its bytes are in place.
    // After a successful read every ID field is a stored byte and the track
    // index below MAX_TRACKS, so the step cannot overflow. Each chunk reads
    // as ReadSector reads it, its status noted on the way.
    WalkRun(RunPosition{track, c, h, r}, 128 << n, length, firstSector, lastSector,
            [&](const RunPosition& at, int needed) {
                const int index = FindRecord(at.track, at.c, at.h, at.r, n);
                if (index < 0) {
                    return false;
                }
                NoteStatus(chunk++, recordStatus[index]);
                if (ReadRecord(index, buffer + total, needed) < needed) {
                    return false;
                }
                total += needed;
                return true;
            });
    return total;
}

void D88Reader::NoteStatus(int chunk, std::uint8_t status) {
    if (StatusIsWhole(status)) {
        return;
    }
    if (runNotes.count < MAX_RUN_NOTES) {
        runNotes.chunks[runNotes.count] = chunk;
        runNotes.statuses[runNotes.count] = status;
    }
    ++runNotes.count;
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
