#include "imageheader.h"

#include <algorithm>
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

// An archive's or a text's bytes rarely make 164 entries that all lie
// inside the size the same bytes give.
bool TracksLieInside(const std::uint8_t* header, std::uint32_t size) {
    const int entries = TrackEntries(header);
    const std::uint32_t first = entries == MAX_TRACKS ? static_cast<std::uint32_t>(D88_HEADER_SIZE) : SHORT_TABLE_END;
    for (int track = 0; track < entries; ++track) {
        const std::uint32_t offset = TrackEntry(header, track);
        if (offset != 0 && (offset < first || offset > size)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int TrackEntries(const std::uint8_t* header) {
    for (int track = 0; track < SHORT_TABLE_ENTRIES; ++track) {
        if (TrackEntry(header, track) == SHORT_TABLE_END) {
            return SHORT_TABLE_ENTRIES;
        }
    }
    return MAX_TRACKS;
}

bool IsImageHeader(const std::uint8_t* header) {
    const std::uint32_t size = GetU32Le(header + DISK_SIZE_OFFSET);
    return IsWriteProtectFlag(header[WRITE_PROTECT_OFFSET]) && IsMediaType(header[MEDIA_TYPE_OFFSET]) &&
           size >= static_cast<std::uint32_t>(D88_HEADER_SIZE) && TracksLieInside(header, size);
}

}  // namespace d88
