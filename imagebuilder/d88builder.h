// Builds D88 image files in memory for tests, the sample, the fuzz seeds and
// the benchmark. The layout is written out here on its own, byte by byte,
// and so is the title's (the label texts, where the areas lie), so that the
// reader and the tool are checked against an independent statement of both.
#ifndef D88CUT_IMAGEBUILDER_D88BUILDER_H
#define D88CUT_IMAGEBUILDER_D88BUILDER_H

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testimage {

using Bytes = std::vector<std::uint8_t>;

struct SectorRecord {
    std::uint8_t c = 0;
    std::uint8_t h = 0;
    std::uint8_t r = 0;
    std::uint8_t n = 0;
    Bytes data;
    // The controller's status when the sector was read, at offset 8 of the
    // record header: 0x00 normal, 0x10 deleted data, 0xA0 ID CRC error,
    // 0xB0 data CRC error, 0xE0 no address mark, 0xF0 no data mark.
    std::uint8_t status = 0x00;
    // When set, stored instead of the true values.
    std::optional<std::uint16_t> sectorCount;  // default: records in the track
    std::optional<std::uint16_t> dataLength;   // default: data.size()
};

// One image: a header, then its tracks in index order, each a sequence of
// sector records.
class DiskImage {
public:
    static constexpr int HEADER_SIZE = 688;
    static constexpr int TRACKS = 164;

    std::string name;
    std::uint8_t mediaType = 0x00;
    std::map<int, std::vector<SectorRecord>> tracks;
    // When set, stored instead of the true values.
    std::optional<std::uint32_t> sizeField;
    std::map<int, std::uint32_t> trackOffsetOverrides;
    // Raw bytes placed after the last track, inside the image.
    Bytes tail;

    std::vector<SectorRecord>& Track(int index) { return tracks[index]; }
    SectorRecord* Find(int track, int r);
    void Remove(int track, int r);
    // Every record of R `r` in the track replaced by `copies`, in order, at
    // the place of the first.
    void ReplaceCopies(int track, int r, const std::vector<SectorRecord>& copies);

    // The image as a file stores it.
    Bytes Serialize() const;
    // The offset, from the start of the image, at which track `index` begins.
    std::uint32_t TrackStart(int index) const;
};

// A record of `size` bytes of `fill`.
SectorRecord Record(int c, int h, int r, int n, int size, std::uint8_t fill);

// Appends `count` records C, H, R = first to first + count - 1, N to a track,
// each with `size` bytes of `fill`.
void AddSectors(DiskImage& image, int track, int c, int h, int first, int count, int n,
                int size, std::uint8_t fill);

Bytes Concat(const std::vector<Bytes>& parts);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
void PutU16Le(std::uint8_t* p, unsigned value);
void PutU32Le(std::uint8_t* p, std::uint32_t value);

// The label texts of the title's disks, 36 characters each: the master text
// is compared alone, the other two with the zero byte after them.
inline const std::string MASTER_LABEL_TEXT = "SYSTEM MASTER DISK (A)  VERSION 1.00";
inline const std::string DATA_LABEL_TEXT = "SYSTEM DATA DISK (B)  VERSION 1.00  ";
inline const std::string USER_LABEL_TEXT = "SYSTEM USER DISK (U)  VERSION 1.00  ";

// The title's master disk, modelled as a flat run of 1,024-byte sectors:
// track index t (C = t / 2, H = t % 2) holds sectors R 1 to 5, logical
// sector t * 5 + R - 1. Its areas and item tables are filled from a seed.
class MasterDisk {
public:
    static constexpr int TRACK_COUNT = 47;
    static constexpr int SECTORS_PER_TRACK = 5;
    static constexpr int SECTOR_SIZE = 1024;
    static constexpr int ITEMS = 30;

    struct Area {
        const char* name;
        int firstTrack;
        int firstR;
        int length;
        int Start() const { return (firstTrack * SECTORS_PER_TRACK + firstR - 1) * SECTOR_SIZE; }
        // The track index and R of the area's sector k, from 0.
        std::pair<int, int> Sector(int k) const {
            const int logicalSector = firstTrack * SECTORS_PER_TRACK + firstR - 1 + k;
            return {logicalSector / SECTORS_PER_TRACK, logicalSector % SECTORS_PER_TRACK + 1};
        }
        // The ID of the area's first sector.
        int C() const { return firstTrack / 2; }
        int H() const { return firstTrack % 2; }
    };
    // The sector that every disk of the title is told apart by.
    static constexpr Area LABEL{"LABEL", 2, 1, 1024};
    static constexpr Area DRIVER{"DRIVER", 2, 2, 17408};
    static constexpr Area EFFECT{"EFFECT", 13, 3, 1280};
    static constexpr Area MA{"MA", 24, 1, 61184};
    static constexpr Area MB{"MB", 36, 1, 55808};

    struct Item {
        std::uint16_t offset;
        std::uint16_t size;
    };

    explicit MasterDisk(std::uint32_t seed = 1);

    // The file name of item j (from 0) of a series: "MA001" for MA's first.
    static std::string ItemName(const char* series, int j);

    void SetLabel(const std::string& text, std::optional<std::uint8_t> byteAfter = 0);
    // Item j of the MA (or MB) series, written to the area's table.
    void SetItem(const Area& area, int j, Item item);
    Item GetItem(const Area& area, int j) const;
    std::uint8_t* At(const Area& area, int offset);

    Bytes AreaBytes(const Area& area) const;
    DiskImage ToImage() const;
    // The label sector and the first sector of each area alone, about 6 KB:
    // every area comes up short after its first sector, as a cut accepts.
    DiskImage ToCompactImage() const;
    // The files that d88cut cuts from this disk when every sector is there
    // and every item lies inside its 65,536-byte buffer, in the order
    // written: DRIVER, EFFECT, MA001, MB001, ... MB030.
    std::vector<std::pair<std::string, Bytes>> CutFiles() const;

    Bytes logical;
};

// A disk whose label sector (MasterDisk::LABEL) holds
// `text`, then `byteAfter`, then zeros, cut to `size` bytes; track 0 holds
// five sectors too, so that the label is not the first track.
DiskImage LabelDisk(const std::string& text, std::uint8_t byteAfter = 0, int size = 1024);

// The master disk's sectors, all in one track of 65,535 records behind
// filler records that nothing asks for, each claiming the count 65,535, so
// that every lookup passes the whole track; every entry of the track table
// points at that track.
DiskImage LongTrackMasterDisk();

// An image of `cylinders` double-sided cylinders of `sectors` sectors of
// 128 << n bytes each, every data byte `fill`.
DiskImage UniformDisk(int cylinders, int sectors, int n, std::uint8_t fill);

}  // namespace testimage

#endif
