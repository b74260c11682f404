#include "disk/area_holes.h"

#include <algorithm>

void AreaHoles::Add(int start, int length) {
    if (count > 0 && spans[count - 1].start + spans[count - 1].length == start) {
        spans[count - 1].length += length;
    } else if (count < MAX_AREA_SECTORS) {
        spans[count++] = ByteRange{start, length};
    }
}

int AreaHoles::MissingIn(int start, int length) const {
    const std::int64_t end = std::int64_t{start} + length;
    std::int64_t missing = 0;
    for (int i = 0; i < count && spans[i].start < end; ++i) {
        const std::int64_t from = std::max<std::int64_t>(start, spans[i].start);
        const std::int64_t to = std::min(end, spans[i].start + spans[i].length);
        missing += std::max<std::int64_t>(0, to - from);
    }
    return static_cast<int>(missing);
}
