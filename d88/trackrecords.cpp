// Walking each track's records once per selection, as far as lookups need,
// and finding a sector among the records kept.
#include <algorithm>

#include "d88reader.h"

using namespace d88;

namespace {

bool IsIdByte(int value) { return value >= 0 && value <= 0xFF; }

}  // namespace

void D88Reader::ForgetTracks() {
    walkCount = 0;
    recordsHeld = 0;
}

// The walk of track `track`, or -1 when the track is not there: an offset of
// 0 marks a missing track, one beyond the image's own size points outside
// it. An offset equal to the size is let through. Entries that share an
// offset share one walk.
int D88Reader::WalkOf(int track) {
    if (file == nullptr || track < 0 || track >= MAX_TRACKS) {
        return -1;
    }
    const std::uint32_t offset = trackOffsets[track];
    if (offset == 0 || offset > diskSize) {
        return -1;
    }
    int& hint = walkOfTrack[track];
    if (hint >= 0 && hint < walkCount && walks[hint].offset == offset) {
        return hint;
    }
    for (hint = 0; hint < walkCount; ++hint) {
        if (walks[hint].offset == offset) {
            return hint;
        }
    }
    hint = StartWalk(offset);
    return hint;
}

// Walks are started only for an offset that no walk has, and every offset
// is a track entry's, so there are never more than MAX_TRACKS of them.
int D88Reader::StartWalk(std::uint32_t offset) {
    walks[walkCount] = TrackWalk{offset, recordsHeld, 0, false, std::int64_t{diskOffset} + offset};
    return walkCount++;
}

// Visits the next record of the walk and keeps it; returns its index in the
// record lists, or -1 when it kept none: the track has ended, or the lists
// were full and the walk starts again from the track's first record.
//
// A track ends at a header cut by the end of the file, at a sector count of
// 0 (that record is not kept), or after the record whose index k reaches
// its own count - 1: stopping at k >= count - 1, not only at equality, keeps
// a record that lies about the count from walking into the next track.
int D88Reader::Step(int& walk) {
    TrackWalk* current = &walks[walk];
    int available = 0;
    const std::uint8_t* bytes = blocks.Fetch(current->next, SECTOR_HEADER_SIZE, available);
    const SectorHeader header = available == SECTOR_HEADER_SIZE ? SectorHeader::Parse(bytes) : SectorHeader{};
    if (header.sectorCount == 0) {
        current->finished = true;
        return -1;
    }
    if (!MakeRoom(walk)) {
        return -1;
    }
    current = &walks[walk];
    // A header read whole ends at MAX_POSITION at the latest, so its data
    // starts at a position that fits 32 bits.
    const std::int64_t dataPosition = current->next + SECTOR_HEADER_SIZE;
    const int index = recordsHeld++;
    recordIds[index] = header.Id();
    recordData[index] = DataPlace{static_cast<std::uint32_t>(dataPosition), header.dataLength};
    const int k = current->count++;
    current->finished = k >= header.sectorCount - 1;
    current->next = dataPosition + header.dataLength;
    return index;
}

// Makes room for one more record at the end of the walk, which must then be
// the last walk in the record lists: a walk that another has followed moves
// there. When the lists are full, every walk is forgotten and this one starts
// again from its track's first record; false then.
bool D88Reader::MakeRoom(int& walk) {
    TrackWalk& current = walks[walk];
    const bool atEnd = current.first + current.count == recordsHeld;
    const int needed = atEnd ? 1 : current.count + 1;
    if (recordsHeld + needed > MAX_TRACK_RECORDS) {
        const std::uint32_t offset = current.offset;
        ForgetTracks();
        walk = StartWalk(offset);
        return false;
    }
    if (!atEnd) {
        std::copy_n(recordIds + current.first, current.count, recordIds + recordsHeld);
        std::copy_n(recordData + current.first, current.count, recordData + recordsHeld);
        current.first = recordsHeld;
        recordsHeld += current.count;
    }
    return true;
}

// The index in the record lists of the first record of the track whose ID
// is (c, h, r, n), or -1. The walk goes on only as far as that record.
int D88Reader::FindRecord(int track, int c, int h, int r, int n) {
    int walk = WalkOf(track);
    if (walk < 0 || !IsIdByte(c) || !IsIdByte(h) || !IsIdByte(r) || !IsIdByte(n)) {
        return -1;
    }
    const std::uint32_t id = SectorHeader::PackId(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(h),
                                                  static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(n));
    const std::uint32_t* first = recordIds + walks[walk].first;
    const std::uint32_t* last = first + walks[walk].count;
    const std::uint32_t* found = std::find(first, last, id);
    if (found != last) {
        return static_cast<int>(found - recordIds);
    }
    while (!walks[walk].finished) {
        const int index = Step(walk);
        if (index >= 0 && recordIds[index] == id) {
            return index;
        }
    }
    return -1;
}
