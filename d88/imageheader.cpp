#include "imageheader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "d88format.h"

namespace d88 {

namespace {

// 2D, 2DD, 2HD, 1D and 1DD.
constexpr std::uint8_t MEDIA_TYPES[] = {0x00, 0x10, 0x20, 0x30, 0x40};

bool IsMediaType(std::uint8_t media) {
    return std::find(std::begin(MEDIA_TYPES), std::end(MEDIA_TYPES), media) != std::end(MEDIA_TYPES);
}

bool IsWriteProtectFlag(std::uint8_t flag) { return flag == 0x00 || flag == 0x10; }

constexpr int SHORT_TABLE_ENTRIES = 160;
constexpr auto SHORT_TABLE_END = static_cast<std::uint32_t>(TRACK_TABLE_OFFSET + TRACK_OFFSET_SIZE * SHORT_TABLE_ENTRIES);

std::uint32_t TrackEntry(const std::uint8_t* header, int track) {
    return GetU32Le(header + TRACK_TABLE_OFFSET + TRACK_OFFSET_SIZE * track);
}

// The least and the greatest non-zero entry of tracks [first, last).
struct EntryRange {
    std::uint32_t least = UINT32_MAX;
    std::uint32_t greatest = 0;
};

EntryRange RangeOf(const std::uint8_t* header, int first, int last) {
    EntryRange range;
    for (int track = first; track < last; ++track) {
        const std::uint32_t offset = TrackEntry(header, track);
        if (offset != 0) {
            range.least = std::min(range.least, offset);
            range.greatest = std::max(range.greatest, offset);
        }
    }
    return range;
}

// How many entries the table holds (see TrackEntries), and whether they
// lie past it and inside `size`: 0 where they do not. An archive's or a
// text's bytes rarely make 164 entries that all lie inside the size the
// same bytes give. One pass, since every header of a file is asked.
int EntriesInside(const std::uint8_t* header, std::uint32_t size) {
    const EntryRange first = RangeOf(header, 0, SHORT_TABLE_ENTRIES);
    if (first.least == SHORT_TABLE_END) {
        return first.greatest <= size ? SHORT_TABLE_ENTRIES : 0;
    }
    const EntryRange last = RangeOf(header, SHORT_TABLE_ENTRIES, MAX_TRACKS);
    const std::uint32_t least = std::min(first.least, last.least);
    const std::uint32_t greatest = std::max(first.greatest, last.greatest);
    return (least == UINT32_MAX || least >= static_cast<std::uint32_t>(D88_HEADER_SIZE)) && greatest <= size
               ? MAX_TRACKS
               : 0;
}

bool FieldsPass(const std::uint8_t* header) {
    return IsWriteProtectFlag(header[WRITE_PROTECT_OFFSET]) && IsMediaType(header[MEDIA_TYPE_OFFSET]) &&
           GetU32Le(header + DISK_SIZE_OFFSET) >= static_cast<std::uint32_t>(D88_HEADER_SIZE);
}

}  // namespace

int TrackEntries(const std::uint8_t* header) {
    return RangeOf(header, 0, SHORT_TABLE_ENTRIES).least == SHORT_TABLE_END ? SHORT_TABLE_ENTRIES : MAX_TRACKS;
}

int ImageTrackEntries(const std::uint8_t* header) {
    return FieldsPass(header) ? EntriesInside(header, GetU32Le(header + DISK_SIZE_OFFSET)) : 0;
}

bool IsImageHeader(const std::uint8_t* header) { return ImageTrackEntries(header) > 0; }

}  // namespace d88
