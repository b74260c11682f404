/*
 * Keeps two records of one area read: the byte spans that did not arrive, and the sectors worth
 * telling of. Add and AddSector fill them during a read, and the queries clip each entry to the
 * asked range and sum or count what is left. Both lists stay in order of place, which the early
 * stop in MissingIn relies on.
 */
#include "disk/area_holes.h"

#include <algorithm>

void AreaHoles::Add(int start, int length) {
    // Only the last span is tried, as holes come in rising order: 0 to 1023, then 1024 to 2047,
    // become one span of 2048 bytes.
    if (count > 0 && spans[count - 1].start + spans[count - 1].length == start) {
        spans[count - 1].length += length;
    } else if (count < MAX_AREA_SECTORS) {
        spans[count++] = ByteRange{start, length};
    }
}

int AreaHoles::MissingIn(int start, int length) const {
    const std::int64_t end = std::int64_t{start} + length;
    std::int64_t missing = 0;
    for (int i = 0; i < count && spans[i].start < end; ++i) {
        // A hole of 1024 bytes at 1024, asked for 1024 bytes from 1536, is clipped to 1536 up to
        // 2048 and adds 512.
        const std::int64_t from = std::max<std::int64_t>(start, spans[i].start);
        const std::int64_t to = std::min(end, spans[i].start + spans[i].length);
        missing += std::max<std::int64_t>(0, to - from);
    }
    return static_cast<int>(missing);
}

int AreaHoles::ErrorBytesIn(int start, int length) const {
    const std::int64_t end = std::int64_t{start} + length;
    std::int64_t bytes = 0;
    for (int i = 0; damagedCount > 0 && i < sectorCount; ++i) {
        const SectorReading& sector = sectors[i];
        if (sector.condition != SectorCondition::ReadWithErrors) {
            continue;
        }
        const std::int64_t from = std::max<std::int64_t>(start, sector.place);
        // Ends at the bytes held, not those needed: the rest of a short sector is a hole, which
        // MissingIn counts.
        const std::int64_t to = std::min<std::int64_t>(end, sector.place + sector.held);
        bytes += std::max<std::int64_t>(0, to - from);
    }
    return static_cast<int>(bytes);
}

void AreaHoles::AddSector(const SectorReading& sector) {
    if (sectorCount < MAX_AREA_SECTORS) {
        // Kept in the order of the run: a sector found held twice once the
        // run left its track goes before those read after it.
        int at = sectorCount++;
        for (; at > 0 && sectors[at - 1].place > sector.place; --at) {
            sectors[at] = sectors[at - 1];
        }
        sectors[at] = sector;
        // Counts missing sectors as well as those with errors; at zero, ErrorBytesIn and DamagedIn
        // skip their loops.
        damagedCount += sector.condition == SectorCondition::Whole ? 0 : 1;
        anyCopiesDiffer |= sector.copiesDiffer;
    }
}

int AreaHoles::DamagedIn(int start, int length, const SectorReading** found, int room) const {
    int total = 0;
    for (int i = 0; damagedCount > 0 && i < sectorCount; ++i) {
        const SectorReading& sector = sectors[i];
        const bool damaged = sector.condition == SectorCondition::ReadWithErrors || sector.MissingByStatus();
        if (damaged && sector.Overlaps(start, length)) {
            if (total < room) {
                // Points into this object's own array, so a later AddSector may shift another
                // sector under it.
                found[total] = &sector;
            }
            // Counted even when `found` is full, so the caller can tell how many were left out.
            ++total;
        }
    }
    return total;
}

int AreaHoles::DumpsIn(int start, int length) const {
    unsigned seen = 0;
    std::int64_t kept = 0;
    for (int i = 0; i < sectorCount; ++i) {
        const SectorReading& sector = sectors[i];
        if (sector.Overlaps(start, length)) {
            kept += std::min<std::int64_t>(std::int64_t{start} + length, sector.place + sector.needed) -
                    std::max(start, sector.place);
            // One bit for each dump, so a dump that gave several sectors counts once; a sector
            // with no bytes held names none.
            seen |= sector.held > 0 ? 1U << sector.dump : 0U;
        }
    }
    // The sectors that the first dump gave whole are not kept.
    seen |= kept < length ? 1U : 0U;
    int dumps = 0;
    // Each round clears the lowest set bit.
    for (; seen != 0; seen &= seen - 1) {
        ++dumps;
    }
    return dumps;
}
