// What the reader suites share.
#ifndef D88CUT_TESTS_READER_FIXTURE_H
#define D88CUT_TESTS_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "d88builder.h"
#include "d88reader.h"
#include "testsupport.h"

// A byte value that no fixture writes, for bytes a read must leave alone.
constexpr std::uint8_t UNTOUCHED = 0xEE;

// A reader holds a block of the file and its track lists, too much for a
// stack, so each test allocates its own.
inline std::unique_ptr<D88Reader> NewReader() { return std::make_unique<D88Reader>(); }

// Writes `file` to the test's scratch folder, opens it and selects its
// first image.
inline void OpenFirst(D88Reader& reader, const testimage::Bytes& file) {
    ASSERT_TRUE(reader.Open(testsupport::WriteScratchFile("image.d88", file).c_str()));
    ASSERT_TRUE(reader.SelectDisk(0));
}

inline void OpenFirst(D88Reader& reader, const testimage::DiskImage& image) {
    OpenFirst(reader, image.Serialize());
}

#endif
