// The record a salvage leaves of its holes, and the put from its folder:
// each hole's bytes taken from the image put into, a file changed since the
// salvage put whole, and a record that cannot be used refused before
// anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "d88builder.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

constexpr const char* RECORD = ".d88cut-salvage";
constexpr int SECTOR = MasterDisk::SECTOR_SIZE;

// The MA sector the damaged dump lacks: the fourth of the area, past its
// table.
constexpr int LOST = 3;

// The MA item whose bytes hold the lost sector, from 0.
int HoledItem(const MasterDisk& disk) {
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        const MasterDisk::Item item = disk.GetItem(MasterDisk::MA, j);
        if (item.offset <= LOST * SECTOR && item.offset + item.size >= (LOST + 1) * SECTOR) {
            return j;
        }
    }
    return -1;
}

DiskImage Without(DiskImage image, const MasterDisk::Area& area, int k) {
    const auto [track, r] = area.Sector(k);
    image.Remove(track, r);
    return image;
}

// The sector's bytes as a drive returns them from a data CRC error: filler,
// with the status that says so.
DiskImage WithCrcError(DiskImage image, const MasterDisk::Area& area, int k) {
    const auto [track, r] = area.Sector(k);
    testimage::SectorRecord& sector = *image.Find(track, r);
    sector.status = 0xB0;
    std::fill(sector.data.begin(), sector.data.end(), std::uint8_t{0xEE});
    return image;
}

// How the damaged dump lacks the lost sector.
enum class Loss { Missing,
                  CrcError };

// The dumps of one disk the rows put into and salvage from.
struct Dumps {
    explicit Dumps(Loss loss = Loss::Missing)
        : damaged((loss == Loss::Missing ? Without(disk.ToImage(), MasterDisk::MA, LOST)
                                         : WithCrcError(disk.ToImage(), MasterDisk::MA, LOST))
                      .Serialize()) {}

    MasterDisk disk{1};
    Bytes whole = disk.ToImage().Serialize();
    Bytes damaged;
    // Another dump: whole but for MB's last sector, which no item reaches.
    Bytes other = Without(disk.ToImage(), MasterDisk::MB, MasterDisk::MB.length / SECTOR).Serialize();
    int item = HoledItem(disk);
    std::string name = MasterDisk::ItemName("MA", item);
};

struct Work {
    fs::path root = fs::u8path(testsupport::ScratchDir()) / fs::u8path("sal v\xc3\xa4ge");
    fs::path folder = root / "F";
};

Work Salvaged(const Dumps& dumps) {
    Work work;
    fs::create_directories(work.root);
    testimage::WriteFile((work.root / "damaged.d88").string(), dumps.damaged);
    testimage::WriteFile((work.root / "whole.d88").string(), dumps.whole);
    testimage::WriteFile((work.root / "other.d88").string(), dumps.other);
    const testsupport::RunResult cut = testsupport::RunTool({"-s", "-d", "F", "damaged.d88"}, work.root.string());
    EXPECT_EQ(cut.status, 1) << cut.err;
    return work;
}

std::string Taken(const std::string& name, int bytes, const std::string& image) {
    return "d88cut: " + name + ": " + std::to_string(bytes) + " bytes the salvage lacked taken from " + image + "\n";
}

// The image with MA's bytes from `offset` replaced.
Bytes WithMaBytes(MasterDisk disk, int offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), disk.At(MasterDisk::MA, offset));
    return disk.ToImage().Serialize();
}

void FlipByte(const fs::path& file, std::size_t at) {
    Bytes bytes = testimage::ReadFile(file.string());
    bytes.at(at) ^= 0x5A;
    testimage::WriteFile(file.string(), bytes);
}

// A put from the salvaged folder: what is done to the folder first, what
// is put into, and what the run leaves.
struct PutCase {
    const char* what;
    const char* into;
    std::function<void(const Dumps&, const Work&)> change;
    // The new image; empty where nothing is to be written.
    std::function<Bytes(const Dumps&, const Work&)> image;
    std::function<std::string(const Dumps&)> out;
    std::function<std::string(const Dumps&)> err;
    int status;
    Loss loss = Loss::Missing;
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.what; }

void WriteRecord(const Work& work, const std::string& text) {
    testimage::WriteFile((work.folder / RECORD).string(), Bytes(text.begin(), text.end()));
}

std::string Refused(const std::string& why) {
    return "d88cut: F/.d88cut-salvage: not a salvage record this d88cut reads (" + why + ")\n";
}

std::string ManyHoles() {
    std::string text = "d88cut-salvage 1\nfile MA001 4000 0000000000000000\n";
    for (int i = 0; i < 33; ++i) {
        text += "missing " + std::to_string(i * 2) + " 1\n";
    }
    return text;
}

const auto NOTHING = [](const Dumps&, const Work&) {};
const auto NO_IMAGE = [](const Dumps&, const Work&) { return Bytes{}; };
const auto NO_LINE = [](const Dumps&) { return std::string(); };
const auto UNCHANGED = [](const Dumps&) { return std::string("wrote new.d88: nothing changed\n"); };

std::function<void(const Dumps&, const Work&)> RecordOf(const std::string& text) {
    return [text](const Dumps&, const Work& work) { WriteRecord(work, text); };
}

std::function<std::string(const Dumps&)> RefusedFor(const std::string& why) {
    return [why](const Dumps&) { return Refused(why); };
}

const PutCase PUT_CASES[] = {
    {"into a whole copy, the whole disk back", "whole.d88", NOTHING,
     [](const Dumps& d, const Work&) { return d.whole; }, UNCHANGED,
     [](const Dumps& d) { return Taken(d.name, SECTOR, "whole.d88"); }, 0},
    {"into another dump, the lost sector from it", "other.d88", NOTHING,
     [](const Dumps& d, const Work&) { return d.other; }, UNCHANGED,
     [](const Dumps& d) { return Taken(d.name, SECTOR, "other.d88"); }, 0},
    {"bytes read with errors, from the whole copy", "whole.d88", NOTHING,
     [](const Dumps& d, const Work&) { return d.whole; }, UNCHANGED,
     [](const Dumps& d) { return Taken(d.name, SECTOR, "whole.d88"); }, 0, Loss::CrcError},
    {"a holed file edited since, put whole", "whole.d88",
     [](const Dumps& d, const Work& w) { FlipByte(w.folder / d.name, 0); },
     [](const Dumps& d, const Work& w) {
         return WithMaBytes(d.disk, d.disk.GetItem(MasterDisk::MA, d.item).offset,
                            testimage::ReadFile((w.folder / d.name).string()));
     },
     [](const Dumps& d) { return "putting ... " + d.name + "\nwrote new.d88: MA area in place\n"; },
     [](const Dumps& d) {
         return "d88cut: " + d.name + ": changed since the salvage; put whole, its " + std::to_string(SECTOR) +
                " bytes the salvage lacked not kept\n";
     },
     0},
    {"without the record, the zeros put as before", "whole.d88",
     [](const Dumps&, const Work& w) { fs::remove(w.folder / RECORD); },
     [](const Dumps& d, const Work&) { return WithMaBytes(d.disk, LOST * SECTOR, Bytes(SECTOR, 0)); },
     [](const Dumps& d) { return "putting ... " + d.name + "\nwrote new.d88: MA area in place\n"; }, NO_LINE, 0},
    {"a record of another version", "whole.d88", RecordOf("d88cut-salvage 2\n"), NO_IMAGE, NO_LINE,
     RefusedFor("line 1: its first line is not d88cut-salvage 1"), 1},
    {"a record of garbage", "whole.d88", RecordOf(std::string("\x89PNG\r\n\x1a\n\0\0", 10)), NO_IMAGE, NO_LINE,
     RefusedFor("line 1: its first line is not d88cut-salvage 1"), 1},
    {"a hole past its file", "whole.d88", RecordOf("d88cut-salvage 1\nfile MA001 100 0123456789abcdef\nmissing 90 11\n"),
     NO_IMAGE, NO_LINE, RefusedFor("line 3: a hole past its file's end"), 1},
    {"holes out of order", "whole.d88",
     RecordOf("d88cut-salvage 1\nfile MA001 100 0123456789abcdef\nmissing 50 10\nmissing 55 1\n"), NO_IMAGE, NO_LINE,
     RefusedFor("line 4: a line it cannot read"), 1},
    {"a line cut short", "whole.d88", RecordOf("d88cut-salvage 1\nfile MA001 100 0123456789abcdef"), NO_IMAGE, NO_LINE,
     RefusedFor("line 2: a line it cannot read"), 1},
    {"more holes than a record keeps", "whole.d88", RecordOf(ManyHoles()), NO_IMAGE, NO_LINE,
     RefusedFor("line 35: more files or holes than it keeps"), 1},
};

class SalvagedPut : public ::testing::TestWithParam<PutCase> {};

TEST_P(SalvagedPut, TakesTheHolesFromTheImagePutInto) {
    const PutCase& row = GetParam();
    const Dumps dumps(row.loss);
    ASSERT_GE(dumps.item, 0);
    const Work work = Salvaged(dumps);
    ASSERT_TRUE(fs::is_regular_file(work.folder / RECORD));
    row.change(dumps, work);
    const testsupport::RunResult put =
        testsupport::RunTool({"--put=new.d88", "-d", "F", row.into}, work.root.string());
    EXPECT_EQ(put.err, row.err(dumps));
    EXPECT_EQ(put.out, row.out(dumps));
    EXPECT_EQ(put.status, row.status);
    const Bytes expected = row.image(dumps, work);
    const fs::path written = work.root / "new.d88";
    if (expected.empty()) {
        EXPECT_FALSE(fs::exists(written));
    } else {
        ASSERT_TRUE(fs::exists(written));
        EXPECT_TRUE(testsupport::SameBytes(expected, testimage::ReadFile(written.string())));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SalvagedPut, ::testing::ValuesIn(PUT_CASES));

// The record as the salvage writes it: the holed file's name, size,
// checksum and hole.
TEST(SalvageRecord, NamesEachHoleAndTheFileAsCut) {
    const Dumps dumps;
    const Work work = Salvaged(dumps);
    const MasterDisk::Item item = dumps.disk.GetItem(MasterDisk::MA, dumps.item);
    Bytes cut = testimage::ReadFile((work.folder / dumps.name).string());
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : cut) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(hash));
    const std::string expected = "d88cut-salvage 1\nfile " + dumps.name + " " + std::to_string(item.size) + " " + sum +
                                 "\nmissing " + std::to_string(LOST * SECTOR - item.offset) + " " +
                                 std::to_string(SECTOR) + "\n";
    const Bytes text = testimage::ReadFile((work.folder / RECORD).string());
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

// A whole salvage leaves no record, and takes away one an earlier salvage
// left; a plain cut leaves it as it is.
TEST(SalvageRecord, GoesWithAWholeSalvageAndStaysWithAPlainCut) {
    const Dumps dumps;
    const Work work = Salvaged(dumps);
    const Bytes earlier = testimage::ReadFile((work.folder / RECORD).string());
    EXPECT_EQ(testsupport::RunTool({"-d", "F", "whole.d88"}, work.root.string()).status, 0);
    ASSERT_TRUE(fs::is_regular_file(work.folder / RECORD));
    EXPECT_TRUE(testsupport::SameBytes(earlier, testimage::ReadFile((work.folder / RECORD).string())));
    EXPECT_EQ(testsupport::RunTool({"-s", "-d", "F", "whole.d88"}, work.root.string()).status, 0);
    EXPECT_FALSE(fs::exists(work.folder / RECORD));
}

}  // namespace
