// How a run of sectors steps from one sector to the next: through the
// sector numbers of a side, then to the other head of the cylinder, then to
// the next cylinder. The track index moves with H and C, never derived from
// them, so the caller's starting track and ID must agree.
#ifndef D88CUT_D88_SECTORSTEP_H
#define D88CUT_D88_SECTORSTEP_H

namespace d88 {

struct RunPosition {
    int track;
    int c;
    int h;
    int r;
};

// The sector after `at` in a run over sides numbered `firstSector` to
// `lastSector`.
constexpr RunPosition NextInRun(RunPosition at, int firstSector, int lastSector) {
    if (at.r != lastSector) {
        ++at.r;
        return at;
    }
    ++at.track;
    if (at.h == 0) {
        at.h = 1;
    } else {
        at.h = 0;
        ++at.c;
    }
    at.r = firstSector;
    return at;
}

// Visits the sectors of a run of `length` bytes from `start` on, sectors of
// `sectorSize` bytes of which the last may be needed only in part:
// visit(at, needed) for each, until it returns false. The one walk of a run
// that the reader's runs and every caller that looks at a run's sectors
// share.
template <typename Visit>
constexpr void WalkRun(RunPosition start, int sectorSize, int length, int firstSector, int lastSector, Visit visit) {
    RunPosition at = start;
    for (int done = 0; done < length; done += sectorSize) {
        const int needed = length - done < sectorSize ? length - done : sectorSize;
        if (!visit(at, needed)) {
            return;
        }
        at = NextInRun(at, firstSector, lastSector);
    }
}

}  // namespace d88

#endif
