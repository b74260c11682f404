// Writes sample image files:
//   make_sample_image master FILE      the title's master disk
//   make_sample_image hd COUNT FILE    COUNT blank double-sided high-density
//                                      disks (77 cylinders, 8 x 1,024 bytes)
//   make_sample_image worst COUNT FILE COUNT master disks whose every track
//                                      entry points at one track of 65,535
//                                      records, the sectors read last
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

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

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strcmp(argv[1], "master") == 0) {
            testimage::WriteFile(argv[2], testimage::MasterDisk(1).ToImage().Serialize());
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
    std::fprintf(stderr, "usage: make_sample_image master FILE | hd COUNT FILE | worst COUNT FILE\n");
    return 2;
}
