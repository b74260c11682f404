// The image file read in large blocks into storage of the reader's own, so
// that walking a track's records costs no stdio call per record.
#ifndef D88CUT_D88_BLOCKREADER_H
#define D88CUT_D88_BLOCKREADER_H

#include <cstdint>
#include <cstdio>

class BlockReader {
public:
    // Sector data is at most 65,535 bytes long, so one block always holds a
    // whole record header or a whole sector's data.
    static constexpr int BLOCK_SIZE = 65536;

    // The block is left as it is: clearing 64 KiB for every reader would cost
    // more than most runs, and nothing is read from it beyond `held`.
    // cppcheck-suppress uninitMemberVar
    BlockReader() noexcept : file(nullptr), start(0), held(0) {}

    // Forgets the block held, and reads from `stream` (or nothing) from now on.
    void Reset(std::FILE* stream);

    // Up to `length` (at most BLOCK_SIZE) bytes from `position` on; `available`
    // says how many there are. Fewer when the file ends first: the byte at
    // d88::MAX_POSITION is the last one read, as if the file ended there.
    const std::uint8_t* Fetch(std::int64_t position, int length, int& available);

private:
    void Load(std::int64_t position);

    std::FILE* file;
    std::int64_t start;  // the file position of block[0]
    int held;            // bytes of the block read from the file
    std::uint8_t block[BLOCK_SIZE];
};

#endif
