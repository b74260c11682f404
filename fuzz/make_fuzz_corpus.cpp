// Writes the fuzz targets' seed inputs into two folders, with the same image
// builder as the tests, so that no binary input is kept in the repository:
// compact inputs of at most 64 KiB for the default runs, and whole master
// disks and the longest tracks for the long runs.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "d88builder.h"

using testimage::Bytes;
using testimage::Concat;

namespace {

// A master disk whose items lie where the compact image holds their bytes
// (inside each area's first sector), past what the area delivers, and past
// the end of the area's buffer.
testimage::MasterDisk CompactItems() {
    testimage::MasterDisk disk(3);
    using testimage::MasterDisk;
    for (const MasterDisk::Area* area : {&MasterDisk::MA, &MasterDisk::MB}) {
        for (int j = 0; j < MasterDisk::ITEMS; ++j) {
            const int offset = 4 * MasterDisk::ITEMS + 28 * j;
            disk.SetItem(*area, j, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(j % 5 == 4 ? 0 : 28)});
        }
        disk.SetItem(*area, 27, {4000, 300});    // past the bytes the area delivers
        disk.SetItem(*area, 28, {65000, 1000});  // past the end of the buffer
        disk.SetItem(*area, 29, {0, 120});       // the table itself
    }
    return disk;
}

// `image` as a dump that records its damage: DRIVER's first sector with no
// data mark, MA's read with a data CRC error, and MB's held twice, a copy
// read with an ID CRC error before the whole one.
testimage::DiskImage RecordedDamage(testimage::DiskImage image) {
    image.Find(2, 2)->status = 0xF0;
    image.Find(24, 1)->status = 0xB0;
    testimage::SectorRecord whole = *image.Find(36, 1);
    testimage::SectorRecord bad = whole;
    bad.status = 0xA0;
    std::fill(bad.data.begin(), bad.data.end(), std::uint8_t{0xEE});
    image.ReplaceCopies(36, 1, {bad, whole});
    return image;
}

// Inputs of at most 64 KiB, for the runs that fuzz/run.sh makes by default.
void WriteCompactSeeds(const std::string& dir) {
    const testimage::MasterDisk disk = CompactItems();
    const Bytes master = disk.ToCompactImage().Serialize();
    const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
    const Bytes user = testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize();
    testimage::WriteFile(dir + "/master.d88", master);
    testimage::WriteFile(dir + "/data.d88", data);
    testimage::WriteFile(dir + "/user.d88", user);
    testimage::WriteFile(dir + "/several.d88", Concat({data, master, user, master}));
    testimage::DiskImage lacking = disk.ToCompactImage();
    lacking.Remove(36, 1);  // MB delivers nothing: the run ends
    testimage::WriteFile(dir + "/mb-missing.d88", lacking.Serialize());
    testimage::WriteFile(dir + "/truncated.d88", Bytes(master.begin(), master.begin() + 3000));
    testimage::WriteFile(dir + "/recorded-damage.d88", RecordedDamage(disk.ToCompactImage()).Serialize());
    // Every entry of the track table in use.
    testimage::WriteFile(dir + "/tracks160.d88", testimage::UniformDisk(80, 2, 0, 0x4E).Serialize());
    testimage::WriteFile(dir + "/small.d88", testimage::UniformDisk(2, 3, 1, 0x11).Serialize());
}

// Whole master disks and the longest tracks, for fuzz/run.sh --long.
void WriteLongSeeds(const std::string& dir) {
    const Bytes master = testimage::MasterDisk(1).ToImage().Serialize();
    const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
    testimage::WriteFile(dir + "/master.d88", master);
    testimage::WriteFile(dir + "/several.d88", Concat({data, master}));
    testimage::WriteFile(dir + "/truncated.d88", Bytes(master.begin(), master.begin() + 100000));
    testimage::WriteFile(dir + "/recorded-damage.d88", RecordedDamage(testimage::MasterDisk(1).ToImage()).Serialize());
    // The longest track there can be, and the master disk's tracks of 70
    // records, longer than the reader's 64 KiB block, so that records
    // straddle block edges.
    testimage::WriteFile(dir + "/longtrack.d88", testimage::LongTrackMasterDisk().Serialize());
    testimage::DiskImage blocks = testimage::MasterDisk(2).ToImage();
    for (int track : {2, 24}) {
        testimage::AddSectors(blocks, track, track / 2, track % 2, 6, 65, 3, 1024, 0x6B);
    }
    testimage::WriteFile(dir + "/blockedges.d88", blocks.Serialize());
}

// The put's recipes: a few bytes each, read from the end backwards (see
// fuzz_put.cpp): none at all, and some that change items and structure.
void WritePutSeeds(const std::string& dir) {
    testimage::WriteFile(dir + "/plain", {});
    for (const std::size_t length : {8, 16, 32, 64}) {
        Bytes recipe(length);
        for (std::size_t i = 0; i < length; ++i) {
            recipe[i] = static_cast<std::uint8_t>(37 * i + length);
        }
        testimage::WriteFile(dir + "/recipe" + std::to_string(length), recipe);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_fuzz_corpus COMPACT-FOLDER LONG-FOLDER PUT-FOLDER\n");
        return 2;
    }
    try {
        WriteCompactSeeds(argv[1]);
        WriteLongSeeds(argv[2]);
        WritePutSeeds(argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
