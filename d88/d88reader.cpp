// Finding the images of a file, selecting one, and single-sector lookup.
#include "d88reader.h"

#include <algorithm>

#include "imageheader.h"

using namespace d88;

// The record lists are left as they are: clearing 770 KiB for every reader
// would cost more than most runs, and nothing is read from them beyond the
// walk's `count`.
// cppcheck-suppress uninitMemberVar
D88Reader::D88Reader() noexcept
    : file(nullptr),
      diskCount(0),
      scanEnd(0),
      scanStop(ScanStop::NoWholeHeader),
      firstSector(1),
      lastSector(16),
      diskOffsets{},
      diskSize(0),
      diskOffset(0),
      trackOffsets{},
      mediaType(-1),
      diskName{},
      walk{},
      damageSeen(false) {}

D88Reader::~D88Reader() { Close(); }

bool D88Reader::Open(const char* path) {
    if (path == nullptr) {
        Close();
        return true;
    }
    return OpenStream(std::fopen(path, "rb"));
}

bool D88Reader::OpenStream(std::FILE* stream) {
    Close();
    // A new file never inherits the selection of the old one.
    ClearSelection();
    file = stream;
    if (file == nullptr) {
        return false;
    }
    // Tracks are read through the reader's own block, headers a few at a
    // time; a stream buffer would only copy them once more.
    std::setvbuf(file, nullptr, _IONBF, 0);
    blocks.Reset(file);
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
    blocks.Reset(nullptr);
    diskCount = 0;
    scanEnd = 0;
    scanStop = ScanStop::NoWholeHeader;
    mediaType = -1;
}

void D88Reader::ClearSelection() {
    diskOffset = -1;
    mediaType = -1;
    diskSize = 0;
    std::fill(diskName, diskName + NAME_LENGTH, '\0');
    ForgetTrack();
}

// Image k + 1 starts where image k's size field says image k ends. The
// first header that is no image's ends the list, as the end of the file
// does: what follows it would be found by its size, which means nothing.
// An image's size holds at least its header, so every step moves on.
void D88Reader::ScanImages() {
    diskCount = 0;
    scanEnd = 0;
    scanStop = ScanStop::NoWholeHeader;
    std::uint8_t header[D88_HEADER_SIZE];
    while (ReadHeaderAt(scanEnd, header)) {
        if (!IsImageHeader(header)) {
            scanStop = ScanStop::NotAnImage;
            return;
        }
        if (diskCount == MAX_DISKS) {
            scanStop = ScanStop::AnotherImage;
            return;
        }
        diskOffsets[diskCount] = static_cast<int>(scanEnd);
        ++diskCount;
        scanEnd += GetU32Le(header + DISK_SIZE_OFFSET);
    }
}

// SeekTo refuses positions beyond MAX_POSITION, which ends the scan.
bool D88Reader::ReadHeaderAt(std::int64_t position, std::uint8_t* header) {
    return SeekTo(position) && ReadBytes(header, D88_HEADER_SIZE);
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
    // The file may have changed since the scan.
    const int entries = ReadHeaderAt(diskOffsets[index], header) ? ImageTrackEntries(header) : 0;
    if (entries == 0) {
        return false;
    }
    for (int i = 0; i < MAX_TRACKS; ++i) {
        trackOffsets[i] = i < entries ? GetU32Le(header + TRACK_TABLE_OFFSET + TRACK_OFFSET_SIZE * i) : 0;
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
    if (length < 0) {
        return 0;
    }
    const int index = FindRecord(track, c, h, r, n);
    if (index < 0) {
        return 0;
    }
    damageSeen |= !StatusIsWhole(recordStatus[index]);
    return ReadRecord(index, buffer, length);
}

int D88Reader::ReadRecord(int index, std::uint8_t* buffer, int length) {
    const DataPlace& data = recordData[index];
    const int wanted = std::min<int>(data.length, length);
    if (wanted == 0) {
        return 0;
    }
    // The file may end inside the data: report what arrived.
    int available = 0;
    const std::uint8_t* bytes = blocks.Fetch(data.position, wanted, available);
    std::copy_n(bytes, available, buffer);
    return available;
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
