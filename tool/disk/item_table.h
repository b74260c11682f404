// Reading an item series' table: where each item lies in its area buffer,
// what it is called, and how much of it the buffer holds. The cut and every
// other mode that speaks of items go through these, so they cannot differ.
#ifndef D88CUT_TOOL_ITEM_TABLE_H
#define D88CUT_TOOL_ITEM_TABLE_H

#include <cstdint>

#include "disk/master_layout.h"

struct ItemEntry {
    int offset;  // from the start of the area
    int size;    // as the table gives it
};

// Entry `index` (from 0) of the table at the start of `area`.
ItemEntry ReadItemEntry(const std::uint8_t* area, int index);

// Sets entry `index` of the table at the start of `area`.
void WriteItemEntry(std::uint8_t* area, int index, const ItemEntry& entry);

// The bytes of the item that its 65,536-byte area buffer holds: its size,
// or less when the entry reaches past the buffer's end.
int ItemBytesInBuffer(const ItemEntry& entry);

// "MA001" for item 0 of the MA series; a name of at most 15 bytes.
struct ItemName {
    char text[16];
};
ItemName NameOfItem(const MasterArea& series, int index);
// A whole-file area's name, as an ItemName.
ItemName NameOfArea(const MasterArea& area);

#endif
