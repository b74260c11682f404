#include "put/put_edits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/byte_range.h"
#include "disk/item_table.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// What a file of the folder holds against the bytes a cut gives.
struct EditedFile {
    bool present;
    int error;        // errno of a failed read, or 0
    const char* why;  // or why it is not read at all, or null
    long long size;   // its whole size
    bool same;        // the same bytes as the cut's
    int stored;       // its first bytes copied, at most the room given
};

// Reads the file `name`, comparing it with the `expectedLength` bytes at `expected`
// and copying what fits of it to `into` (room for `room` bytes).
EditedFile ReadEdited(EditedFiles& files, const char* name, const std::uint8_t* expected, int expectedLength,
                      std::uint8_t* into, int room, std::uint8_t* scratch) {
    const FileRead read = files.Read(name, scratch);
    EditedFile file{read.present, read.error, read.why, read.size, false, 0};
    if (!read.present || read.error != 0 || read.why != nullptr) {
        return file;
    }
    file.same = read.size == expectedLength &&
                std::memcmp(scratch, expected, static_cast<std::size_t>(expectedLength)) == 0;
    file.stored = static_cast<int>(std::min<long long>(read.size, room));
    std::copy_n(scratch, file.stored, into);
    return file;
}

void Fault(PutPlan& plan) { ++plan.faults; }

// Whether the file could not be read, after saying why.
bool ReportUnreadable(PutPlan& plan, const char* path, const EditedFile& file) {
    if (file.error == 0 && file.why == nullptr) {
        return false;
    }
    ReportError(Line::CannotRead, ShownPath(path), file.why != nullptr ? file.why : DescribeError(file.error));
    Fault(plan);
    return true;
}

// DRIVER or EFFECT: a file of exactly the area's length replaces its bytes.
void ReadWholeFile(EditedFiles& files, PutPlan& plan, int index, std::uint8_t* scratch) {
    AreaPlan& area = plan.areas[index];
    const char* path = files.PathOf(area.area->name);
    const EditedFile file =
        ReadEdited(files, area.area->name, area.bytes, area.area->length, area.staging, AREA_BUFFER_SIZE, scratch);
    if (ReportUnreadable(plan, path, file)) {
        return;
    }
    if (!file.present || file.same) {
        return;
    }
    if (file.size != area.area->length) {
        ReportError(Line::WrongLength, area.area->name, file.size, area.area->length);
        Fault(plan);
        return;
    }
    std::copy_n(area.staging, area.area->length, area.bytes);
    area.change = AreaChange::Whole;
}

void ReadItemFile(EditedFiles& files, PutPlan& plan, const CutFile& item, std::uint8_t* scratch) {
    AreaPlan& area = plan.areas[item.area];
    const char* path = files.PathOf(item.name.text);
    const int room = AREA_BUFFER_SIZE - area.stagedBytes;
    const EditedFile file = ReadEdited(files, item.name.text, area.bytes + item.offset, item.size,
                                       area.staging + area.stagedBytes, room, scratch);
    if (ReportUnreadable(plan, path, file)) {
        return;
    }
    if (!file.present || file.same) {
        return;
    }
    area.itemChanged[item.item] = true;
    area.edits[item.item] = ItemEdit{file.size, area.stagedBytes, file.stored == file.size};
    area.stagedBytes += file.stored;
}

// Where item `j` lies in its area buffer, as far as the buffer holds it.
ByteRange ItemRange(const AreaPlan& area, int j) {
    const ItemEntry entry = ReadItemEntry(area.bytes, j);
    return ByteRange{entry.offset, ItemBytesInBuffer(entry)};
}

// Whether changed item `j` fits where it is: no longer than before, wholly
// inside the area, and sharing no byte with the table or another item.
bool ItemFitsInPlace(const PutPlan& plan, const AreaPlan& area, int j) {
    const ByteRange item = ItemRange(area, j);
    const int tableSize = plan.ItemTableSize();
    if (!area.edits[j].staged || area.edits[j].size > item.length || item.start + item.length > area.area->length ||
        Overlap(ByteRange{0, tableSize}, item)) {
        return false;
    }
    // An item that covers the table would also change with the entry's new
    // size; only a rebuild keeps its bytes.
    const bool entryChanges = area.edits[j].size != item.length;
    const ByteRange entry{ITEM_ENTRY_SIZE * j, ITEM_ENTRY_SIZE};
    for (int other = 0; other < plan.itemsPerSeries; ++other) {
        const ByteRange next = ItemRange(area, other);
        if (other != j && (Overlap(item, next) || (entryChanges && Overlap(entry, next)))) {
            return false;
        }
    }
    return true;
}

bool FitsInPlace(const PutPlan& plan, const AreaPlan& area) {
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        if (area.itemChanged[j] && !ItemFitsInPlace(plan, area, j)) {
            return false;
        }
    }
    return true;
}

void PutInPlace(const PutPlan& plan, AreaPlan& area) {
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        if (!area.itemChanged[j]) {
            continue;
        }
        ItemEntry entry = ReadItemEntry(area.bytes, j);
        const int oldLength = ItemBytesInBuffer(entry);
        const auto size = static_cast<int>(area.edits[j].size);
        std::copy_n(area.staging + area.edits[j].stagedAt, size, area.bytes + entry.offset);
        std::fill(area.bytes + entry.offset + size, area.bytes + entry.offset + oldLength, std::uint8_t{0});
        entry.size = size;
        WriteItemEntry(area.bytes, j, entry);
    }
    area.change = AreaChange::InPlace;
}

// The bytes the items take when laid end to end.
long long ItemBytesNeeded(const PutPlan& plan, const AreaPlan& area) {
    long long total = 0;
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        total += area.itemChanged[j] ? area.edits[j].size : ItemBytesInBuffer(ReadItemEntry(area.bytes, j));
    }
    return total;
}

// The table, then the items one after another from its end; zeros after.
void Rebuild(const PutPlan& plan, AreaPlan& area, int total, std::uint8_t* rebuilt) {
    std::fill(rebuilt, rebuilt + AREA_BUFFER_SIZE, std::uint8_t{0});
    int at = plan.ItemTableSize();
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        const ItemEntry old = ReadItemEntry(area.bytes, j);
        const std::uint8_t* from = area.itemChanged[j] ? area.staging + area.edits[j].stagedAt : area.bytes + old.offset;
        const int length = area.itemChanged[j] ? static_cast<int>(area.edits[j].size) : ItemBytesInBuffer(old);
        std::copy_n(from, length, rebuilt + at);
        WriteItemEntry(rebuilt, j, ItemEntry{at, length});
        at += length;
    }
    std::copy_n(rebuilt, area.area->length, area.bytes);
    area.change = AreaChange::Rebuilt;
    area.itemBytes = total;
}

// "MA items need 91484 bytes; the area holds 61064 after its table (30420
// over: MA007 is 70000 bytes, was 1433)": every item that grew, in order.
void ReportOverflow(const PutPlan& plan, const AreaPlan& area, long long needed, int room) {
    ReportError(Line::ItemsDoNotFit, area.area->name, needed, room);
    ReportError(Line::ItemsOver, needed - room);
    const char* separator = "";
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        const int was = ItemBytesInBuffer(ReadItemEntry(area.bytes, j));
        if (area.itemChanged[j] && area.edits[j].size > was) {
            ReportError(Line::ItemGrew, separator, NameOfItem(*area.area, j).text, area.edits[j].size, was);
            separator = "; ";
        }
    }
    ReportError(Line::ItemsOverEnd);
}

void PlanSeries(PutPlan& plan, AreaPlan& area, std::uint8_t* scratch) {
    if (std::none_of(area.itemChanged, area.itemChanged + plan.itemsPerSeries, [](bool changed) { return changed; })) {
        return;
    }
    if (FitsInPlace(plan, area)) {
        PutInPlace(plan, area);
        return;
    }
    const long long needed = ItemBytesNeeded(plan, area);
    const int room = area.area->length - plan.ItemTableSize();
    if (needed > room) {
        ReportOverflow(plan, area, needed, room);
        Fault(plan);
        return;
    }
    // Every changed item's bytes were kept, since together they fit.
    Rebuild(plan, area, static_cast<int>(needed), scratch);
}

}  // namespace

void PlanEdits(MasterModel& model, EditedFiles& files, PutPlan& plan, std::uint8_t* scratch) {
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            continue;
        }
        const CutFile file = model.File(step);
        if (file.item < 0) {
            ReadWholeFile(files, plan, file.area, scratch);
        } else {
            ReadItemFile(files, plan, file, scratch);
        }
    }
    // A file that could not be read leaves its item as the image has it, so
    // that the room of its area is still checked.
    for (int k = 0; k < plan.areaCount; ++k) {
        if (plan.areas[k].area->use == AreaUse::ItemSeries) {
            PlanSeries(plan, plan.areas[k], scratch);
        }
    }
}
