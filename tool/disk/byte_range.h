// A run of bytes, in a file or a buffer, and the one test of whether two
// share a byte.
#ifndef D88CUT_TOOL_BYTE_RANGE_H
#define D88CUT_TOOL_BYTE_RANGE_H

#include <cstdint>

struct ByteRange {
    std::int64_t start;
    std::int64_t length;
};

// Whether the two share a byte; an empty range shares none.
constexpr bool Overlap(const ByteRange& a, const ByteRange& b) {
    return a.length > 0 && b.length > 0 && a.start < b.start + b.length && b.start < a.start + a.length;
}

constexpr bool Within(const ByteRange& inner, const ByteRange& outer) {
    return inner.start >= outer.start && inner.start + inner.length <= outer.start + outer.length;
}

#endif
