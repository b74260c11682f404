#include "put_edits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "item_table.h"
#include "messages.h"
#include "output_files.h"
#include "platform.h"

namespace {

// What a file of the folder holds against the bytes a cut gives.
struct EditedFile {
    bool present;
    int error;       // errno of a failed read, or 0
    long long size;  // its whole size
    bool same;       // the same bytes as the cut's
    int stored;      // its first bytes copied, at most the room given
};

// The edited bytes of every area's files, for each series laid end to end
// in the order read; a file that holds what the cut gives takes no room.
std::uint8_t staging[AREA_COUNT][AREA_BUFFER_SIZE];
struct ItemEdit {
    long long size;
    int stagedAt;
    bool staged;  // all of its bytes are in `staging`
};
ItemEdit edits[AREA_COUNT][ITEMS_PER_SERIES];
int stagedBytes[AREA_COUNT];
std::uint8_t rebuilt[AREA_BUFFER_SIZE];

// Reads `path`, comparing it with the `expectedLength` bytes at `expected`
// and copying what fits of it to `into` (room for `room` bytes).
EditedFile ReadEdited(const char* path, const std::uint8_t* expected, int expectedLength, std::uint8_t* into, int room) {
    EditedFile file{false, 0, 0, true, 0};
    errno = 0;
    std::FILE* stream = OpenImageFile(path);
    if (stream == nullptr) {
        file.error = errno == ENOENT ? 0 : (errno != 0 ? errno : EIO);
        return file;
    }
    file.present = true;
    // Read straight into `chunk`: a stream buffer would only copy it again.
    std::setvbuf(stream, nullptr, _IONBF, 0);
    static std::uint8_t chunk[AREA_BUFFER_SIZE];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        const auto length = static_cast<long long>(got);
        file.same = file.same && file.size + length <= expectedLength &&
                    std::memcmp(chunk, expected + file.size, got) == 0;
        const int copied = static_cast<int>(std::min<long long>(length, room - file.stored));
        std::copy_n(chunk, copied, into + file.stored);
        file.stored += copied;
        file.size += length;
    }
    if (std::ferror(stream) != 0) {
        file.error = errno != 0 ? errno : EIO;
    }
    std::fclose(stream);
    file.same = file.same && file.size == expectedLength;
    return file;
}

void Fault(PutPlan& plan) { ++plan.faults; }

bool ReportUnreadable(PutPlan& plan, const char* path, int error) {
    ReportError("cannot read %s: %s\n", path, DescribeError(error));
    Fault(plan);
    return false;
}

// DRIVER or EFFECT: a file of exactly the area's length replaces its bytes.
void ReadWholeFile(PutPlan& plan, int index) {
    AreaPlan& area = plan.areas[index];
    const char* path = OutputPath(area.area->name);
    const EditedFile file = ReadEdited(path, area.bytes, area.area->length, staging[index], AREA_BUFFER_SIZE);
    if (file.error != 0) {
        ReportUnreadable(plan, path, file.error);
        return;
    }
    if (!file.present || file.same) {
        return;
    }
    if (file.size != area.area->length) {
        ReportError("%s is %lld bytes; its area holds exactly %d\n", area.area->name, file.size, area.area->length);
        Fault(plan);
        return;
    }
    std::copy_n(staging[index], area.area->length, area.bytes);
    area.change = AreaChange::Whole;
}

void ReadItemFile(PutPlan& plan, int index, int item) {
    AreaPlan& area = plan.areas[index];
    const ItemEntry entry = ReadItemEntry(area.bytes, item);
    // Without a folder the path is the name itself, so the name must outlive it.
    const ItemName name = NameOfItem(*area.area, item);
    const char* path = OutputPath(name.text);
    const int room = AREA_BUFFER_SIZE - stagedBytes[index];
    const EditedFile file = ReadEdited(path, area.bytes + entry.offset, ItemBytesInBuffer(entry),
                                       staging[index] + stagedBytes[index], room);
    if (file.error != 0) {
        ReportUnreadable(plan, path, file.error);
        return;
    }
    if (!file.present || file.same) {
        return;
    }
    area.itemChanged[item] = true;
    edits[index][item] = ItemEdit{file.size, stagedBytes[index], file.stored == file.size};
    stagedBytes[index] += file.stored;
}

bool Overlap(int firstStart, int firstLength, int secondStart, int secondLength) {
    return firstLength > 0 && secondLength > 0 && firstStart < secondStart + secondLength &&
           secondStart < firstStart + firstLength;
}

// Whether every changed item fits where it is: no longer than before, wholly
// inside the area, and sharing no byte with the table or another item.
bool FitsInPlace(const AreaPlan& area, int index) {
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        if (!area.itemChanged[j]) {
            continue;
        }
        const ItemEntry entry = ReadItemEntry(area.bytes, j);
        const int length = ItemBytesInBuffer(entry);
        if (!edits[index][j].staged || edits[index][j].size > length || entry.offset + length > area.area->length ||
            Overlap(0, ITEM_TABLE_SIZE, entry.offset, length)) {
            return false;
        }
        // An item that covers the table would also change with the entry's
        // new size; only a rebuild keeps its bytes.
        const bool entryChanges = edits[index][j].size != length;
        const int entryStart = static_cast<int>(ITEM_ENTRY_SIZE) * j;
        for (int other = 0; other < ITEMS_PER_SERIES; ++other) {
            const ItemEntry next = ReadItemEntry(area.bytes, other);
            const int nextLength = ItemBytesInBuffer(next);
            if (other != j && (Overlap(entry.offset, length, next.offset, nextLength) ||
                               (entryChanges && Overlap(entryStart, static_cast<int>(ITEM_ENTRY_SIZE), next.offset, nextLength)))) {
                return false;
            }
        }
    }
    return true;
}

void PutInPlace(AreaPlan& area, int index) {
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        if (!area.itemChanged[j]) {
            continue;
        }
        ItemEntry entry = ReadItemEntry(area.bytes, j);
        const int oldLength = ItemBytesInBuffer(entry);
        const auto size = static_cast<int>(edits[index][j].size);
        std::copy_n(staging[index] + edits[index][j].stagedAt, size, area.bytes + entry.offset);
        std::fill(area.bytes + entry.offset + size, area.bytes + entry.offset + oldLength, std::uint8_t{0});
        entry.size = size;
        WriteItemEntry(area.bytes, j, entry);
    }
    area.change = AreaChange::InPlace;
}

// The bytes the items take when laid end to end.
long long ItemBytesNeeded(const AreaPlan& area, int index) {
    long long total = 0;
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        total += area.itemChanged[j] ? edits[index][j].size : ItemBytesInBuffer(ReadItemEntry(area.bytes, j));
    }
    return total;
}

// The table, then the items one after another from its end; zeros after.
void Rebuild(AreaPlan& area, int index, int total) {
    std::fill(rebuilt, rebuilt + AREA_BUFFER_SIZE, std::uint8_t{0});
    int at = ITEM_TABLE_SIZE;
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        const ItemEntry old = ReadItemEntry(area.bytes, j);
        const std::uint8_t* from = area.itemChanged[j] ? staging[index] + edits[index][j].stagedAt : area.bytes + old.offset;
        const int length = area.itemChanged[j] ? static_cast<int>(edits[index][j].size) : ItemBytesInBuffer(old);
        std::copy_n(from, length, rebuilt + at);
        WriteItemEntry(rebuilt, j, ItemEntry{at, length});
        at += length;
    }
    std::copy_n(rebuilt, area.area->length, area.bytes);
    area.change = AreaChange::Rebuilt;
    area.itemBytes = total;
}

void PlanSeries(PutPlan& plan, int index) {
    AreaPlan& area = plan.areas[index];
    if (std::none_of(area.itemChanged, area.itemChanged + ITEMS_PER_SERIES, [](bool changed) { return changed; })) {
        return;
    }
    if (FitsInPlace(area, index)) {
        PutInPlace(area, index);
        return;
    }
    const long long needed = ItemBytesNeeded(area, index);
    const int room = area.area->length - ITEM_TABLE_SIZE;
    if (needed > room) {
        ReportError("%s items need %lld bytes; the area holds %d after its table\n", area.area->name, needed, room);
        Fault(plan);
        return;
    }
    // Every changed item's bytes were kept, since together they fit.
    Rebuild(area, index, static_cast<int>(needed));
}

}  // namespace

void PlanEdits(PutPlan& plan) {
    for (int k = 0; k < AREA_COUNT; ++k) {
        stagedBytes[k] = 0;
        if (AreaAt(k).use == AreaUse::WholeFile) {
            ReadWholeFile(plan, k);
        }
    }
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        for (int k = 0; k < AREA_COUNT; ++k) {
            if (AreaAt(k).use == AreaUse::ItemSeries) {
                ReadItemFile(plan, k, j);
            }
        }
    }
    // A file that could not be read leaves its item as the image has it, so
    // that the room of its area is still checked.
    for (int k = 0; k < AREA_COUNT; ++k) {
        if (AreaAt(k).use == AreaUse::ItemSeries) {
            PlanSeries(plan, k);
        }
    }
}
