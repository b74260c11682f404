// Where the title's disks keep what the tool reads: the label sector and the
// master disk's areas. The walks learn the master disk's layout only from a
// MasterLayout handed to the model, so a layout with another area or series
// is a change of its table alone; TITLE_LAYOUT is the one the tool uses.
#ifndef D88CUT_TOOL_MASTER_LAYOUT_H
#define D88CUT_TOOL_MASTER_LAYOUT_H

#include <cstddef>
#include <iterator>

// The bytes of a sector of size code N.
constexpr int SectorSizeOf(int n) { return 128 << n; }

// A sector's ID fields. The disks are double-sided with one track entry per
// side, so the track index follows from C and H.
struct SectorAddress {
    int c;
    int h;
    int r;
    int n;

    constexpr int Track() const { return 2 * c + h; }
    constexpr int SectorSize() const { return SectorSizeOf(n); }
};

// The sector numbers R of a track side, which a run of sectors steps
// through.
struct SectorRange {
    int first;
    int last;
};

// Each of the tool's area buffers, and the most an area may be.
constexpr int AREA_BUFFER_SIZE = 65536;

// The label sector is read whole, as one sector, so no range of sector
// numbers applies to it; its first bytes tell the disks apart.
inline constexpr SectorAddress LABEL_SECTOR{1, 0, 1, 3};
inline constexpr int LABEL_LENGTH = LABEL_SECTOR.SectorSize();

// How an area's bytes become files: a whole-file area is one file; an item
// series holds items found through the table at its start.
enum class AreaUse { WholeFile,
                     ItemSeries };

struct MasterArea {
    const char* name;  // the file's name, or the series' prefix
    SectorAddress start;
    int length;  // bytes read as one run of sectors
    AreaUse use;
};

// Each series' table: an entry of a 16-bit offset (from the start of the
// area) and a 16-bit size, little-endian, for each item. Items are named by
// series and number from 1: MA001.
inline constexpr std::ptrdiff_t ITEM_ENTRY_SIZE = 4;
// The most items a layout's series may hold, and the most areas it may have.
constexpr int MAX_SERIES_ITEMS = 64;
constexpr int MAX_AREAS = 8;

// A master disk's layout: its areas in table order, the sectors of a side,
// and the items of each series.
struct MasterLayout {
    const MasterArea* areas;
    int areaCount;
    SectorRange sectors;
    int itemsPerSeries;

    constexpr int ItemTableSize() const { return itemsPerSeries * static_cast<int>(ITEM_ENTRY_SIZE); }
};

// The title's master disk: DRIVER and EFFECT are each one file; MA and MB
// each hold 30 items. Every side holds R 1 to 5.
inline constexpr MasterArea DRIVER_AREA{"DRIVER", {1, 0, 2, 3}, 17408, AreaUse::WholeFile};
inline constexpr MasterArea EFFECT_AREA{"EFFECT", {6, 1, 3, 3}, 1280, AreaUse::WholeFile};
inline constexpr MasterArea MA_AREA{"MA", {12, 0, 1, 3}, 61184, AreaUse::ItemSeries};
inline constexpr MasterArea MB_AREA{"MB", {18, 0, 1, 3}, 55808, AreaUse::ItemSeries};
inline constexpr MasterArea TITLE_AREAS[] = {DRIVER_AREA, EFFECT_AREA, MA_AREA, MB_AREA};
inline constexpr MasterLayout TITLE_LAYOUT{TITLE_AREAS, static_cast<int>(std::size(TITLE_AREAS)), {1, 5}, 30};

// Whether the tool can hold `layout`: each area read whole into one of its
// buffers, each series' table inside its area, and no more areas or items
// than the model keeps room for.
constexpr bool LayoutFits(const MasterLayout& layout) {
    if (layout.areaCount < 1 || layout.areaCount > MAX_AREAS || layout.itemsPerSeries < 0 ||
        layout.itemsPerSeries > MAX_SERIES_ITEMS) {
        return false;
    }
    for (int k = 0; k < layout.areaCount; ++k) {
        const MasterArea& area = layout.areas[k];
        const int least = area.use == AreaUse::ItemSeries ? layout.ItemTableSize() : 0;
        if (area.length < least || area.length > AREA_BUFFER_SIZE) {
            return false;
        }
    }
    return true;
}
static_assert(LayoutFits(TITLE_LAYOUT), "every area of the title is read whole into one buffer");

#endif
