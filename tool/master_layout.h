// Where the title's disks keep what the tool reads: the label sector and the
// master disk's areas. Everything the cut (and any other mode) knows about
// the disk's layout is stated here and nowhere else.
#ifndef D88CUT_TOOL_MASTER_LAYOUT_H
#define D88CUT_TOOL_MASTER_LAYOUT_H

#include <cstddef>

// A sector's ID fields. The disks are double-sided with one track entry per
// side, so the track index follows from C and H.
struct SectorAddress {
    int c;
    int h;
    int r;
    int n;

    constexpr int Track() const { return 2 * c + h; }
    constexpr int SectorSize() const { return 128 << n; }
};

// The label sector is read whole; its first bytes tell the disks apart.
inline constexpr SectorAddress LABEL_SECTOR{1, 0, 1, 3};
inline constexpr int LABEL_LENGTH = LABEL_SECTOR.SectorSize();
// Sector numbers of a track side while the label is read (the reader's
// default range), and on the master disk, where every side holds R 1 to 5.
inline constexpr int LABEL_FIRST_SECTOR = 1;
inline constexpr int LABEL_LAST_SECTOR = 16;
inline constexpr int MASTER_FIRST_SECTOR = 1;
inline constexpr int MASTER_LAST_SECTOR = 5;

// How an area's bytes become files: DRIVER and EFFECT are each one file;
// MA and MB each hold a series of items found through the table at their
// start.
enum class AreaUse { WholeFile,
                     ItemSeries };
// Every area is read to the start of one of the tool's two area buffers;
// only MB needs the second, since its items are cut while MA's are.
enum class AreaBuffer { Primary,
                        Secondary };

struct MasterArea {
    const char* name;  // the file's name, or the series' prefix
    SectorAddress start;
    int length;  // bytes read as one run of sectors
    AreaUse use;
    AreaBuffer buffer;
};

inline constexpr MasterArea DRIVER_AREA{"DRIVER", {1, 0, 2, 3}, 17408, AreaUse::WholeFile, AreaBuffer::Primary};
inline constexpr MasterArea EFFECT_AREA{"EFFECT", {6, 1, 3, 3}, 1280, AreaUse::WholeFile, AreaBuffer::Primary};
inline constexpr MasterArea MA_AREA{"MA", {12, 0, 1, 3}, 61184, AreaUse::ItemSeries, AreaBuffer::Primary};
inline constexpr MasterArea MB_AREA{"MB", {18, 0, 1, 3}, 55808, AreaUse::ItemSeries, AreaBuffer::Secondary};

// In the order they are read and cut.
inline constexpr const MasterArea* MASTER_AREAS[] = {&DRIVER_AREA, &EFFECT_AREA, &MA_AREA, &MB_AREA};

// Each series' table: 30 entries of a 16-bit offset (from the start of the
// area) and a 16-bit size, little-endian. Items are named by series and
// number from 1: MA001 to MA030.
inline constexpr int ITEMS_PER_SERIES = 30;
inline constexpr std::ptrdiff_t ITEM_ENTRY_SIZE = 4;
inline constexpr int ITEM_TABLE_SIZE = ITEMS_PER_SERIES * static_cast<int>(ITEM_ENTRY_SIZE);

#endif
