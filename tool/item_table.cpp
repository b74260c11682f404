/*
 * Decodes entries of a series' item table, limits their sizes to the area buffer and names the
 * items.
 */
#include "item_table.h"

#include <algorithm>
#include <cstdio>

#include "d88format.h"
#include "reader_and_buffers.h"

ItemEntry ReadItemEntry(const std::uint8_t* area, int index) {
    const std::uint8_t* entry = area + ITEM_ENTRY_SIZE * index;
    return ItemEntry{d88::GetU16Le(entry), d88::GetU16Le(entry + 2)};
}

int ItemBytesInBuffer(const ItemEntry& entry) {
    return std::min(entry.size, AREA_BUFFER_SIZE - entry.offset);
}

ItemName NameOfItem(const MasterArea& series, int index) {
    ItemName name{};
    // Indexes start at 0 and names at 1: index 0 of MA gives MA001.
    std::snprintf(name.text, sizeof name.text, "%s%03d", series.name, index + 1);
    return name;
}
