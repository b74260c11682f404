// What a salvage read of an area found: the span of each sector that is
// missing, and the part of each short one past the bytes it holds; and how
// each sector came out: whole, read with errors, or missing, with the
// status its dump recorded and the copies its track holds. The zeros
// standing in the area's buffer are told from the disk's own bytes only
// through these.
#ifndef D88CUT_TOOL_AREA_HOLES_H
#define D88CUT_TOOL_AREA_HOLES_H

#include <cstdint>

#include "disk/byte_range.h"
#include "disk/master_layout.h"

// The most sectors an area has: one for every 128 bytes of a buffer.
constexpr int MAX_AREA_SECTORS = AREA_BUFFER_SIZE / SectorSizeOf(0);

// How a sector's bytes came out of a read: as the disk holds them; as the
// dump holds them though the drive reported them bad; or not at all, where
// the track holds no copy or the bytes it holds are not the sector's.
enum class SectorCondition : std::uint8_t { Whole,
                                            ReadWithErrors,
                                            Missing };

// One sector of an area as a salvage read took it. A value of its own, so
// that where its bytes came from can be told sector by sector.
struct SectorReading {
    SectorAddress at;
    int place;            // where its bytes start in the area
    int needed;           // bytes the area needs of it
    int held;             // bytes of them that arrived
    std::uint8_t status;  // the status byte of the copy taken
    std::uint8_t copies;  // records of its ID on the track, at most 255 told
    std::uint8_t copy;    // the copy taken, from 1; 0 where there is none
    bool copiesDiffer;    // two whole copies hold different bytes
    SectorCondition condition;
    // Of several dumps: the one the bytes came from, from 0, and a later
    // one whose whole copy holds other bytes (0 where none does). No member
    // has an initializer of its own, so that the run's static storage of
    // them is zeros from the start, with nothing to construct; a value made
    // with braces has zeros where it names none.
    std::uint8_t dump;
    std::uint8_t differingDump;

    // Missing because of what its dump recorded, not because it is not there.
    bool MissingByStatus() const { return condition == SectorCondition::Missing && copies > 0; }
    bool Overlaps(int start, int length) const { return Overlap(ByteRange{place, needed}, ByteRange{start, length}); }
};

// The holes of one area, counted from its start, in order and apart: at
// most one for each sector; and, in the order of its run, its sectors that
// did not come out whole or are held twice: a whole area keeps none.
struct AreaHoles {
    int count;
    ByteRange spans[MAX_AREA_SECTORS];
    int sectorCount;
    SectorReading sectors[MAX_AREA_SECTORS];
    int damagedCount;  // of them, those not whole
    bool anyCopiesDiffer;
    // Of several dumps, set by their read: two whole copies differ; some
    // bytes came from a dump after the first.
    bool anyDumpsDiffer;
    bool anyFromOtherDumps;

    void Clear() {
        count = 0;
        sectorCount = 0;
        damagedCount = 0;
        anyCopiesDiffer = false;
        anyDumpsDiffer = false;
        anyFromOtherDumps = false;
    }
    // A hole past those held; one that meets the last joins it.
    void Add(int start, int length);
    // The bytes of [start, start + length) that lie in a hole.
    int MissingIn(int start, int length) const;
    // The bytes of [start, start + length) in sectors read with errors.
    int ErrorBytesIn(int start, int length) const;
    void AddSector(const SectorReading& sector);
    // Of the sectors whose bytes lie in [start, start + length), the first
    // `room` that were read with errors or missing by their status, in
    // order, into `found`; returns how many there are in all.
    int DamagedIn(int start, int length, const SectorReading** found, int room) const;
    // How many dumps gave the bytes of [start, start + length) that arrived:
    // those of the sectors kept, and the first where some lie in none.
    int DumpsIn(int start, int length) const;
};

#endif
