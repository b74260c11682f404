// Writes sample image files: `master FILE` (the title's master disk) or
// `hd64 FILE` (64 blank double-sided high-density disks).
#include <cstdio>
#include <cstring>
#include <exception>

#include "d88builder.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s master|hd64 FILE\n", argv[0]);
        return 2;
    }
    try {
        if (std::strcmp(argv[1], "master") == 0) {
            testimage::WriteFile(argv[2], testimage::MasterDisk(1).ToImage().Serialize());
        } else if (std::strcmp(argv[1], "hd64") == 0) {
            testimage::DiskImage disk = testimage::UniformDisk(77, 8, 3, 0xE5);
            disk.mediaType = 0x20;
            const testimage::Bytes one = disk.Serialize();
            testimage::WriteFile(argv[2], testimage::Concat(std::vector<testimage::Bytes>(64, one)));
        } else {
            std::fprintf(stderr, "unknown sample %s\n", argv[1]);
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
