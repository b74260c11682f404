// Read-only, sector-level access to D88 floppy-disk image files.
//
// A file may hold several images back to back; Open finds up to MAX_DISKS of
// them, SelectDisk makes one current, and the reads find sectors of the
// current image by their ID bytes (C, H, R, N) inside one track. Every
// operation reports failure through its result (false, or a count of 0) and
// never prints or throws; what a failure means is for the caller to decide.
#ifndef D88CUT_D88_D88READER_H
#define D88CUT_D88_D88READER_H

#include <cstdint>
#include <cstdio>

#include "d88format.h"

class D88Reader {
public:
    D88Reader() noexcept;
    ~D88Reader();
    D88Reader(const D88Reader&) = delete;
    D88Reader& operator=(const D88Reader&) = delete;

    // With a path: closes any open file, opens this one and finds its images;
    // false when it cannot be opened or not read at all. With nullptr:
    // closes the file.
    bool Open(const char* path);
    int GetDiskCount() const { return diskCount; }
    bool SelectDisk(int index);
    // The sector numbers R of the first and last sector of a track side,
    // which runs of sectors step through.
    void SetSectorRange(int first, int last);
    const char* GetDiskName() const { return diskName; }
    int GetMediaType() const { return mediaType; }

    // Copies at most `length` bytes of sector (c, h, r, n) of track index
    // `track` into `buffer`; returns the bytes copied, 0 when not found.
    int ReadSector(int track, int c, int h, int r, int n, std::uint8_t* buffer, int length);
    // Reads `length` bytes of consecutive sectors from sector (c, h, r, n) on,
    // stepping to the other head and then to the next cylinder; returns the
    // bytes of the whole sectors read, 0 when the first one fails.
    int ReadSectors(int track, int c, int h, int r, int n, std::uint8_t* buffer, int length);
    // Stores C, H, R, N of the track's records, four bytes each; returns the
    // bytes stored.
    int ReadSectorIds(int track, std::uint8_t* buffer, int length);

private:
    void Close();
    void ClearSelection();
    void ScanImages();
    bool SeekTo(std::int64_t position);
    bool ReadBytes(std::uint8_t* buffer, int length);
    bool SeekToTrack(int track);
    bool ReadSectorHeader(d88::SectorHeader& header);
    bool SkipSectorData(const d88::SectorHeader& header);

    std::FILE* file;
    int diskCount;
    int firstSector;
    int lastSector;
    int diskOffsets[d88::MAX_DISKS];
    // Held as the file stores them, unsigned, so that a huge value is large
    // rather than negative.
    std::uint32_t diskSize;
    int diskOffset;
    std::uint32_t trackOffsets[d88::MAX_TRACKS];
    int mediaType;
    char diskName[d88::NAME_LENGTH + 1];
};

#endif
