// Finding the images of a file, selecting one, and single-sector lookup.
#include "d88reader.h"

#include <algorithm>

using namespace d88;

D88Reader::D88Reader() noexcept
    : file(nullptr),
      diskCount(0),
      firstSector(1),
      lastSector(16),
      diskOffsets{},
      diskSize(0),
      diskOffset(0),
      trackOffsets{},
      mediaType(-1),
      diskName{} {}

D88Reader::~D88Reader() { Close(); }

bool D88Reader::Open(const char* path) {
    Close();
    if (path == nullptr) {
        return true;
    }
    // A new file never inherits the selection of the old one.
    ClearSelection();
    file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    ScanImages();
    // Some systems open a directory as a stream that then fails every read;
    // a path that cannot be read at all holds no image file.
    if (diskCount == 0 && std::ferror(file) != 0) {
        Close();
        return false;
    }
    return true;
}

void D88Reader::Close() {
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    diskCount = 0;
    mediaType = -1;
}

void D88Reader::ClearSelection() {
    diskOffset = -1;
    mediaType = -1;
    diskSize = 0;
    std::fill(diskName, diskName + NAME_LENGTH, '\0');
}

// Image k + 1 starts where image k's size field says image k ends.
void D88Reader::ScanImages() {
    diskCount = 0;
    std::int64_t position = 0;
    std::uint8_t header[D88_HEADER_SIZE];
    while (diskCount < MAX_DISKS) {
        // SeekTo refuses positions beyond MAX_POSITION, which ends the scan.
        if (!SeekTo(position) || !ReadBytes(header, D88_HEADER_SIZE)) {
            return;
        }
        diskOffsets[diskCount] = static_cast<int>(position);
        ++diskCount;
        const std::uint32_t size = GetU32Le(header + DISK_SIZE_OFFSET);
        // A size that cannot hold its own header would find this same image
        // again and again: count it once and stop.
        if (size < static_cast<std::uint32_t>(D88_HEADER_SIZE)) {
            return;
        }
        position += size;
    }
}

bool D88Reader::SelectDisk(int index) {
    if (file == nullptr) {
        return false;
    }
    ClearSelection();
    if (index < 0 || index >= diskCount) {
        return false;
    }
    std::uint8_t header[D88_HEADER_SIZE];
    if (!SeekTo(diskOffsets[index]) || !ReadBytes(header, D88_HEADER_SIZE)) {
        return false;
    }
    for (int i = 0; i < MAX_TRACKS; ++i) {
        trackOffsets[i] = GetU32Le(header + TRACK_TABLE_OFFSET + TRACK_OFFSET_SIZE * i);
    }
    mediaType = header[MEDIA_TYPE_OFFSET];
    diskSize = GetU32Le(header + DISK_SIZE_OFFSET);
    const std::uint8_t* name = header + NAME_OFFSET;
    const std::uint8_t* nameEnd = std::find(name, name + NAME_LENGTH, std::uint8_t{0});
    std::transform(name, nameEnd, diskName, [](std::uint8_t b) { return static_cast<char>(b); });
    diskOffset = diskOffsets[index];
    return true;
}

void D88Reader::SetSectorRange(int first, int last) {
    firstSector = first;
    lastSector = last;
}

int D88Reader::ReadSector(int track, int c, int h, int r, int n, std::uint8_t* buffer, int length) {
    if (length < 0 || !SeekToTrack(track)) {
        return 0;
    }
    SectorHeader header{};
    for (int k = 0; ReadSectorHeader(header); ++k) {
        if (header.HasId(c, h, r, n)) {
            const int wanted = std::min<int>(header.dataLength, length);
            if (wanted == 0) {
                return 0;
            }
            // The file may end inside the data: report what arrived.
            return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(wanted), file));
        }
        // Each record states the track's sector count; stopping once k reaches
        // it, not only at equality, keeps a record that lies about the count
        // from walking the search into the next track.
        if (!SkipSectorData(header) || k >= header.sectorCount - 1) {
            return 0;
        }
    }
    return 0;
}

bool D88Reader::SeekTo(std::int64_t position) {
    if (position < 0 || position > MAX_POSITION) {
        return false;
    }
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
}

bool D88Reader::ReadBytes(std::uint8_t* buffer, int length) {
    return std::fread(buffer, 1, static_cast<std::size_t>(length), file) ==
           static_cast<std::size_t>(length);
}

// An offset of 0 marks a missing track; one beyond the image's own size
// points outside it. An offset equal to the size is let through.
bool D88Reader::SeekToTrack(int track) {
    if (file == nullptr || track < 0 || track >= MAX_TRACKS) {
        return false;
    }
    const std::uint32_t offset = trackOffsets[track];
    if (offset == 0 || offset > diskSize) {
        return false;
    }
    return SeekTo(std::int64_t{diskOffset} + offset);
}

// A record whose sector count is 0 ends the track like a missing record.
bool D88Reader::ReadSectorHeader(SectorHeader& header) {
    std::uint8_t bytes[SECTOR_HEADER_SIZE];
    if (!ReadBytes(bytes, SECTOR_HEADER_SIZE)) {
        return false;
    }
    header = SectorHeader::Parse(bytes);
    return header.sectorCount != 0;
}

bool D88Reader::SkipSectorData(const SectorHeader& header) {
    return std::fseek(file, static_cast<long>(header.dataLength), SEEK_CUR) == 0;
}
