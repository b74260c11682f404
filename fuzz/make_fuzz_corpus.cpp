// Writes the fuzz targets' seed inputs into a folder, with the same image
// builder as the tests, so that no binary input is kept in the repository.
#include <cstdio>
#include <exception>
#include <string>

#include "d88builder.h"

using testimage::Bytes;
using testimage::Concat;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    try {
        const Bytes master = testimage::MasterDisk(1).ToImage().Serialize();
        const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
        const Bytes user = testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize();
        testimage::WriteFile(dir + "/master.d88", master);
        testimage::WriteFile(dir + "/data.d88", data);
        testimage::WriteFile(dir + "/user.d88", user);
        testimage::WriteFile(dir + "/several.d88", Concat({data, master, user}));
        // Every entry of the track table in use.
        testimage::WriteFile(dir + "/tracks160.d88", testimage::UniformDisk(80, 2, 0, 0x4E).Serialize());
        testimage::WriteFile(dir + "/truncated.d88", Bytes(master.begin(), master.begin() + 100000));
        testimage::WriteFile(dir + "/small.d88", testimage::UniformDisk(2, 3, 1, 0x11).Serialize());
        // The longest track there can be, and the master disk's tracks of 70
        // records, longer than the reader's 64 KiB block, so that records
        // straddle block edges.
        testimage::WriteFile(dir + "/longtrack.d88", testimage::LongTrackMasterDisk().Serialize());
        testimage::DiskImage blocks = testimage::MasterDisk(2).ToImage();
        for (int track : {2, 24}) {
            testimage::AddSectors(blocks, track, track / 2, track % 2, 6, 65, 3, 1024, 0x6B);
        }
        testimage::WriteFile(dir + "/blockedges.d88", blocks.Serialize());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
