// Dumps that record their damage: sectors with an error status, sectors
// held twice on their track, and item tables that point past their area,
// each row built here and run with and without --salvage. The expected
// files and lines come from a model of the disk's sectors written out
// below, apart from the tool's own walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::MasterDisk;

namespace {

// Size of the buffer modelled for MA and for MB. It is also the limit for their items: ItemOf
// shortens an item that would run past this end.
constexpr int BUFFER_SIZE = 65536;
constexpr int SECTOR = MasterDisk::SECTOR_SIZE;

// One record of a sector: its status and, unless it holds the disk's own
// bytes, the byte its data is filled with.
struct Copy {
    std::uint8_t status;
    // Without a value the record keeps the disk's own bytes. With one, the whole sector reads as
    // that byte.
    std::optional<std::uint8_t> fill;
};

// The records that stand for sector R of track index T, in track order.
struct HeldSector {
    // Cylinder times two plus head, so 13 stands for C 6 H 1.
    int track;
    int r;
    std::vector<Copy> copies;
};

// An offset and size that DiskOf writes over one item of an area's table. The area is held by
// address, so it has to be one of MasterDisk's own area objects.
struct TableEntry {
    const MasterDisk::Area* area;
    int item;
    int offset;
    int size;
};

// One case: the damage put on a sound disk. The same row drives Build, which makes the dump, and
// ModelArea, which predicts the result, so a new kind of damage has to be handled in both.
struct DamageRow {
    const char* what;
    std::vector<HeldSector> sectors;
    std::vector<TableEntry> entries;
};

// GoogleTest finds this by its name and prints the row's title in a failure instead of the raw
// bytes of the struct.
void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.what; }

// 0x00 and 0x10 both count as a good read. Every other status, 0xA0 and 0xB0 included, makes a
// sector damaged.
bool IsWhole(std::uint8_t status) { return status == 0x00 || status == 0x10; }
// Statuses whose bytes a salvage writes out. For the rest it leaves zeros. The two predicates give
// three classes: whole, read with errors (bytes kept but not whole) and missing.
bool KeepsBytes(std::uint8_t status) { return IsWhole(status) || status == 0xA0 || status == 0xB0; }

// The words the messages use for a status. A value without words of its own is shown in hex, so
// 0x42 gives "status 42".
std::string StatusWords(std::uint8_t status) {
    switch (status) {
    case 0xA0: return "ID CRC error";
    case 0xB0: return "data CRC error";
    case 0xE0: return "no address mark";
    case 0xF0: return "no data mark";
    default: {
        char text[16];
        std::snprintf(text, sizeof text, "status %02x", status);
        return text;
    }
    }
}

std::string N(int value) { return std::to_string(value); }

// A sector as each cut takes it.
struct SectorModel {
    int c;
    int h;
    int r;
    std::vector<Copy> copies;  // empty: the disk's one whole copy

    // Index of the first whole copy, or 0 when none is whole. Copies with 0xF0 and then 0xB0
    // therefore give the first one, and the sector is missing although the second would keep its
    // bytes. With no copies the result is also 0, so test for an empty list before indexing with
    // it.
    int Chosen() const {
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (IsWhole(copies[i].status)) {
                return static_cast<int>(i);
            }
        }
        return 0;
    }
    std::uint8_t ChosenStatus() const { return copies.empty() ? 0 : copies[Chosen()].status; }
    std::uint8_t FirstStatus() const { return copies.empty() ? 0 : copies[0].status; }
    bool WholeCopiesDiffer() const {
        std::set<int> fills;
        for (const Copy& copy : copies) {
            if (IsWhole(copy.status)) {
                // The disk's own bytes count as -1, which no fill byte can equal. A plain whole
                // copy next to one filled with 0x55 gives {-1, 85} and so differs, while two plain
                // copies give one entry. Damaged copies don't take part.
                fills.insert(copy.fill ? *copy.fill : -1);
            }
        }
        return fills.size() > 1;
    }
    std::string Named() const { return "C " + N(c) + " H " + N(h) + " R " + N(r); }
};

// An area as a salvage and as a plain read give it.
struct AreaModel {
    // Points to one of MasterDisk's areas, which ModelArea and this struct don't own.
    const MasterDisk::Area* area;
    std::vector<SectorModel> sectors;
    // For MA and MB both byte vectors are BUFFER_SIZE long, with zeros from the area's end on. For
    // the other areas they are exactly the area's length.
    Bytes salvaged;
    Bytes plain;
    int plainDelivered = 0;

    // Valid only for a byte below the area's length. The zeros that pad MA's and MB's buffers
    // belong to no sector.
    const SectorModel& SectorAt(int byte) const { return sectors[static_cast<std::size_t>(byte / SECTOR)]; }
};

// The result is as long as `own`, so a last sector that the area uses only in part stays short
// when it is filled.
Bytes FilledOrTrue(const Copy& copy, const Bytes& own) {
    return copy.fill ? Bytes(own.size(), *copy.fill) : own;
}

// Works out what both kinds of cut get from one area. It walks the area's sectors in order, takes
// the row's copies where the row names the sector, and places the chosen copy in `salvaged` and
// the first copy in `plain`.
AreaModel ModelArea(const MasterDisk& disk, const MasterDisk::Area& area, const DamageRow& row) {
    const Bytes all = disk.AreaBytes(area);
    // Compared by address, not by name: a copied Area would not be recognised and would get a
    // buffer of only its own length.
    const bool series = &area == &MasterDisk::MA || &area == &MasterDisk::MB;
    const int size = series ? BUFFER_SIZE : area.length;
    AreaModel model{&area, {}, Bytes(static_cast<std::size_t>(size), 0), Bytes(static_cast<std::size_t>(size), 0), 0};
    for (int k = 0; k * SECTOR < area.length; ++k) {
        const auto [track, r] = area.Sector(k);
        SectorModel sector{track / 2, track % 2, r, {}};
        for (const HeldSector& held : row.sectors) {
            if (held.track == track && held.r == r) {
                sector.copies = held.copies;
            }
        }
        // The last sector may be needed only in part. The end is held to the area's length so that
        // neither this read nor the copies below run past the vectors.
        const Bytes own(all.begin() + k * SECTOR, all.begin() + std::min(area.length, (k + 1) * SECTOR));
        const Bytes first = sector.copies.empty() ? own : FilledOrTrue(sector.copies[0], own);
        const Bytes chosen = sector.copies.empty() ? own : FilledOrTrue(sector.copies[sector.Chosen()], own);
        // Without kept bytes nothing is copied, and the zeros from the start stand for the missing
        // sector.
        if (KeepsBytes(sector.ChosenStatus())) {
            std::copy(chosen.begin(), chosen.end(), model.salvaged.begin() + k * SECTOR);
        }
        // A plain cut takes the first copy whatever its status, so even the bytes of a 0xF0 record
        // land here.
        std::copy(first.begin(), first.end(), model.plain.begin() + k * SECTOR);
        model.plainDelivered += static_cast<int>(own.size());
        model.sectors.push_back(sector);
    }
    return model;
}

// The sectors of [start, end) of the area whose chosen copy is not whole,
// of one kind: kept bytes read with errors, or not the sector's.
std::vector<const SectorModel*> Damaged(const AreaModel& model, int start, int end, bool keptBytes, bool plain) {
    std::vector<const SectorModel*> found;
    for (std::size_t k = 0; k < model.sectors.size(); ++k) {
        const int from = static_cast<int>(k) * SECTOR;
        const SectorModel& sector = model.sectors[k];
        const std::uint8_t status = plain ? sector.FirstStatus() : sector.ChosenStatus();
        // The first two tests say that the sector overlaps the half-open range. An empty range
        // strictly inside a sector still passes them, so callers that need lost bytes count them
        // with BytesIn.
        if (from < end && start < from + SECTOR && !IsWhole(status) && KeepsBytes(status) == keptBytes) {
            // The pointers lead into model.sectors. They hold only while that model lives
            // unchanged, and BytesIn recognises a sector by this address.
            found.push_back(&sector);
        }
    }
    return found;
}

// Joins the sectors as the messages list them, for example "C 12 H 0 R 3: data CRC error",
// separated by commas.
std::string Names(const std::vector<const SectorModel*>& sectors, bool plain) {
    std::string text;
    for (const SectorModel* sector : sectors) {
        text += (text.empty() ? "" : ", ") + sector->Named() + ": " +
                StatusWords(plain ? sector->FirstStatus() : sector->ChosenStatus());
    }
    return text;
}

// The bytes of [start, end), inside the area, in the sectors given.
int BytesIn(const std::vector<const SectorModel*>& sectors, const AreaModel& model, int start, int end) {
    int bytes = 0;
    // Bytes past the area are counted in a message of their own, so they must not count as damaged
    // here too.
    end = std::min(end, model.area->length);
    for (std::size_t k = 0; k < model.sectors.size(); ++k) {
        if (std::find(sectors.begin(), sectors.end(), &model.sectors[k]) == sectors.end()) {
            continue;
        }
        const int from = std::max(start, static_cast<int>(k) * SECTOR);
        const int to = std::min(end, static_cast<int>(k + 1) * SECTOR);
        // The range may miss the sector or end before the area does, which makes the difference
        // negative; such a sector adds nothing.
        bytes += std::max(0, to - from);
    }
    return bytes;
}

// Everything one run should leave behind. The model functions append to it in the order in which
// the tool is expected to print, so moving a call changes the expected text.
struct Expected {
    std::string out;
    std::string err;
    int status = 0;
    std::map<std::string, Bytes> files;
    std::set<std::string> records;  // the list's error and twice records
    std::string holes;              // the salvage record's lines of each file

    // Ties the printed line to the file, so each file announced is also expected on disk.
    void Cut(const std::string& name, const Bytes& bytes) {
        out += "cutting ... " + name + "\n";
        files[name] = bytes;
    }
};

// Adds a line only for a salvage and only where whole copies disagree. A damaged copy beside a
// whole one is settled silently and shows up only in the list's "twice" record.
void SayTwice(Expected& e, const AreaModel& model, bool salvage) {
    for (const SectorModel& sector : model.sectors) {
        if (salvage && sector.WholeCopiesDiffer()) {
            e.err += "d88cut: " + sector.Named() + " is held twice on its track, with different bytes; the first is used\n";
        }
    }
}

void AddRecords(Expected& e, const AreaModel& model, bool salvage) {
    for (const SectorModel& sector : model.sectors) {
        // Copies are numbered from 1. For a 0xB0 copy followed by a whole one, a salvage uses copy
        // 2 and gives no error record; a plain read uses copy 1 and gives an error record ending
        // in "1 b0".
        const int copy = salvage ? sector.Chosen() + 1 : 1;
        const std::uint8_t status = salvage ? sector.ChosenStatus() : sector.FirstStatus();
        const std::string id = std::string(model.area->name) + " " + N(sector.c) + " " + N(sector.h) + " " + N(sector.r);
        if (!IsWhole(status)) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", status);
            e.records.insert("error " + id + " " + N(copy) + " " + hex);
        }
        // Independent of the status test above: a sector held twice with a bad copy in use gets
        // both records.
        if (sector.copies.size() > 1) {
            e.records.insert("twice " + id + " " + N(copy));
        }
    }
}

// The salvage record's lines of a file cut from [offset, end) of the area:
// its name, size and FNV-1a 64 checksum, then each run of its bytes, inside
// the area, that is missing or read with errors.
std::string RecordLines(const AreaModel& model, const std::string& name, int offset, int end) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (int at = offset; at < end; ++at) {
        // FNV-1a takes the byte in before it multiplies; the other order is a different hash. The
        // product is meant to wrap at 64 bits. Zeros that stand for missing bytes, or for bytes
        // past the area, are hashed as they appear in the file.
        hash = (hash ^ model.salvaged[static_cast<std::size_t>(at)]) * 1099511628211ULL;
    }
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(hash));
    std::string lines;
    const auto kindAt = [&](int at) -> std::string {
        const std::uint8_t status = model.SectorAt(at).ChosenStatus();
        return IsWhole(status) ? "" : KeepsBytes(status) ? "errors"
                                                         : "missing";
    };
    // kindAt needs a sector for its byte, so the walk stops at the area's end. An item that merely
    // runs past the area therefore adds no run.
    const int inArea = std::min(end, model.area->length);
    for (int at = offset; at < inArea;) {
        const std::string kind = kindAt(at);
        int run = 1;
        // Neighbouring sectors of the same kind join into one run, even when their statuses
        // differ, as 0xA0 and 0xB0 would.
        while (at + run < inArea && kindAt(at + run) == kind) {
            ++run;
        }
        if (!kind.empty()) {
            // Positions count from the start of the file, not of the area.
            lines += kind + " " + N(at - offset) + " " + N(run) + "\n";
        }
        at += run;
    }
    // A file without damaged bytes leaves no trace in the record, not even its name line.
    return lines.empty() ? "" : "file " + name + " " + N(end - offset) + " " + sum + "\n" + lines;
}

// One file of the salvage: its lines, then its bytes.
void AddSalvagedFile(Expected& e, const AreaModel& model, const std::string& name, int offset, int size, int tableSize) {
    // `size` is what the buffer can supply and `tableSize` what the table claims. They differ only
    // for an item that would run over the buffer's end.
    const int length = size;
    const int end = offset + length;
    const std::string area = model.area->name;
    if (length < tableSize) {
        e.err += "d88cut: item " + name + " cut to " + N(length) + " of " + N(tableSize) + " bytes\n";
        e.status = 1;
    }
    if (end > model.area->length) {
        // An item that starts inside the area counts only the part beyond it; one that starts past
        // the area counts whole.
        const int past = end - std::max(offset, model.area->length);
        e.err += "d88cut: " + name + ": " + N(past) + " of " + N(length) + " bytes lie past the " + area +
                 " area, cut as zeros\n";
        e.status = 1;
    }
    const auto missing = Damaged(model, offset, end, false, false);
    const int missingBytes = BytesIn(missing, model, offset, end);
    // Decided by the bytes, not by the list. Damaged can name a sector for an empty item, or for
    // an item that starts in the unused rest of the area's last sector, and neither loses
    // anything.
    if (missingBytes > 0) {
        e.err += "d88cut: " + name + ": " + N(missingBytes) + " of " + N(length) + " bytes missing, cut as zeros (" +
                 Names(missing, false) + ")\n";
        e.status = 1;
    }
    const auto errors = Damaged(model, offset, end, true, false);
    const int errorBytes = BytesIn(errors, model, offset, end);
    if (errorBytes > 0) {
        e.err += "d88cut: " + name + ": " + N(errorBytes) + " of " + N(length) + " bytes read with errors (" +
                 Names(errors, false) + ")\n";
        e.status = 1;
    }
    e.Cut(name, Bytes(model.salvaged.begin() + offset, model.salvaged.begin() + end));
    e.holes += RecordLines(model, name, offset, end);
}

// A table entry: `size` as written there, `length` as far as the buffer reaches.
struct Item {
    int offset;
    int size;
    int length;
};

// Entries are four bytes, offset then size, low byte first. Item 29 sits at bytes 116 to 119; with
// offset 65000 and size 2000, only 65536 - 65000 = 536 bytes remain. An offset is at most 65535,
// so the length can't go negative.
Item ItemOf(const Bytes& buffer, int j) {
    const int offset = buffer[4 * j] | buffer[4 * j + 1] << 8;
    const int size = buffer[4 * j + 2] | buffer[4 * j + 3] << 8;
    return Item{offset, size, std::min(size, BUFFER_SIZE - offset)};
}

std::vector<AreaModel> ModelDisk(const MasterDisk& disk, const DamageRow& row) {
    std::vector<AreaModel> areas;
    // Salvaged and Plain pick areas by index: 0 and 1 are cut whole, 2 and 3 through their item
    // tables. Keep this order.
    for (const MasterDisk::Area* area : {&MasterDisk::DRIVER, &MasterDisk::EFFECT, &MasterDisk::MA, &MasterDisk::MB}) {
        areas.push_back(ModelArea(disk, *area, row));
    }
    return areas;
}

// Predicts a run with --salvage. The status stays 0 unless AddSalvagedFile finds a file shortened,
// past its area, missing bytes or read with errors.
Expected Salvaged(const std::vector<AreaModel>& areas) {
    Expected e;
    e.out += A_LINE;
    for (int k = 0; k < 2; ++k) {
        SayTwice(e, areas[k], true);
        AddSalvagedFile(e, areas[k], areas[k].area->name, 0, areas[k].area->length, areas[k].area->length);
    }
    // Both areas' notes come before the first item, since the items of MA and MB are cut in turn.
    SayTwice(e, areas[2], true);
    SayTwice(e, areas[3], true);
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        for (int k = 2; k < 4; ++k) {
            // The table itself comes from the salvaged bytes, so damage in its sector changes
            // which items are cut, not just their contents.
            const Item item = ItemOf(areas[k].salvaged, j);
            AddSalvagedFile(e, areas[k], MasterDisk::ItemName(areas[k].area->name, j), item.offset, item.length, item.size);
        }
    }
    for (const AreaModel& area : areas) {
        AddRecords(e, area, true);
    }
    // The record file is expected only when some file has a damaged run. It gets no "cutting ..."
    // line, which is why it bypasses Cut.
    if (!e.holes.empty()) {
        const std::string record = "d88cut-salvage 1\n" + e.holes;
        e.files[".d88cut-salvage"] = Bytes(record.begin(), record.end());
    }
    return e;
}

// The plain cut: every sector's first copy, its bytes whatever its status,
// and the line that points to --salvage for the files whose bytes have an
// error status.
Expected Plain(const std::vector<AreaModel>& areas) {
    Expected e;
    e.out += A_LINE;
    std::string named;
    const auto note = [&](const AreaModel& model, const std::string& name, int offset, int end) {
        // Both kinds of damage count, judged by the first copy. A whole second copy doesn't clear
        // the file, because the plain cut never uses it.
        if (!Damaged(model, offset, end, true, true).empty() || !Damaged(model, offset, end, false, true).empty()) {
            named += (named.empty() ? "" : ", ") + name;
        }
    };
    for (int k = 0; k < 2; ++k) {
        e.Cut(areas[k].area->name, areas[k].plain);
        note(areas[k], areas[k].area->name, 0, areas[k].area->length);
    }
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        for (int k = 2; k < 4; ++k) {
            const Item item = ItemOf(areas[k].plain, j);
            const std::string name = MasterDisk::ItemName(areas[k].area->name, j);
            // Unlike in a salvage, a shortened item is reported but leaves the status at 0.
            if (item.length < item.size) {
                e.err += "d88cut: item " + name + " cut to " + N(item.length) + " of " + N(item.size) + " bytes\n";
            }
            e.Cut(name, Bytes(areas[k].plain.begin() + item.offset, areas[k].plain.begin() + item.offset + item.length));
            note(areas[k], name, item.offset, item.offset + item.length);
        }
    }
    // One line for the whole run, after the messages of all items, naming the files in the order
    // they were cut.
    if (!named.empty()) {
        e.err += SalvageHintLine(named);
    }
    for (const AreaModel& area : areas) {
        AddRecords(e, area, false);
    }
    return e;
}

Bytes Build(const MasterDisk& disk, const DamageRow& row) {
    testimage::DiskImage image = disk.ToImage();
    for (const HeldSector& held : row.sectors) {
        // A copy, because ReplaceCopies changes the image afterwards. The sector must exist on the
        // disk: the result of Find is dereferenced untested.
        const testimage::SectorRecord own = *image.Find(held.track, held.r);
        std::vector<testimage::SectorRecord> copies;
        for (const Copy& copy : held.copies) {
            // Starting from the sector's own record keeps its ID and length, so only the status
            // and perhaps the bytes differ.
            testimage::SectorRecord record = own;
            record.status = copy.status;
            if (copy.fill) {
                std::fill(record.data.begin(), record.data.end(), *copy.fill);
            }
            copies.push_back(record);
        }
        image.ReplaceCopies(held.track, held.r, copies);
    }
    return image.Serialize();
}

MasterDisk DiskOf(const DamageRow& row) {
    MasterDisk disk(21);
    for (const TableEntry& entry : row.entries) {
        // The casts match the table's 16-bit fields; a row's offset or size above 65535 would be
        // cut down here.
        disk.SetItem(*entry.area, entry.item,
                     {static_cast<std::uint16_t>(entry.offset), static_cast<std::uint16_t>(entry.size)});
    }
    return disk;
}

struct Folders {
    fs::path image;
    fs::path work;
};

Folders Prepare(const Bytes& file) {
    const fs::path scratch = testsupport::ScratchDir();
    // The image's name holds a space and a letter outside ASCII, so each run also has to cope with
    // such a path. The image lies beside the work folder, not in it, and so stays out of the files
    // expected there.
    Folders folders{scratch / fs::u8path("d\xc3\xa4maged dump.d88"), scratch / "work"};
    testimage::WriteFile(folders.image.string(), file);
    return folders;
}

void ExpectCut(const Folders& folders, const std::vector<std::string>& options, const Expected& expected) {
    std::vector<std::string> args = options;
    args.push_back(folders.image.string());
    testsupport::ExpectRunLeaves(args, folders.work.string(), expected.out, expected.err, expected.status,
                                 expected.files);
}

// The list's error and twice records, and its status.
void ExpectListed(const Folders& folders, const std::vector<std::string>& options, const Expected& expected) {
    std::vector<std::string> args = options;
    args.push_back(folders.image.string());
    const testsupport::RunResult run = testsupport::RunTool(args, folders.work.string());
    // A set, so neither the order of the records nor a repeated one is checked.
    std::set<std::string> records;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("error ", 0) == 0 || line.rfind("twice ", 0) == 0) {
            records.insert(line);
        }
    }
    EXPECT_EQ(records, expected.records);
    EXPECT_EQ(run.err, "");
    // The list is held to the same exit status as the cut it describes: 1 for a salvage with
    // damage, 0 for a plain run.
    EXPECT_EQ(run.status, expected.status);
}

// The JSON document's sectors carry the status and the copies of each.
void ExpectJsonSectors(const Folders& folders, const DamageRow& row) {
    const testsupport::RunResult run =
        testsupport::RunTool({"--list", "--json", "--salvage", folders.image.string()}, folders.work.string());
    // With exceptions off, bad JSON comes back as a discarded value, and the assertion then prints
    // the output instead of ending in a throw.
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    EXPECT_EQ(document["format"], 1);
    for (const HeldSector& held : row.sectors) {
        int seen = 0;
        for (const nlohmann::json& area : document["images"][0]["master"]["areas"]) {
            for (const nlohmann::json& sector : area["sectors"]) {
                if (sector["c"] == held.track / 2 && sector["h"] == held.track % 2 && sector["r"] == held.r) {
                    // Reuses the model's choice of copy, so the JSON and the cut files are judged
                    // by one rule.
                    SectorModel model{held.track / 2, held.track % 2, held.r, held.copies};
                    EXPECT_EQ(sector["status"], model.ChosenStatus()) << sector.dump();
                    EXPECT_EQ(sector["copies"], held.copies.size()) << sector.dump();
                    EXPECT_EQ(sector["copy"], model.Chosen() + 1) << sector.dump();
                    ++seen;
                }
            }
        }
        // Exactly one match over all areas: a sector left out fails just as one listed twice does.
        EXPECT_EQ(seen, 1) << "C " << held.track / 2 << " R " << held.r;
    }
}

class RecordedDamageTest : public ::testing::TestWithParam<DamageRow> {};

// The row's table entries are set on the disk before it is used for both the dump and the model,
// so both start from the same bytes. The cut runs first and the two listings follow in the same
// work folder.
TEST_P(RecordedDamageTest, SalvageReadsWhatTheDumpRecorded) {
    const MasterDisk disk = DiskOf(GetParam());
    const Folders folders = Prepare(Build(disk, GetParam()));
    const Expected expected = Salvaged(ModelDisk(disk, GetParam()));
    ExpectCut(folders, {"--salvage"}, expected);
    ExpectListed(folders, {"--list", "--salvage"}, expected);
    ExpectJsonSectors(folders, GetParam());
}

TEST_P(RecordedDamageTest, PlainCutKeepsItsBytesAndPointsToSalvage) {
    const MasterDisk disk = DiskOf(GetParam());
    const Folders folders = Prepare(Build(disk, GetParam()));
    const Expected expected = Plain(ModelDisk(disk, GetParam()));
    ExpectCut(folders, {}, expected);
    ExpectListed(folders, {"--list"}, expected);
}

// C 12 H 0 R 3 (track index 24, MA's third sector), C 1 H 0 R 4 (DRIVER's
// third) and C 6 H 1 R 4 (EFFECT's second, 256 bytes of which it needs).
HeldSector Ma3(std::vector<Copy> copies) { return HeldSector{24, 3, std::move(copies)}; }
// A whole copy with the disk's own bytes.
constexpr Copy WHOLE{0x00, std::nullopt};
// A record with the given status whose bytes are all 0xEE, so a cut that takes this copy shows it
// in the file.
constexpr Copy Bad(std::uint8_t status) { return Copy{status, std::uint8_t{0xEE}}; }

// The last two rows damage no sector. 61000 + 1000 = 62000 stays inside the 65536-byte buffer, so
// that item keeps its full length and only reaches past its area; 65000 + 2000 = 67000 does not
// fit and is cut to 536. In the row with the odd copy first, status 0x10 is whole, so a salvage
// uses its 0x55 bytes.
INSTANTIATE_TEST_SUITE_P(
    Dumps, RecordedDamageTest,
    ::testing::Values(
        DamageRow{"deleted data read normally is whole", {Ma3({Copy{0x10, std::nullopt}})}, {}},
        DamageRow{"an ID CRC error keeps its bytes", {Ma3({Bad(0xA0)})}, {}},
        DamageRow{"a data CRC error keeps its bytes", {Ma3({Bad(0xB0)})}, {}},
        DamageRow{"no address mark is missing", {Ma3({Bad(0xE0)})}, {}},
        DamageRow{"no data mark is missing", {Ma3({Bad(0xF0)})}, {}},
        DamageRow{"another status is missing", {Ma3({Bad(0x42)})}, {}},
        DamageRow{"a data CRC error in MA's table, its bytes right", {HeldSector{24, 1, {Copy{0xB0, std::nullopt}}}}, {}},
        DamageRow{"errors in DRIVER and EFFECT", {HeldSector{2, 4, {Bad(0xB0)}}, HeldSector{13, 4, {Bad(0xF0)}}}, {}},
        DamageRow{"a bad copy, then a whole one", {Ma3({Bad(0xB0), WHOLE})}, {}},
        DamageRow{"a whole copy, then a bad one", {Ma3({WHOLE, Bad(0xB0)})}, {}},
        DamageRow{"no mark, then a whole copy", {Ma3({Bad(0xF0), WHOLE})}, {}},
        DamageRow{"two bad copies, none whole", {Ma3({Bad(0xF0), Copy{0xB0, std::uint8_t{0xDD}}})}, {}},
        DamageRow{"two whole copies alike", {Ma3({WHOLE, WHOLE})}, {}},
        DamageRow{"two whole copies that differ", {Ma3({WHOLE, Copy{0x00, std::uint8_t{0x55}}})}, {}},
        DamageRow{"two whole copies that differ, the odd one first", {Ma3({Copy{0x10, std::uint8_t{0x55}}, WHOLE})}, {}},
        DamageRow{"an item past its area", {}, {TableEntry{&MasterDisk::MA, 28, 61000, 1000}}},
        DamageRow{"an item cut to fit its buffer", {}, {TableEntry{&MasterDisk::MB, 29, 65000, 2000}}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
