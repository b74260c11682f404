// d88cut --salvage on damaged master disks built here, each row run with
// and without it: every file compared with the builder's bytes, the lines
// of both streams, the status, and what --list --salvage (records and
// JSON) says each file would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

// MA and MB are read into a zeroed buffer of this size and their items cut from it, so an item may
// run past the end of its area into zeros, but never past the buffer.
constexpr int BUFFER_SIZE = 65536;
constexpr int SECTOR = MasterDisk::SECTOR_SIZE;
// On file a whole sector is a 16-byte header followed by its data, 16 + 1,024 = 1,040 bytes. A
// sector cut short takes less, so this stride holds only in an undamaged image.
constexpr int RECORD = 16 + SECTOR;

// The bytes that sector R of track index T of one disk holds of its 1,024;
// 0 when it is not there at all.
using Held = std::function<int(int track, int r)>;

// A sector of a disk taken away, or cut to `held` bytes.
struct Damage {
    int track;
    int r;
    int held;
};

struct MasterPlan {
    std::uint32_t seed;
    std::vector<Damage> damage;
};

// Images side by side in one file, which may then be cut short.
struct SalvageCase {
    const char* what;
    std::vector<MasterPlan> masters;
    // The length the file is cut to, counted from the start of the first image. When it is not
    // set, Build appends a data disk instead.
    std::optional<std::size_t> fileEnd;
};

void PrintTo(const SalvageCase& c, std::ostream* os) { *os << c.what; }

// An area as the builder holds it, read as far as the sectors give it:
// zeros and missing marks where they do not; with `stopAtFirst`, as a run
// of sectors reads it, everything after the first sector that comes up
// short left out too, that sector's own bytes kept.
struct AreaRead {
    Bytes bytes;
    // One mark for each byte of the area, not of the buffer: `bytes` may be longer, and the zeros
    // past the area do not count as missing.
    std::vector<bool> missing;
    // Has this meaning only after a read with `stopAtFirst`; without it the sum comes to the whole
    // area length, whatever is missing.
    int delivered = 0;  // the bytes of the sectors read in full, up to the first short one

    int MissingIn(int start, int end) const {
        // An item can reach past the area or even start there. The end is clamped to the marks,
        // and a range left empty by that gives 0 before an iterator past the end is formed.
        end = std::min(end, static_cast<int>(missing.size()));
        return start >= end ? 0 : static_cast<int>(std::count(missing.begin() + start, missing.begin() + end, true));
    }
};

// `size` must be at least the area's length, because sectors are copied to their place in the area
// without a further check. All bytes start as zero and all marks as missing; each sector then
// fills in only what it holds.
AreaRead ReadArea(const MasterDisk& disk, const MasterDisk::Area& area, const Held& held, int size, bool stopAtFirst) {
    const Bytes all = disk.AreaBytes(area);
    AreaRead read{Bytes(static_cast<std::size_t>(size), 0), std::vector<bool>(static_cast<std::size_t>(area.length), true)};
    bool stopped = false;
    for (int at = 0; at < area.length && !stopped; at += SECTOR) {
        // Counts sectors from the start of the disk. The quotient by the sectors per track is the
        // track index, and the remainder plus 1 is R, which starts at 1.
        const int sector = area.Start() / SECTOR + at / SECTOR;
        // The last sector of an area may be needed only in part. It is short only if it holds less
        // than that part, so damage behind the area's end does not count.
        const int needed = std::min(SECTOR, area.length - at);
        const int got = std::min(needed, held(sector / MasterDisk::SECTORS_PER_TRACK,
                                              sector % MasterDisk::SECTORS_PER_TRACK + 1));
        std::copy_n(all.begin() + at, got, read.bytes.begin() + at);
        std::fill_n(read.missing.begin() + at, got, false);
        // The short sector's bytes are already copied here, but they are left out of `delivered`:
        // if the third sector holds 300 bytes, `delivered` stays 2,048 while 2,348 bytes are in
        // the buffer.
        stopped = stopAtFirst && got < needed;
        read.delivered += stopped ? 0 : needed;
    }
    return read;
}

// What a run is to leave, both streams in their order, and each file the
// list gives: "NAME SIZE MISSING", or "NAME STATE" for one no cut makes.
struct Expected {
    std::string out;
    std::string err;
    int status = 0;
    // Keyed by name, so a file of a later master disk replaces that of an earlier one, as the runs
    // share one folder. `listed` keeps an entry for both.
    std::map<std::string, Bytes> files;
    std::vector<std::string> listed;

    // For the lines that make the run fail. Messages that leave the status alone are added to
    // `err` directly.
    void Complain(const std::string& line) {
        err += line;
        status = 1;
    }
    void Cut(const std::string& name, const Bytes& bytes, int missing) {
        out += "cutting ... " + name + "\n";
        files[name] = bytes;
        listed.push_back(name + " " + std::to_string(bytes.size()) + " " + std::to_string(missing));
    }
};

std::string N(int value) { return std::to_string(value); }

// The record's lines of a salvaged file whose bytes from `offset` in its
// area are `bytes`: its name, size and FNV-1a 64 checksum, then each run of
// bytes missing inside the area, from the file's start.
std::string RecordLines(const std::string& name, const Bytes& bytes, const AreaRead& read, int offset) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(hash));
    std::string lines = "file " + name + " " + N(static_cast<int>(bytes.size())) + " " + sum + "\n";
    const int end = std::min(offset + static_cast<int>(bytes.size()), static_cast<int>(read.missing.size()));
    for (int at = offset; at < end;) {
        int run = 0;
        while (at + run < end && read.missing[static_cast<std::size_t>(at + run)]) {
            ++run;
        }
        if (run > 0) {
            lines += "missing " + N(at - offset) + " " + N(run) + "\n";
        }
        at += std::max(run, 1);
    }
    return lines;
}

void AddSalvagedFile(Expected& e, const std::string& name, const Bytes& bytes, int missing) {
    if (missing > 0) {
        e.Complain("d88cut: " + name + ": " + N(missing) + " of " + N(static_cast<int>(bytes.size())) +
                   " bytes missing, cut as zeros\n");
    }
    e.Cut(name, bytes, missing);
}

// The item's table entry, and its bytes cut from the area's buffer.
struct ItemCut {
    int offset;
    int size;
    Bytes bytes;
};

// Entry j is 4 bytes at 4 * j: the offset from the buffer's start, then the size, both low byte
// first. The bytes 00 FF 00 02 give offset 65,280 and size 512; only 65,536 - 65,280 = 256 bytes
// are left in the buffer, so the item is cut to 256.
ItemCut CutItem(const AreaRead& read, int j) {
    const Bytes& b = read.bytes;
    const int offset = b[4 * j] | b[4 * j + 1] << 8;
    const int size = b[4 * j + 2] | b[4 * j + 3] << 8;
    const int length = std::min(size, BUFFER_SIZE - offset);
    return ItemCut{offset, size, Bytes(b.begin() + offset, b.begin() + offset + length)};
}

void AddItem(Expected& e, const std::string& name, const ItemCut& item) {
    if (static_cast<int>(item.bytes.size()) < item.size) {
        e.err += "d88cut: item " + name + " cut to " + N(static_cast<int>(item.bytes.size())) + " of " + N(item.size) +
                 " bytes\n";
    }
}

// The salvage of one disk, which leaves beside its files the record of
// their holes, or none where every file is whole.
void AddSalvage(Expected& e, const MasterDisk& disk, const Held& held) {
    e.out += A_LINE;
    std::string record;
    for (const MasterDisk::Area* area : {&MasterDisk::DRIVER, &MasterDisk::EFFECT}) {
        const AreaRead read = ReadArea(disk, *area, held, area->length, false);
        const int missing = read.MissingIn(0, area->length);
        AddSalvagedFile(e, area->name, read.bytes, missing);
        record += missing > 0 ? RecordLines(area->name, read.bytes, read, 0) : "";
    }
    const AreaRead ma = ReadArea(disk, MasterDisk::MA, held, BUFFER_SIZE, false);
    const AreaRead mb = ReadArea(disk, MasterDisk::MB, held, BUFFER_SIZE, false);
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        for (const auto& [series, read] : {std::pair{"MA", &ma}, std::pair{"MB", &mb}}) {
            const std::string name = MasterDisk::ItemName(series, j);
            if (read->MissingIn(4 * j, 4 * j + 4) > 0) {
                e.Complain("d88cut: " + name + ": not cut, its table entry is missing\n");
                e.listed.push_back(name + " no-table-entry");
                continue;
            }
            const ItemCut item = CutItem(*read, j);
            AddItem(e, name, item);
            const int missing = read->MissingIn(item.offset, item.offset + static_cast<int>(item.bytes.size()));
            AddSalvagedFile(e, name, item.bytes, missing);
            record += missing > 0 ? RecordLines(name, item.bytes, *read, item.offset) : "";
        }
    }
    if (record.empty()) {
        e.files.erase(".d88cut-salvage");
    } else {
        const std::string text = "d88cut-salvage 1\n" + record;
        e.files[".d88cut-salvage"] = Bytes(text.begin(), text.end());
    }
}

std::string ShortRead(const MasterDisk::Area& area, int got) {
    return "d88cut: short read of " + std::string(area.name) + " area: " + N(got) + " of " + N(area.length) + " bytes\n";
}

// The names a plain cut's line gives of its files that lie past what their
// area's read delivered, comma-separated.
void AddPastTheRead(std::string& names, const AreaRead& read, int length, const std::string& name, int end) {
    if (read.delivered < length && end > read.delivered) {
        names += (names.empty() ? "" : ", ") + name;
    }
}

void SayPastTheRead(Expected& e, const std::string& names, bool stopped) {
    if (!names.empty()) {
        e.err += SalvageHintLine(names);
    }
    if (stopped) {
        e.err += ITEMS_NOT_REACHED_LINE;
    }
}

// The cut without --salvage; false when the run ends with this disk.
bool AddPlain(Expected& e, const MasterDisk& disk, const Held& held) {
    e.out += A_LINE;
    std::string past;
    for (const MasterDisk::Area* area : {&MasterDisk::DRIVER, &MasterDisk::EFFECT}) {
        const AreaRead read = ReadArea(disk, *area, held, area->length, true);
        if (read.delivered < area->length) {
            e.err += ShortRead(*area, read.delivered);
        }
        if (read.delivered > 0) {
            e.Cut(area->name, read.bytes, 0);
            AddPastTheRead(past, read, area->length, area->name, area->length);
        }
    }
    AreaRead series[2];
    int s = 0;
    for (const MasterDisk::Area* area : {&MasterDisk::MA, &MasterDisk::MB}) {
        series[s] = ReadArea(disk, *area, held, BUFFER_SIZE, true);
        if (series[s].delivered < area->length) {
            e.err += ShortRead(*area, series[s].delivered);
        }
        if (series[s++].delivered == 0) {
            SayPastTheRead(e, past, true);
            e.status = 1;
            return false;
        }
    }
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        for (int k = 0; k < 2; ++k) {
            const MasterDisk::Area& area = k == 0 ? MasterDisk::MA : MasterDisk::MB;
            const std::string name = MasterDisk::ItemName(area.name, j);
            const ItemCut item = CutItem(series[k], j);
            AddItem(e, name, item);
            e.Cut(name, item.bytes, 0);
            AddPastTheRead(past, series[k], area.length, name, item.offset + static_cast<int>(item.bytes.size()));
        }
    }
    SayPastTheRead(e, past, false);
    return true;
}

// Where the data of sector R of track index T lies in a whole image.
std::size_t DataPosition(const DiskImage& image, int track, int r) {
    // Relies on the track holding R 1, 2, ... in order, each 1,040 bytes long. The data of R 2
    // starts 1,040 + 16 = 1,056 bytes after the track does.
    return image.TrackStart(track) + static_cast<std::size_t>((r - 1) * RECORD + 16);
}

// The file of the row, and for each master disk what its sectors hold.
struct Built {
    Bytes file;
    std::vector<std::pair<MasterDisk, Held>> masters;
    bool dataDiskLast = false;
};

Built Build(const SalvageCase& row) {
    Built built;
    std::size_t imageStart = 0;
    for (const MasterPlan& plan : row.masters) {
        const MasterDisk disk(plan.seed);
        DiskImage image = disk.ToImage();
        // Copied before the damage, because DataPosition needs the undamaged layout. Positions
        // would be off in an image that is both damaged and cut by `fileEnd`, so a row uses one or
        // the other.
        const DiskImage whole = image;
        std::map<std::pair<int, int>, int> held;
        for (const Damage& d : plan.damage) {
            held[{d.track, d.r}] = d.held;
            if (d.held == 0) {
                image.Remove(d.track, d.r);
            } else {
                image.Find(d.track, d.r)->data.resize(static_cast<std::size_t>(d.held));
            }
        }
        const std::optional<std::size_t> end = row.fileEnd;
        // Captures copies, since the function is called long after this loop's variables are gone.
        built.masters.emplace_back(disk, [held, whole, imageStart, end](int track, int r) {
            const auto damaged = held.find({track, r});
            int bytes = damaged == held.end() ? SECTOR : damaged->second;
            if (end) {
                const std::size_t at = imageStart + DataPosition(whole, track, r);
                // The comparison comes first because the subtraction is unsigned and would wrap
                // for a sector behind the end. With 300 bytes left after the data's start, the
                // sector holds 300; with the end inside its header, 0.
                bytes = at > *end ? 0 : std::min(bytes, static_cast<int>(std::min<std::size_t>(*end - at, SECTOR)));
            }
            return bytes;
        });
        const Bytes bytes = image.Serialize();
        imageStart += bytes.size();
        built.file.insert(built.file.end(), bytes.begin(), bytes.end());
    }
    if (row.fileEnd) {
        // The minimum keeps a `fileEnd` beyond the file from lengthening it with zeros.
        built.file.resize(std::min(built.file.size(), *row.fileEnd));
    } else {
        // A data disk last shows whether the run went on.
        const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
        built.file.insert(built.file.end(), data.begin(), data.end());
        built.dataDiskLast = true;
    }
    return built;
}

Expected ExpectedOf(const Built& built, bool salvage) {
    Expected e;
    bool goesOn = true;
    int image = 0;
    for (const auto& [disk, held] : built.masters) {
        // Each master disk after the first is said to replace the one before.
        if (++image > 1 && (salvage || goesOn)) {
            e.err += MasterDiskToo(image, image - 1);
        }
        if (salvage) {
            AddSalvage(e, disk, held);
        } else if (goesOn) {
            goesOn = AddPlain(e, disk, held);
        }
    }
    if (built.dataDiskLast && goesOn) {
        e.out += B_LINE;
    }
    return e;
}

struct Folders {
    fs::path image;
    fs::path work;
};

Folders Prepare(const Bytes& file) {
    const fs::path scratch = testsupport::ScratchDir();
    // The name has a space and a non-ASCII letter, so each run also passes such a path on the
    // command line. u8path takes the bytes as UTF-8 on every platform. The image lies outside
    // `work`, where only cut files may appear.
    Folders folders{scratch / fs::u8path("d\xc3\xa4maged disk.d88"), scratch / "work"};
    testimage::WriteFile(folders.image.string(), file);
    fs::create_directories(folders.work);
    return folders;
}

void ExpectCut(const Folders& folders, const std::vector<std::string>& options, const Expected& expected) {
    std::vector<std::string> args = options;
    args.push_back(folders.image.string());
    testsupport::ExpectRunLeaves(args, folders.work.string(), expected.out, expected.err, expected.status,
                                 expected.files);
}

// The `cut` records of --list --salvage as Expected::listed has them.
std::vector<std::string> ListedByRecords(const std::string& out) {
    std::vector<std::string> listed;
    std::istringstream lines(out);
    std::string word;
    std::string name;
    std::string size;
    std::string state;
    std::string missing;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        // Takes the fields in the order name, size, state, missing, all of which must be present.
        // Records of other kinds are passed over, and a size of "-" marks a file that is not cut.
        if (fields >> word && word == "cut" && fields >> name >> size >> state >> missing) {
            listed.push_back(size == "-" ? name + " " + state : name + " " + size + " " + missing);
        }
    }
    return listed;
}

std::vector<std::string> ListedByJson(const nlohmann::json& document) {
    std::vector<std::string> listed;
    for (const nlohmann::json& image : document["images"]) {
        // Images without a master, such as the data disk at the end, have no files to list.
        if (!image.contains("master")) {
            continue;
        }
        for (const nlohmann::json& file : image["master"]["files"]) {
            const std::string name = file["name"].get<std::string>();
            if (file["state"] != "cut") {
                // Both values must be null for a file that is not cut, not 0, which would read as
                // an empty file with nothing missing.
                EXPECT_TRUE(file["size"].is_null() && file["missing"].is_null()) << file.dump();
                listed.push_back(name + " " + file["state"].get<std::string>());
            } else {
                listed.push_back(name + " " + N(file["size"].get<int>()) + " " + N(file["missing"].get<int>()));
            }
        }
    }
    return listed;
}

void ExpectList(const Folders& folders, const Expected& expected) {
    const testsupport::RunResult records =
        testsupport::RunTool({"--list", "--salvage", folders.image.string()}, folders.work.string());
    // The list reports gaps in its records, not on the error stream, but its status must equal
    // that of the real cut.
    EXPECT_EQ(records.err, "");
    EXPECT_EQ(records.status, expected.status);
    EXPECT_EQ(ListedByRecords(records.out), expected.listed);
    const testsupport::RunResult json =
        testsupport::RunTool({"--list", "--json", "-s", folders.image.string()}, folders.work.string());
    EXPECT_EQ(json.status, expected.status);
    // With exceptions turned off, bad JSON yields a discarded value. The assertion must come
    // before the document is indexed.
    const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << json.out;
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["salvage"], true);
    EXPECT_EQ(ListedByJson(document), expected.listed);
}

class SalvageTest : public ::testing::TestWithParam<SalvageCase> {};

TEST_P(SalvageTest, CutsEveryByteThatIsThere) {
    const Built built = Build(GetParam());
    const Folders folders = Prepare(built.file);
    const Expected expected = ExpectedOf(built, true);
    ExpectCut(folders, {"--salvage"}, expected);
    ExpectList(folders, expected);
}

TEST_P(SalvageTest, WithoutItCutsAsBefore) {
    const Built built = Build(GetParam());
    const Folders folders = Prepare(built.file);
    ExpectCut(folders, {}, ExpectedOf(built, false));
}

// Sector R of track index T taken away.
constexpr Damage Gone(int track, int r) { return Damage{track, r, 0}; }

// The row with two master disks, the first damaged, shows the difference best: the plain run stops
// at the first disk's MA, so neither the second disk nor the data disk is reached, while salvage
// goes through all three.
INSTANTIATE_TEST_SUITE_P(
    DamagedDisks, SalvageTest,
    ::testing::Values(
        SalvageCase{"a whole disk", {{1, {}}}, {}},
        SalvageCase{"a sector missing inside MA", {{1, {Gone(24, 3)}}}, {}},
        SalvageCase{"a sector of MA short, its bytes kept", {{2, {Damage{27, 2, 300}}}}, {}},
        SalvageCase{"MB's first sector missing", {{1, {Gone(36, 1)}}}, {}},
        SalvageCase{"MA's first sector missing", {{3, {Gone(24, 1)}}}, {}},
        SalvageCase{"the file ending inside MA", {{1, {}}}, std::size_t{156000}},
        SalvageCase{"DRIVER's first sector missing", {{4, {Gone(2, 2)}}}, {}},
        SalvageCase{"EFFECT's sectors both missing", {{5, {Gone(13, 3), Gone(13, 4)}}}, {}},
        SalvageCase{"sectors missing in every area", {{6, {Gone(4, 1), Gone(13, 4), Gone(30, 5), Gone(40, 2)}}}, {}},
        SalvageCase{"two master disks, the first damaged", {{7, {Gone(24, 1), Gone(44, 4)}}, {8, {}}}, {}},
        SalvageCase{"two master disks, the second ending early", {{9, {}}, {10, {}}}, std::size_t{245088 + 200000}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A whole disk gives with --salvage exactly what it gives without.
TEST(Salvage, OfAWholeDiskIsThePlainCut) {
    // Sets two real runs against each other, without the expectations computed above, so a mistake
    // in those cannot hide a difference.
    const Folders folders = Prepare(MasterDisk(1).ToImage().Serialize());
    // A folder of its own beside `work`, so that both results exist at once for the comparison.
    const fs::path plain = folders.work.parent_path() / "plain";
    fs::remove_all(plain);
    fs::create_directory(plain);
    const testsupport::RunResult a = testsupport::RunTool({folders.image.string()}, plain.string());
    fs::remove_all(folders.work);
    fs::create_directory(folders.work);
    const testsupport::RunResult b = testsupport::RunTool({"-s", folders.image.string()}, folders.work.string());
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(testsupport::ListDir(plain.string()), testsupport::ListDir(folders.work.string()));
    for (const std::string& name : testsupport::ListDir(plain.string())) {
        EXPECT_TRUE(testsupport::SameBytes(testimage::ReadFile((plain / name).string()),
                                           testimage::ReadFile((folders.work / name).string())))
            << name;
    }
}

}  // namespace
