// Several dumps of one disk read together: a salvage takes each sector from
// the first dump that holds it whole, the merge writes one image of them,
// and dumps of another disk are refused before anything is written. Each
// row's dumps are built here from one master disk, each missing or
// changing sectors of its own.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int SECTOR = MasterDisk::SECTOR_SIZE;

// What a dump holds of sector R of track index T, unlike the disk: nothing,
// a copy whose status says it was not read, or other bytes read whole.
enum class Damage { Missing,
                    NoDataMark,
                    OtherBytes };

struct DumpDamage {
    int track;
    int r;
    Damage damage;
};

struct Dump {
    std::vector<DumpDamage> damage;
    std::uint32_t seed = 21;  // another seed is another disk
    std::string label;        // "" for the master disk's own
};

struct DumpsRow {
    const char* what;
    std::vector<Dump> dumps;
    // The dump refused as no dump of the first one's disk, from 1; 0 for none.
    int refused = 0;
};

void PrintTo(const DumpsRow& row, std::ostream* os) { *os << row.what; }

std::string N(int value) { return std::to_string(value); }

std::string DumpName(std::size_t d) { return "dump " + std::string(1, static_cast<char>('a' + d)) + ".d88"; }
std::string DumpArg(std::size_t d) { return "../" + DumpName(d); }

MasterDisk DiskOf(const Dump& dump) {
    MasterDisk disk(dump.seed);
    if (!dump.label.empty()) {
        disk.SetLabel(dump.label);
    }
    return disk;
}

Bytes Build(const Dump& dump) {
    testimage::DiskImage image = DiskOf(dump).ToImage();
    for (const DumpDamage& at : dump.damage) {
        testimage::SectorRecord record = *image.Find(at.track, at.r);
        std::vector<testimage::SectorRecord> copies;
        if (at.damage == Damage::NoDataMark) {
            record.status = 0xF0;
            std::fill(record.data.begin(), record.data.end(), std::uint8_t{0xEE});
            copies.push_back(record);
        } else if (at.damage == Damage::OtherBytes) {
            std::fill(record.data.begin(), record.data.end(), std::uint8_t{0x55});
            copies.push_back(record);
        }
        image.ReplaceCopies(at.track, at.r, copies);
    }
    return image.Serialize();
}

const DumpDamage* DamageAt(const Dump& dump, int track, int r) {
    for (const DumpDamage& at : dump.damage) {
        if (at.track == track && at.r == r) {
            return &at;
        }
    }
    return nullptr;
}

// The first dump that holds the sector whole, from 0; -1 where none does.
int SourceOf(const DumpsRow& row, int track, int r) {
    for (std::size_t d = 0; d < row.dumps.size(); ++d) {
        const DumpDamage* at = DamageAt(row.dumps[d], track, r);
        if (at == nullptr || at->damage == Damage::OtherBytes) {
            return static_cast<int>(d);
        }
    }
    return -1;
}

// The dumps that give the bytes [offset, offset + size) of `area`.
std::set<int> SourcesOf(const DumpsRow& row, const MasterDisk::Area& area, int offset, int size) {
    std::set<int> sources;
    const int end = std::min(offset + size, area.length);
    for (int k = offset / SECTOR; k * SECTOR < end; ++k) {
        const auto [track, r] = area.Sector(k);
        sources.insert(SourceOf(row, track, r));
    }
    return sources;
}

struct Expected {
    std::string out;
    std::string err;
    int status = 0;
    std::map<std::string, Bytes> files;
};

// The whole disk's files, every sector of the rows whole in some dump;
// each file whose bytes came from two dumps or more says so, and a sector
// held whole with other bytes by a later dump is named as its area is read.
Expected Salvaged(const DumpsRow& row) {
    Expected e;
    const MasterDisk disk = DiskOf(row.dumps[0]);
    if (row.refused > 0) {
        e.err = "d88cut: " + DumpArg(static_cast<std::size_t>(row.refused - 1)) +
                " is not a dump of the same disk as " + DumpArg(0) + "\n";
        e.status = 1;
        return e;
    }
    e.out = A_LINE;
    const auto differing = [&](const MasterDisk::Area& area) {
        for (int k = 0; k * SECTOR < area.length; ++k) {
            const auto [track, r] = area.Sector(k);
            const int source = SourceOf(row, track, r);
            for (std::size_t d = static_cast<std::size_t>(source) + 1; d < row.dumps.size(); ++d) {
                const DumpDamage* at = DamageAt(row.dumps[d], track, r);
                if (at != nullptr && at->damage == Damage::OtherBytes) {
                    e.err += "d88cut: C " + N(track / 2) + " H " + N(track % 2) + " R " + N(r) + " is held whole by " +
                             DumpArg(static_cast<std::size_t>(source)) + " and " + DumpArg(d) +
                             ", with different bytes; the first is used\n";
                    break;
                }
            }
        }
    };
    const MasterDisk::Area* areas[] = {&MasterDisk::DRIVER, &MasterDisk::EFFECT, &MasterDisk::MA, &MasterDisk::MB};
    for (const auto& [name, bytes] : disk.CutFiles()) {
        const bool series = name.size() == 5 && name[0] == 'M';
        const MasterDisk::Area& area = !series ? (name == "DRIVER" ? *areas[0] : *areas[1]) : (name[1] == 'A' ? *areas[2] : *areas[3]);
        if (!series) {
            differing(area);
        } else if (name == "MA001") {
            differing(*areas[2]);
            differing(*areas[3]);
        }
        const int offset = series ? disk.GetItem(area, std::stoi(name.substr(2)) - 1).offset : 0;
        const std::size_t dumps = SourcesOf(row, area, offset, static_cast<int>(bytes.size())).size();
        if (dumps > 1) {
            e.err += "d88cut: " + name + ": whole from " + N(static_cast<int>(dumps)) + " dumps\n";
        }
        e.out += "cutting ... " + name + "\n";
        e.files[name] = bytes;
    }
    return e;
}

struct Folders {
    fs::path dumps;
    fs::path work;
};

Folders Prepare(const DumpsRow& row) {
    const fs::path scratch = testsupport::ScratchDir();
    Folders folders{scratch, scratch / "work"};
    for (std::size_t d = 0; d < row.dumps.size(); ++d) {
        testimage::WriteFile((scratch / DumpName(d)).string(), Build(row.dumps[d]));
    }
    fs::create_directories(folders.work);
    return folders;
}

std::vector<std::string> DumpArgs(const DumpsRow& row) {
    std::vector<std::string> args;
    for (std::size_t d = 0; d < row.dumps.size(); ++d) {
        args.push_back(DumpArg(d));
    }
    return args;
}

void ExpectFiles(const fs::path& folder, const std::map<std::string, Bytes>& files) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
    }
    EXPECT_EQ(testsupport::ListDir(folder.string()), names);
    for (const auto& [name, bytes] : files) {
        if (fs::is_regular_file(folder / name)) {
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((folder / name).string()))) << name;
        }
    }
}

class SeveralDumpsTest : public ::testing::TestWithParam<DumpsRow> {};

TEST_P(SeveralDumpsTest, SalvageTakesEachSectorWholeFromTheFirstDumpThatHoldsIt) {
    const DumpsRow& row = GetParam();
    const Folders folders = Prepare(row);
    const Expected expected = Salvaged(row);
    std::vector<std::string> args = DumpArgs(row);
    args.insert(args.begin(), "--salvage");
    const testsupport::RunResult run = testsupport::RunTool(args, folders.work.string());
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.status, expected.status);
    ExpectFiles(folders.work, expected.files);
}

// The list of a salvage of the row's dumps names each sector that a dump
// after the first gave, as records and in the JSON document's sectors.
TEST_P(SeveralDumpsTest, ListSaysWhichDumpGaveEachSector) {
    const DumpsRow& row = GetParam();
    const Folders folders = Prepare(row);
    const Expected expected = Salvaged(row);
    std::set<std::string> records;
    std::map<std::string, int> fromOf;  // "C H R" of each sector of the areas: its dump, from 1
    for (const MasterDisk::Area* area : {&MasterDisk::DRIVER, &MasterDisk::EFFECT, &MasterDisk::MA, &MasterDisk::MB}) {
        for (int k = 0; k * SECTOR < area->length; ++k) {
            const auto [track, r] = area->Sector(k);
            const int from = SourceOf(row, track, r) + 1;
            const std::string id = N(track / 2) + " " + N(track % 2) + " " + N(r);
            fromOf[id] = from;
            if (from > 1) {
                records.insert("from " + std::string(area->name) + " " + id + " " + N(from));
            }
        }
    }
    std::vector<std::string> args = DumpArgs(row);
    args.insert(args.begin(), {"--list", "--salvage"});
    const testsupport::RunResult list = testsupport::RunTool(args, folders.work.string());
    std::set<std::string> listed;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("from ", 0) == 0) {
            listed.insert(line);
        }
    }
    EXPECT_EQ(listed, row.refused > 0 ? std::set<std::string>{} : records);
    EXPECT_EQ(list.err, row.refused > 0 ? expected.err : "");
    EXPECT_EQ(list.status, expected.status);
    if (row.refused > 0) {
        // Said right after the line of the image whose disk it is not a dump of.
        const testsupport::RunResult merged =
            testsupport::RunTool(args, folders.work.string(), testsupport::StandardOutput::MergedWithErrors);
        const std::size_t imageLineEnd = merged.out.find('\n', merged.out.find("image 1 "));
        EXPECT_EQ(merged.out.substr(imageLineEnd + 1), expected.err);
        return;
    }
    EXPECT_NE(list.out.find("dumps " + N(static_cast<int>(row.dumps.size())) + "\n"), std::string::npos);
    args.insert(args.begin(), "--json");
    const nlohmann::json document = nlohmann::json::parse(testsupport::RunTool(args, folders.work.string()).out, nullptr, false);
    ASSERT_FALSE(document.is_discarded());
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["dumps"], row.dumps.size());
    std::map<std::string, int> fromInJson;
    for (const nlohmann::json& area : document["images"][0]["master"]["areas"]) {
        for (const nlohmann::json& sector : area["sectors"]) {
            const std::string id = N(sector["c"]) + " " + N(sector["h"]) + " " + N(sector["r"]);
            fromInJson[id] = sector["from"];
        }
    }
    EXPECT_EQ(fromInJson, fromOf);
}

// "wrote new.d88: 233 sectors from A, 2 sectors from B, 0 not whole": each
// sector of the disk from the first dump that holds it whole.
std::string MergedLine(const DumpsRow& row, const std::string& verb) {
    std::vector<int> from(row.dumps.size(), 0);
    for (int track = 0; track < MasterDisk::TRACK_COUNT; ++track) {
        for (int r = 1; r <= MasterDisk::SECTORS_PER_TRACK; ++r) {
            ++from[static_cast<std::size_t>(SourceOf(row, track, r))];
        }
    }
    std::string line = verb + " new.d88:";
    for (std::size_t d = 0; d < from.size(); ++d) {
        line += std::string(d > 0 ? "," : "") + " " + N(from[d]) + " sectors from " + DumpArg(d);
    }
    return line + ", 0 not whole\n";
}

// The C, H, R of each record of each track of a D88 image, by track index.
std::map<int, std::vector<std::vector<int>>> TrackIds(const Bytes& image) {
    std::map<int, std::vector<std::vector<int>>> tracks;
    const auto u16 = [&](std::size_t at) { return image.at(at) | image.at(at + 1) << 8; };
    const auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) | static_cast<std::size_t>(u16(at + 2)) << 16; };
    for (int t = 0; t < 164; ++t) {
        std::size_t at = u32(32 + 4 * static_cast<std::size_t>(t));
        if (at == 0) {
            continue;
        }
        const int count = u16(at + 4);
        for (int k = 0; k < count; ++k) {
            tracks[t].push_back({image.at(at), image.at(at + 1), image.at(at + 2)});
            at += 16 + static_cast<std::size_t>(u16(at + 14));
        }
    }
    return tracks;
}

// The merge of the row's dumps: refused as the salvage refuses them, or an
// image whose every track holds each of its sectors once, and whose plain
// cut gives what the salvage gives; the dry run says the same and writes
// nothing.
TEST_P(SeveralDumpsTest, MergeWritesOneImageWhosePlainCutIsTheSalvage) {
    const DumpsRow& row = GetParam();
    const Folders folders = Prepare(row);
    const Expected expected = Salvaged(row);
    // Only the refusal is said on the standard error.
    const std::string err = row.refused > 0 ? expected.err : "";
    std::vector<std::string> args = DumpArgs(row);
    args.insert(args.begin(), "--merge=new.d88");
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "--dry-run");
    const testsupport::RunResult dry = testsupport::RunTool(dryArgs, folders.work.string());
    EXPECT_EQ(dry.err, err);
    EXPECT_EQ(dry.out, row.refused > 0 ? "" : MergedLine(row, "would write"));
    EXPECT_EQ(dry.status, expected.status);
    EXPECT_EQ(testsupport::ListDir(folders.work.string()), std::vector<std::string>{});
    const testsupport::RunResult merge = testsupport::RunTool(args, folders.work.string());
    EXPECT_EQ(merge.err, err);
    EXPECT_EQ(merge.status, expected.status);
    if (row.refused > 0) {
        EXPECT_EQ(merge.out, "");
        EXPECT_EQ(testsupport::ListDir(folders.work.string()), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(merge.out, MergedLine(row, "wrote"));
    for (const auto& [track, ids] : TrackIds(testimage::ReadFile((folders.work / "new.d88").string()))) {
        std::vector<std::vector<int>> expectedIds;
        for (int r = 1; r <= MasterDisk::SECTORS_PER_TRACK; ++r) {
            expectedIds.push_back({track / 2, track % 2, r});
        }
        std::vector<std::vector<int>> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, expectedIds) << "track " << track;
    }
    const fs::path cut = folders.dumps / "cut";
    fs::create_directories(cut);
    const testsupport::RunResult plain = testsupport::RunTool({"../work/new.d88"}, cut.string());
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.status, 0);
    ExpectFiles(cut, expected.files);
}

// A whole dump merged with itself is the same image, byte for byte.
TEST(MergeTest, AWholeDumpWithItselfIsACopy) {
    const Folders folders = Prepare(DumpsRow{"", {}});
    const Bytes dump = MasterDisk(21).ToImage().Serialize();
    testimage::WriteFile((folders.dumps / "dump.d88").string(), dump);
    const testsupport::RunResult run =
        testsupport::RunTool({"--merge=copy.d88", "../dump.d88", "../dump.d88"}, folders.work.string());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "wrote copy.d88: 235 sectors from ../dump.d88, 0 sectors from ../dump.d88, 0 not whole\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(testsupport::SameBytes(dump, testimage::ReadFile((folders.work / "copy.d88").string())));
}

// One dump is no merge: a copy is cp's job.
TEST(MergeTest, OneDumpIsRefused) {
    const Folders folders = Prepare(DumpsRow{"", {}});
    testimage::WriteFile((folders.dumps / "dump.d88").string(), MasterDisk(21).ToImage().Serialize());
    const testsupport::RunResult run = testsupport::RunTool({"--merge=copy.d88", "../dump.d88"}, folders.work.string());
    EXPECT_EQ(run.err,
              "d88cut: --merge takes two or more dumps of one disk; one is copied with cp\n"
              "Try 'd88cut --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(fs::is_empty(folders.work));
}

// C 12 H 0 R 3 is MA's third sector (track index 24); C 18 H 0 R 2 MB's
// second (36); C 1 H 0 R 4 DRIVER's third (2).
constexpr DumpDamage MA3{24, 3, Damage::Missing};
constexpr DumpDamage MB2{36, 2, Damage::NoDataMark};
constexpr DumpDamage DRIVER3{2, 4, Damage::Missing};

Dump Whole() { return Dump{{}, 21, ""}; }
Dump Lacking(std::vector<DumpDamage> damage) { return Dump{std::move(damage), 21, ""}; }
Dump OtherDisk(std::uint32_t seed) { return Dump{{}, seed, ""}; }
Dump Labelled(const std::string& label) { return Dump{{}, 21, label}; }

INSTANTIATE_TEST_SUITE_P(
    Dumps, SeveralDumpsTest,
    ::testing::Values(
        DumpsRow{"two whole dumps", {Whole(), Whole()}},
        DumpsRow{"two dumps each missing other sectors", {Lacking({MA3, DRIVER3}), Lacking({MB2})}},
        DumpsRow{"the second dump fills the first's hole in MB", {Lacking({MB2}), Lacking({MA3})}},
        DumpsRow{"three dumps where only the third holds a sector",
                 {Lacking({MA3}), Lacking({DumpDamage{24, 3, Damage::NoDataMark}}), Whole()}},
        DumpsRow{"two whole copies that differ", {Whole(), Lacking({DumpDamage{24, 3, Damage::OtherBytes}})}},
        DumpsRow{"the first dump's copy lost, two later ones differ",
                 {Lacking({MA3}), Whole(), Lacking({DumpDamage{24, 3, Damage::OtherBytes}})}},
        DumpsRow{"two dumps of different disks", {Whole(), OtherDisk(22)}, 2},
        DumpsRow{"a third dump of a different disk", {Lacking({MA3}), Whole(), OtherDisk(23)}, 3},
        DumpsRow{"dumps whose labels differ", {Whole(), Labelled("SYSTEM MASTER DISK (A)  VERSION 1.01")}, 2}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
