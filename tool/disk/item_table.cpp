/*
 * Converts between the four-byte table entries in an area buffer and ItemEntry, and builds file
 * names. The table functions check no bounds: the caller keeps `index` within the table.
 */
#include "disk/item_table.h"

#include <algorithm>
#include <cstdio>

#include "d88format.h"
#include "disk/master_layout.h"

ItemEntry ReadItemEntry(const std::uint8_t* area, int index) {
    const std::uint8_t* entry = area + ITEM_ENTRY_SIZE * index;
    return ItemEntry{d88::GetU16Le(entry), d88::GetU16Le(entry + 2)};
}

void WriteItemEntry(std::uint8_t* area, int index, const ItemEntry& entry) {
    std::uint8_t* at = area + ITEM_ENTRY_SIZE * index;
    // Low byte first, as ReadItemEntry expects: 0x1234 is stored as 34 12. Bits above the
    // sixteenth are dropped.
    const auto offset = static_cast<unsigned>(entry.offset);
    const auto size = static_cast<unsigned>(entry.size);
    at[0] = static_cast<std::uint8_t>(offset & 0xFF);
    at[1] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    at[2] = static_cast<std::uint8_t>(size & 0xFF);
    at[3] = static_cast<std::uint8_t>((size >> 8) & 0xFF);
}

int ItemBytesInBuffer(const ItemEntry& entry) {
    // At offset 65000 an item of 1000 bytes has only 536 left in the buffer.
    return std::min(entry.size, AREA_BUFFER_SIZE - entry.offset);
}

ItemName NameOfItem(const MasterArea& series, int index) {
    ItemName name{};
    std::snprintf(name.text, sizeof name.text, "%s%03d", series.name, index + 1);
    return name;
}

ItemName NameOfArea(const MasterArea& area) {
    ItemName name{};
    // Stops one short of the array, so the last zero from the initializer ends even a name cut to
    // 15 bytes.
    for (std::size_t i = 0; i + 1 < sizeof name.text && area.name[i] != '\0'; ++i) {
        name.text[i] = area.name[i];
    }
    return name;
}
