// The D88 image layout: every offset the reader uses, stated once, and the
// little-endian helpers that read its fields byte by byte.
#ifndef D88CUT_D88_D88FORMAT_H
#define D88CUT_D88_D88FORMAT_H

#include <cstddef>
#include <cstdint>

namespace d88 {

constexpr int MAX_DISKS = 64;
constexpr int MAX_TRACKS = 164;
constexpr int D88_HEADER_SIZE = 688;
constexpr int SECTOR_HEADER_SIZE = 16;

// Image header: name, reserved, write protect, media type, size, track table.
constexpr int NAME_OFFSET = 0;
constexpr int NAME_LENGTH = 16;
constexpr int WRITE_PROTECT_OFFSET = 26;
constexpr int MEDIA_TYPE_OFFSET = 27;
constexpr int DISK_SIZE_OFFSET = 28;
constexpr int TRACK_TABLE_OFFSET = 32;
constexpr std::ptrdiff_t TRACK_OFFSET_SIZE = 4;

// The reader positions its stream with a long, which is 32 bits on Windows,
// so no image may start beyond this, and within a track the file is taken to
// end after this byte: every system then gives the same answers.
constexpr std::int64_t MAX_POSITION = 2147483647;

// A walk through a track stops after the record whose index reaches its
// sector count - 1, and counts are 16-bit: no walk visits more records.
constexpr int MAX_TRACK_RECORDS = 65535;

constexpr std::uint16_t GetU16Le(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t GetU32Le(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Where a sector header keeps the status the controller gave when the
// sector was read, and the values a dump records there.
constexpr int STATUS_OFFSET = 8;
constexpr std::uint8_t STATUS_NORMAL = 0x00;
constexpr std::uint8_t STATUS_DELETED = 0x10;  // deleted data, read normally
constexpr std::uint8_t STATUS_ID_CRC = 0xA0;
constexpr std::uint8_t STATUS_DATA_CRC = 0xB0;
constexpr std::uint8_t STATUS_NO_ADDRESS_MARK = 0xE0;
constexpr std::uint8_t STATUS_NO_DATA_MARK = 0xF0;

// Whether a sector with this status was read without error.
constexpr bool StatusIsWhole(std::uint8_t status) { return status == STATUS_NORMAL || status == STATUS_DELETED; }
// Whether its bytes are what the drive returned, though it reported them
// bad; any other status that is not whole leaves bytes that are not the
// sector's.
constexpr bool StatusKeepsBytes(std::uint8_t status) {
    return StatusIsWhole(status) || status == STATUS_ID_CRC || status == STATUS_DATA_CRC;
}

// The 16-byte header in front of every sector's data.
struct SectorHeader {
    std::uint8_t c;
    std::uint8_t h;
    std::uint8_t r;
    std::uint8_t n;
    std::uint16_t sectorCount;  // sectors in this track, as this record claims
    std::uint16_t dataLength;   // bytes of data that follow the header
    std::uint8_t status;        // the controller's status when the sector was read

    static constexpr SectorHeader Parse(const std::uint8_t* p) {
        // Bytes 6, 7 and 9 to 13 (density, deleted mark, reserved) are not used.
        return SectorHeader{p[0], p[1], p[2], p[3], GetU16Le(p + 4), GetU16Le(p + 14), p[STATUS_OFFSET]};
    }

    // C, H, R and N in one word, so that a track's IDs are searched as words.
    constexpr std::uint32_t Id() const { return PackId(c, h, r, n); }

    static constexpr std::uint32_t PackId(std::uint32_t c, std::uint32_t h, std::uint32_t r,
                                          std::uint32_t n) {
        return c | (h << 8) | (r << 16) | (n << 24);
    }
};

}  // namespace d88

#endif
