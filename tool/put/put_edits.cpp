#include "put/put_edits.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/byte_range.h"
#include "disk/item_table.h"
#include "disk/salvage_record.h"
#include "put/put_document.h"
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

// What the put knows of a salvage's holes in the folder's files, and the
// image the bytes of those holes come from.
struct KnownHoles {
    const SalvageRecord& record;
    const char* image;
};

// A file as the salvage cut it takes the bytes of its holes from the
// `expectedLength` bytes at `expected`, as far as they reach, and says so;
// one changed since is left as it is, and said.
void KeepHoles(const KnownHoles& known, const RecordedFile& recorded, const FileRead& read, std::uint8_t* bytes,
               const std::uint8_t* expected, int expectedLength) {
    const bool asCut = read.size == recorded.size &&
                       Fnv1a64(bytes, static_cast<std::size_t>(recorded.size)) == recorded.checksum;
    if (!asCut) {
        ReportError(Line::HolesNotKept, recorded.name.text, recorded.HoleBytes());
        PassOverLines();
        return;
    }
    int taken = 0;
    for (int i = 0; i < recorded.holeCount; ++i) {
        const RecordedHole& hole = recorded.holes[i];
        const int end = std::min(hole.start + hole.length, expectedLength);
        if (hole.start < end) {
            std::copy(expected + hole.start, expected + end, bytes + hole.start);
            taken += end - hole.start;
        }
    }
    ReportError(Line::HolesTaken, recorded.name.text, taken, ShownPath(known.image));
    PassOverLines();
}

// Reads the file `name`, comparing it with the `expectedLength` bytes at `expected`
// and copying what fits of it to `into` (room for `room` bytes). The holes
// a salvage left in it are first filled from `expected`.
EditedFile ReadEdited(EditedFiles& files, const KnownHoles& known, const char* name, const std::uint8_t* expected,
                      int expectedLength, std::uint8_t* into, int room, std::uint8_t* scratch) {
    const FileRead read = files.Read(name, scratch);
    EditedFile file{read.present, read.error, read.why, read.size, false, 0};
    if (!read.present || read.error != 0 || read.why != nullptr) {
        return file;
    }
    const RecordedFile* recorded = known.record.Find(name);
    if (recorded != nullptr) {
        KeepHoles(known, *recorded, read, scratch, expected, expectedLength);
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
    if (JsonWriter* json = BeginRefusal("cannot-read")) {
        json->Key("path");
        json->String(path);
        EndRefusal();
    }
    Fault(plan);
    return true;
}

void RefuseWrongLength(const char* name, long long size, int length) {
    if (JsonWriter* json = BeginRefusal("wrong-length")) {
        json->Key("file");
        json->String(name);
        json->Key("size");
        json->Integer(size);
        json->Key("length");
        json->Integer(length);
        EndRefusal();
    }
}

// DRIVER or EFFECT: a file of exactly the area's length replaces its bytes.
// Returns whether it does.
bool ReadWholeFile(EditedFiles& files, const KnownHoles& known, PutPlan& plan, int index, std::uint8_t* scratch) {
    AreaPlan& area = plan.areas[index];
    const char* path = files.PathOf(area.area->name);
    const EditedFile file = ReadEdited(files, known, area.area->name, area.bytes, area.area->length, area.staging,
                                       AREA_BUFFER_SIZE, scratch);
    if (ReportUnreadable(plan, path, file)) {
        return false;
    }
    if (!file.present || file.same) {
        return false;
    }
    if (file.size != area.area->length) {
        ReportError(Line::WrongLength, area.area->name, file.size, area.area->length);
        RefuseWrongLength(area.area->name, file.size, area.area->length);
        Fault(plan);
        return false;
    }
    std::copy_n(area.staging, area.area->length, area.bytes);
    area.change = AreaChange::Whole;
    return true;
}

// An item's file staged where it differs from the item; returns whether it
// does.
bool ReadItemFile(EditedFiles& files, const KnownHoles& known, PutPlan& plan, const CutFile& item,
                  std::uint8_t* scratch) {
    AreaPlan& area = plan.areas[item.area];
    const char* path = files.PathOf(item.name.text);
    const int room = AREA_BUFFER_SIZE - area.stagedBytes;
    const EditedFile file = ReadEdited(files, known, item.name.text, area.bytes + item.offset, item.size,
                                       area.staging + area.stagedBytes, room, scratch);
    if (ReportUnreadable(plan, path, file)) {
        return false;
    }
    if (!file.present || file.same) {
        return false;
    }
    area.itemChanged[item.item] = true;
    area.edits[item.item] = ItemEdit{file.size, area.stagedBytes, file.stored == file.size};
    area.stagedBytes += file.stored;
    return true;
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

// Whether item `j` grew, and what it held before.
bool ItemGrew(const AreaPlan& area, int j, int& was) {
    was = ItemBytesInBuffer(ReadItemEntry(area.bytes, j));
    return area.itemChanged[j] && area.edits[j].size > was;
}

void RefuseOverflow(const PutPlan& plan, const AreaPlan& area, long long needed, int room) {
    JsonWriter* json = BeginRefusal("items-do-not-fit");
    if (json == nullptr) {
        return;
    }
    json->Key("area");
    json->String(area.area->name);
    json->Key("needed");
    json->Integer(needed);
    json->Key("room");
    json->Integer(room);
    json->Key("grown");
    json->BeginArray();
    int was = 0;
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        if (ItemGrew(area, j, was)) {
            json->BeginObject();
            json->Key("file");
            json->String(NameOfItem(*area.area, j).text);
            json->Key("size");
            json->Integer(area.edits[j].size);
            json->Key("was");
            json->Integer(was);
            json->EndObject();
        }
    }
    json->EndArray();
    EndRefusal();
}

// "MA items need 91484 bytes; the area holds 61064 after its table (30420
// over: MA007 is 70000 bytes, was 1433)": every item that grew, in order.
void ReportOverflow(const PutPlan& plan, const AreaPlan& area, long long needed, int room) {
    ReportError(Line::ItemsDoNotFit, area.area->name, needed, room);
    ReportError(Line::ItemsOver, needed - room);
    const char* separator = "";
    int was = 0;
    for (int j = 0; j < plan.itemsPerSeries; ++j) {
        if (ItemGrew(area, j, was)) {
            ReportError(Line::ItemGrew, separator, NameOfItem(*area.area, j).text, area.edits[j].size, was);
            separator = "; ";
        }
    }
    ReportError(Line::ItemsOverEnd);
    RefuseOverflow(plan, area, needed, room);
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

// The edited files read as a sink of the model's walk over the areas the
// plan read: each whole-file area's and each item's, in cut order, and
// each that differs noted in the plan's changed files.
class EditsRead final : public FileSink {
public:
    EditsRead(EditedFiles& files, const KnownHoles& known, PutPlan& plan, std::uint8_t* scratch)
        : files_(files), known_(known), plan_(plan), scratch_(scratch) {}

    // Every file is read, reached or not: the plan works from the areas
    // as read, and refuses to change one that delivered less than its
    // length.
    bool Stopped() override { return true; }
    bool File(const CutFile& file, const std::uint8_t* /*bytes*/) override {
        const bool changed = file.item < 0 ? ReadWholeFile(files_, known_, plan_, file.area, scratch_)
                                           : ReadItemFile(files_, known_, plan_, file, scratch_);
        if (changed) {
            plan_.changed[plan_.changedCount++] = ChangedFile{file.name, file.area};
        }
        return true;
    }

private:
    EditedFiles& files_;
    const KnownHoles& known_;
    PutPlan& plan_;
    std::uint8_t* scratch_;
};

const char* RecordFaultName(RecordFault fault) {
    switch (fault) {
    case RecordFault::TooLarge: return "too-large";
    case RecordFault::BadVersion: return "bad-version";
    case RecordFault::TooMany: return "too-many";
    case RecordFault::HolePastFile: return "hole-past-file";
    case RecordFault::None:
    case RecordFault::BadLine: break;
    }
    return "bad-line";
}

const char* RecordFaultWords(RecordFault fault) {
    switch (fault) {
    case RecordFault::TooLarge: return ErrorText(Line::RecordTooLarge);
    case RecordFault::BadVersion: return ErrorText(Line::RecordBadVersion);
    case RecordFault::TooMany: return ErrorText(Line::RecordTooMany);
    case RecordFault::HolePastFile: return ErrorText(Line::RecordHolePastFile);
    case RecordFault::None:
    case RecordFault::BadLine: break;
    }
    return ErrorText(Line::RecordBadLine);
}

// The folder's salvage record into `record`, which stays empty where there
// is none; false, after saying why, where it cannot be read or used.
bool ReadSalvageRecord(EditedFiles& files, PutPlan& plan, SalvageRecord& record, std::uint8_t* scratch) {
    record.Clear();
    const char* path = files.PathOf(SALVAGE_RECORD_NAME);
    const FileRead read = files.Read(SALVAGE_RECORD_NAME, scratch);
    if (!read.present) {
        return true;
    }
    if (ReportUnreadable(plan, path, EditedFile{true, read.error, read.why, read.size, false, 0})) {
        return false;
    }
    int line = 0;
    const RecordFault fault = ParseRecord(scratch, read.size, record, line);
    if (fault != RecordFault::None) {
        ReportError(Line::BadSalvageRecord, ShownPath(path), line, RecordFaultWords(fault));
        if (JsonWriter* json = BeginRefusal("bad-salvage-record")) {
            json->Key("path");
            json->String(path);
            json->Key("line");
            json->Integer(line);
            json->Key("reason");
            json->String(RecordFaultName(fault));
            EndRefusal();
        }
        record.Clear();
        Fault(plan);
        return false;
    }
    return true;
}

}  // namespace

void PlanEdits(MasterModel& model, EditedFiles& files, PutPlan& plan, std::uint8_t* scratch) {
    // Left uncleared past its count.
    SalvageRecord record;
    if (!ReadSalvageRecord(files, plan, record, scratch)) {
        return;
    }
    const KnownHoles known{record, plan.imagePath != nullptr ? plan.imagePath : ""};
    EditsRead edits(files, known, plan, scratch);
    model.ForEach(edits);
    // A file that could not be read leaves its item as the image has it, so
    // that the room of its area is still checked.
    for (int k = 0; k < plan.areaCount; ++k) {
        if (plan.areas[k].area->use == AreaUse::ItemSeries) {
            PlanSeries(plan, plan.areas[k], scratch);
        }
    }
}
