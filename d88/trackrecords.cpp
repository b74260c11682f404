// Walking the records of one track at a time, as far as lookups need, and
// finding a sector among the records kept.
#include <algorithm>

#include "d88reader.h"

using namespace d88;

namespace {

bool IsIdByte(int value) { return value >= 0 && value <= 0xFF; }

}  // namespace

void D88Reader::ForgetTrack() {
    walk = TrackWalk{0, 0, false, false, 0, true};
}

// Whether track `track` is there, with its walk made current: an offset of
// 0 marks a missing track, one beyond the image's own size points outside
// it. An offset equal to the size is let through. Entries that share an
// offset share the walk; any other offset starts a walk of its own.
bool D88Reader::WalkTrack(int track) {
    if (file == nullptr || track < 0 || track >= MAX_TRACKS) {
        return false;
    }
    const std::uint32_t offset = trackOffsets[track];
    if (offset == 0 || offset > diskSize) {
        return false;
    }
    if (walk.offset != offset) {
        damageSeen |= !walk.rising;
        walk = TrackWalk{offset, 0, false, false, std::int64_t{diskOffset} + offset, true};
    }
    return true;
}

// Visits the next record of the walk and keeps it; false when the track has
// ended.
//
// A track ends at a header cut by the end of the file, at a sector count of
// 0 (that record is not kept), or after the record whose index k reaches
// its own count - 1: stopping at k >= count - 1, not only at equality, keeps
// a record that lies about the count from walking into the next track. As
// counts are 16-bit, no walk keeps more than MAX_TRACK_RECORDS records.
bool D88Reader::Step() {
    if (walk.finished) {
        return false;
    }
    int available = 0;
    const std::uint8_t* bytes = blocks.Fetch(walk.next, SECTOR_HEADER_SIZE, available);
    const SectorHeader header = available == SECTOR_HEADER_SIZE ? SectorHeader::Parse(bytes) : SectorHeader{};
    if (header.sectorCount == 0) {
        walk.finished = true;
        walk.endedAtHeader = true;
        return false;
    }
    // A header read whole ends at MAX_POSITION at the latest, so its data
    // starts at a position that fits 32 bits.
    const std::int64_t dataPosition = walk.next + SECTOR_HEADER_SIZE;
    const int k = walk.count++;
    recordIds[k] = header.Id();
    recordData[k] = DataPlace{static_cast<std::uint32_t>(dataPosition), header.dataLength};
    recordStatus[k] = header.status;

    walk.finished = k >= header.sectorCount - 1;
    walk.next = dataPosition + header.dataLength;
    return true;
}

void D88Reader::FinishWalk() {
    while (Step()) {
        NoteRise();
    }
}

// Whether the record kept last keeps the walk in rising order of sector
// numbers R, as a track usually holds them: while it is, no ID is held
// twice.
void D88Reader::NoteRise() {
    const int last = walk.count - 1;
    walk.rising &= last == 0 || (recordIds[last] >> 16 & 0xFFu) > (recordIds[last - 1] >> 16 & 0xFFu);
}

// The index among the kept records of the first record of the track whose
// ID is (c, h, r, n), or -1. The walk goes on only as far as that record.
int D88Reader::FindRecord(int track, int c, int h, int r, int n) {
    if (!WalkTrack(track) || !IsIdByte(c) || !IsIdByte(h) || !IsIdByte(r) || !IsIdByte(n)) {
        return -1;
    }
    const std::uint32_t id = SectorHeader::PackId(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(h),
                                                  static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(n));
    const std::uint32_t* first = recordIds;
    const std::uint32_t* last = first + walk.count;
    const std::uint32_t* found = std::find(first, last, id);
    if (found != last) {
        return static_cast<int>(found - first);
    }
    while (Step()) {
        NoteRise();
        if (recordIds[walk.count - 1] == id) {
            return walk.count - 1;
        }
    }
    return -1;
}

bool D88Reader::DamageSeen() const { return damageSeen || !walk.rising; }

void D88Reader::ClearDamageSeen() { damageSeen = false; }

D88Reader::RecordPlace D88Reader::PlaceOf(int index) {
    const DataPlace& data = recordData[index];
    // The bytes the file holds of the data, as ReadSector would copy them.
    int available = 0;
    blocks.Fetch(data.position, data.length, available);
    return RecordPlace{std::int64_t{data.position} - SECTOR_HEADER_SIZE, data.position, recordIds[index], available,
                       recordStatus[index]};
}

bool D88Reader::LocateSector(int track, int c, int h, int r, int n, RecordPlace& place) {
    const int index = FindRecord(track, c, h, r, n);
    if (index < 0) {
        return false;
    }
    place = PlaceOf(index);
    return true;
}

int D88Reader::ListRecordPlaces(int track, int first, RecordPlace* places, int room, std::int64_t& endHeader) {
    endHeader = -1;
    if (!WalkTrack(track)) {
        return 0;
    }
    FinishWalk();
    for (int i = 0; first >= 0 && first + i < walk.count && i < room; ++i) {
        places[i] = PlaceOf(first + i);
    }
    if (walk.endedAtHeader) {
        endHeader = walk.next;
    }
    return walk.count;
}

// Whether two kept records hold the same data, compared a piece at a time:
// a fetch of one may reuse the block that holds the other.
bool D88Reader::SameData(int first, int second) {
    const DataPlace& a = recordData[first];
    const DataPlace& b = recordData[second];
    if (a.length != b.length) {
        return false;
    }
    constexpr int PIECE = 256;
    std::uint8_t piece[PIECE];
    for (int done = 0; done < a.length; done += PIECE) {
        const int length = std::min(PIECE, a.length - done);
        int fromA = 0;
        const std::uint8_t* bytesA = blocks.Fetch(std::int64_t{a.position} + done, length, fromA);
        std::copy_n(bytesA, fromA, piece);
        int fromB = 0;
        const std::uint8_t* bytesB = blocks.Fetch(std::int64_t{b.position} + done, length, fromB);
        if (fromA != fromB || !std::equal(piece, piece + fromA, bytesB)) {
            return false;
        }
    }
    return true;
}

bool D88Reader::ChooseSector(int track, int c, int h, int r, int n, SectorCopies& found) {
    const int first = FindRecord(track, c, h, r, n);
    if (first < 0) {
        found = SectorCopies{0, 0, 0, false, -1};
        return false;
    }
    FinishWalk();
    found = SectorCopies{1, 1, recordStatus[first], false, first};
    if (walk.rising) {
        return true;
    }
    const std::uint32_t id = recordIds[first];
    int firstWhole = StatusIsWhole(recordStatus[first]) ? first : -1;
    // Another copy is rare: the rest of the track is only compared.
    for (int i = first + 1; i < walk.count; ++i) {
        if (recordIds[i] != id) {
            continue;
        }
        ++found.copies;
        if (!StatusIsWhole(recordStatus[i])) {
            continue;
        }
        if (firstWhole < 0) {
            firstWhole = i;
            found.copy = found.copies;
        } else if (!found.wholeCopiesDiffer && !SameData(firstWhole, i)) {
            found.wholeCopiesDiffer = true;
        }
    }
    found.record = firstWhole < 0 ? first : firstWhole;
    found.status = recordStatus[found.record];
    return true;
}

bool D88Reader::MayHoldCopies(int track) {
    if (!WalkTrack(track)) {
        return false;
    }
    FinishWalk();
    return !walk.rising;
}

int D88Reader::ReadChosen(const SectorCopies& found, std::uint8_t* buffer, int length) {
    if (found.record < 0 || found.record >= walk.count || length < 0) {
        return 0;
    }
    return ReadRecord(found.record, buffer, length);
}

bool D88Reader::LocateChosen(const SectorCopies& found, RecordPlace& place) {
    if (found.record < 0 || found.record >= walk.count) {
        return false;
    }
    place = PlaceOf(found.record);
    return true;
}

const std::uint8_t* D88Reader::ChosenBytes(const SectorCopies& found, int length, int& available) {
    available = 0;
    if (found.record < 0 || found.record >= walk.count || length <= 0) {
        return nullptr;
    }
    const DataPlace& data = recordData[found.record];
    return blocks.Fetch(data.position, std::min<int>(data.length, length), available);
}

int D88Reader::ReadAt(std::int64_t position, std::uint8_t* buffer, int length) {
    if (file == nullptr || position < 0 || length <= 0) {
        return 0;
    }
    int available = 0;
    const std::uint8_t* bytes = blocks.Fetch(position, std::min(length, BlockReader::BLOCK_SIZE), available);
    std::copy_n(bytes, available, buffer);
    return available;
}
