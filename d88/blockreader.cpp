#include "blockreader.h"

#include <algorithm>

#include "d88format.h"

void BlockReader::Reset(std::FILE* stream) {
    file = stream;
    start = 0;
    held = 0;
}

const std::uint8_t* BlockReader::Fetch(std::int64_t position, int length, int& available) {
    available = 0;
    if (position < 0 || position > d88::MAX_POSITION) {
        return block;
    }
    if (position < start || position + length > start + held) {
        Load(position);
    }
    available = static_cast<int>(std::min<std::int64_t>(length, start + held - position));
    return block + (position - start);
}

// The block starts at the first byte wanted, so a record that straddles the
// end of the old block is whole in the new one.
void BlockReader::Load(std::int64_t position) {
    start = position;
    held = 0;
    if (file == nullptr || std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) {
        return;
    }
    const std::int64_t wanted = std::min<std::int64_t>(BLOCK_SIZE, d88::MAX_POSITION + 1 - position);
    held = static_cast<int>(std::fread(block, 1, static_cast<std::size_t>(wanted), file));
}
