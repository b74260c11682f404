// Writes sample image files:
//   make_sample_image master FILE      the title's master disk
//   make_sample_image expected FOLDER  what d88cut makes of that disk: its
//                                      62 files, and its standard output
//                                      as stdout.txt
//   make_sample_image damaged FILE     that disk with two of MA's sectors
//                                      gone and one of MB's cut short
//   make_sample_image hd COUNT FILE    COUNT blank double-sided high-density
//                                      disks (77 cylinders, 8 x 1,024 bytes)
//   make_sample_image worst COUNT FILE COUNT master disks whose every track
//                                      entry points at one track of 65,535
//                                      records, the sectors read last
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "d88builder.h"

namespace {

testimage::Bytes Copies(const testimage::DiskImage& disk, int count) {
    const testimage::Bytes one = disk.Serialize();
    return testimage::Concat(std::vector<testimage::Bytes>(static_cast<std::size_t>(count), one));
}

testimage::Bytes BlankHighDensityDisks(int count) {
    testimage::DiskImage disk = testimage::UniformDisk(77, 8, 3, 0xE5);
    disk.mediaType = 0x20;
    return Copies(disk, count);
}

// The A-disk line, Shift_JIS: "Aディスクを認識しました.\n".
constexpr char MASTER_LINE[] =
    "A\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";

void WriteExpectedRun(const std::string& folder) {
    std::string out = MASTER_LINE;
    for (const auto& [name, bytes] : testimage::MasterDisk(1).CutFiles()) {
        testimage::WriteFile(folder + "/" + name, bytes);
        out += "cutting ... " + name + "\n";
    }
    testimage::WriteFile(folder + "/stdout.txt", testimage::Bytes(out.begin(), out.end()));
}

testimage::Bytes DamagedMasterDisk() {
    testimage::DiskImage image = testimage::MasterDisk(1).ToImage();
    image.Remove(26, 3);
    image.Remove(26, 4);
    image.Find(40, 2)->data.resize(300);
    return image.Serialize();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "master") == 0) {
            testimage::WriteFile(argv[2], testimage::MasterDisk(1).ToImage().Serialize());
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "damaged") == 0) {
            testimage::WriteFile(argv[2], DamagedMasterDisk());
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "expected") == 0) {
            WriteExpectedRun(argv[2]);
            return 0;
        }
        if (argc == 4 && std::strcmp(argv[1], "hd") == 0) {
            testimage::WriteFile(argv[3], BlankHighDensityDisks(std::atoi(argv[2])));
            return 0;
        }
        if (argc == 4 && std::strcmp(argv[1], "worst") == 0) {
            testimage::WriteFile(argv[3], Copies(testimage::LongTrackMasterDisk(), std::atoi(argv[2])));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: make_sample_image master FILE | damaged FILE | expected FOLDER | hd COUNT FILE | worst COUNT FILE\n");
    return 2;
}
