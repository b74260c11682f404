// Runs of consecutive sectors across heads and cylinders, and the list of a
// track's sector IDs.
#include <gtest/gtest.h>

#include <vector>

#include "reader_fixture.h"

using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

// Reads `length` bytes from (track, c, h, r, 3) with the range 1 to 5 and
// returns the buffer; bytes past the run stay UNTOUCHED.
Bytes ReadRun(D88Reader& reader, int track, int c, int h, int r, int length, int* total) {
    Bytes buffer(65536, UNTOUCHED);
    reader.SetSectorRange(1, 5);
    *total = reader.ReadSectors(track, c, h, r, 3, buffer.data(), length);
    return buffer;
}

struct RunCase {
    const MasterDisk::Area* area;
    int c, h;
};

class AreaRunTest : public ::testing::TestWithParam<RunCase> {};

// The master disk's model numbers its sectors flat, so each area is one
// contiguous span of it, whatever heads and cylinders it crosses.
TEST_P(AreaRunTest, ReadsTheAreaAcrossHeadsAndCylinders) {
    const MasterDisk disk(7);
    const MasterDisk::Area& area = *GetParam().area;
    const auto reader = NewReader();
    OpenFirst(*reader, disk.ToImage());
    int total = 0;
    const Bytes buffer = ReadRun(*reader, area.firstTrack, GetParam().c, GetParam().h, area.firstR,
                                 area.length, &total);
    EXPECT_EQ(total, area.length);
    Bytes expected = disk.AreaBytes(area);
    expected.resize(buffer.size(), UNTOUCHED);
    EXPECT_TRUE(testsupport::SameBytes(expected, buffer)) << area.name;
}

INSTANTIATE_TEST_SUITE_P(MasterAreas, AreaRunTest,
                         ::testing::Values(RunCase{&MasterDisk::DRIVER, 1, 0},
                                           RunCase{&MasterDisk::EFFECT, 6, 1},
                                           RunCase{&MasterDisk::MA, 12, 0},
                                           RunCase{&MasterDisk::MB, 18, 0}),
                         [](const auto& row) { return std::string(row.param.area->name); });

TEST(ReadSectors, RunEndsBeforeAMissingOrShortSector) {
    const MasterDisk disk(3);
    const struct {
        const char* what;
        bool remove;
    } cases[] = {{"missing", true}, {"short", false}};
    for (const auto& damage : cases) {
        // DRIVER's sixth sector is track 3, R 2.
        DiskImage image = disk.ToImage();
        if (damage.remove) {
            image.Remove(3, 2);
        } else {
            image.Find(3, 2)->data.resize(256);
        }
        const auto reader = NewReader();
        OpenFirst(*reader, image);
        int total = 0;
        const Bytes buffer = ReadRun(*reader, 2, 1, 0, 2, MasterDisk::DRIVER.length, &total);
        EXPECT_EQ(total, 5 * 1024) << damage.what;
        Bytes expected = disk.AreaBytes(MasterDisk::DRIVER);
        // A short sector's bytes are in the buffer, though not counted.
        expected.resize(damage.remove ? 5 * 1024 : 5 * 1024 + 256);
        expected.resize(buffer.size(), UNTOUCHED);
        EXPECT_TRUE(testsupport::SameBytes(expected, buffer)) << damage.what;
    }
}

TEST(ReadSectors, FirstSectorMissingReadsNothing) {
    DiskImage image = MasterDisk(3).ToImage();
    image.Remove(24, 1);
    const auto reader = NewReader();
    OpenFirst(*reader, image);
    int total = -1;
    ReadRun(*reader, 24, 12, 0, 1, MasterDisk::MA.length, &total);
    EXPECT_EQ(total, 0);
}

// A run steps through a side's sector numbers, then goes on at the range's
// first sector of the next side: with the reader's own default range, on
// sides of R 1 to 16; and with the range 3 to 6, on sides that also hold R 1
// and 2, which the run passes over. Sectors of 256 bytes, each filled with
// its track * 16 + R.
TEST(ReadSectors, StepToTheNextSideAtTheRangesFirstSector) {
    const struct {
        const char* what;
        bool setRange;
        int first, last;
    } cases[] = {{"the default range, after sector sixteen", false, 1, 16}, {"a range from R 3", true, 3, 6}};
    for (const auto& range : cases) {
        SCOPED_TRACE(range.what);
        DiskImage image;
        for (int track = 0; track < 4; ++track) {
            for (int r = 1; r <= range.last; ++r) {
                testimage::AddSectors(image, track, track / 2, track % 2, r, 1, 1, 256,
                                      static_cast<std::uint8_t>(track * 16 + r));
            }
        }
        const auto reader = NewReader();
        OpenFirst(*reader, image);
        if (range.setRange) {
            reader->SetSectorRange(range.first, range.last);
        }
        const int perSide = range.last - range.first + 1;
        const int length = 2 * perSide * 256 + 300;  // both sides of C 0, then into C 1
        std::vector<std::uint8_t> buffer(length + 1, UNTOUCHED);
        ASSERT_EQ(reader->ReadSectors(0, 0, 0, range.first, 1, buffer.data(), length), length);
        for (int i = 0; i < length; ++i) {
            const int sector = i / 256;  // counted over tracks 0, 1, 2
            ASSERT_EQ(buffer[i], (sector / perSide) * 16 + sector % perSide + range.first) << "byte " << i;
        }
        EXPECT_EQ(buffer[length], UNTOUCHED);
    }
}

TEST(ReadSectors, DegenerateArgumentsReadNothing) {
    const auto reader = NewReader();
    OpenFirst(*reader, MasterDisk(3).ToImage());
    const struct {
        const char* what;
        int n, length;
    } cases[] = {{"length 0", 3, 0}, {"negative length", 3, -5}, {"size code 24", 24, 1024}, {"negative size code", -1, 1024}};
    for (const auto& call : cases) {
        std::vector<std::uint8_t> buffer(1024, UNTOUCHED);
        EXPECT_EQ(reader->ReadSectors(2, 1, 0, 1, call.n, buffer.data(), call.length), 0) << call.what;
        EXPECT_EQ(buffer[0], UNTOUCHED) << call.what;
    }
}

DiskImage FiveRecordTrack() {
    DiskImage image;
    testimage::AddSectors(image, 7, 3, 1, 1, 5, 2, 512, 0);
    image.Track(7)[2].n = 9;  // IDs are listed as stored, whatever they say
    return image;
}

TEST(ReadSectorIds, ListsTheIdsOfEveryRecord) {
    const auto reader = NewReader();
    OpenFirst(*reader, FiveRecordTrack());
    std::vector<std::uint8_t> buffer(64, UNTOUCHED);
    ASSERT_EQ(reader->ReadSectorIds(7, buffer.data(), 64), 20);
    const Bytes expected = {3, 1, 1, 2, 3, 1, 2, 2, 3, 1, 3, 9, 3, 1, 4, 2, 3, 1, 5, 2};
    EXPECT_TRUE(testsupport::SameBytes(expected, Bytes(buffer.begin(), buffer.begin() + 20)));
    EXPECT_EQ(buffer[20], UNTOUCHED);
}

TEST(ReadSectorIds, ListsNoMoreThanTheBufferHolds) {
    const auto reader = NewReader();
    OpenFirst(*reader, FiveRecordTrack());
    const struct {
        int length, expected;
    } cases[] = {{6, 4}, {8, 8}, {3, 0}, {0, 0}, {-4, 0}};
    for (const auto& call : cases) {
        std::vector<std::uint8_t> buffer(16, UNTOUCHED);
        EXPECT_EQ(reader->ReadSectorIds(7, buffer.data(), call.length), call.expected) << call.length;
        EXPECT_EQ(buffer[call.expected], UNTOUCHED) << call.length;
    }
}

TEST(ReadSectorIds, StopsWhereTheTrackEnds) {
    const struct {
        const char* what;
        std::vector<std::uint16_t> counts;
        int expected;
    } cases[] = {{"zero count first", {0, 5, 5, 5, 5}, 0},
                 {"zero count third", {5, 5, 0, 5, 5}, 8},
                 {"count reached early", {2, 2, 2, 2, 2}, 8},
                 {"count below the index", {5, 5, 1, 5, 5}, 12}};
    for (const auto& track : cases) {
        DiskImage image = FiveRecordTrack();
        for (std::size_t i = 0; i < track.counts.size(); ++i) {
            image.Track(7)[i].sectorCount = track.counts[i];
        }
        testimage::AddSectors(image, 8, 4, 0, 1, 5, 2, 512, 0);  // never listed
        const auto reader = NewReader();
        OpenFirst(*reader, image);
        std::uint8_t buffer[64];
        EXPECT_EQ(reader->ReadSectorIds(7, buffer, 64), track.expected) << track.what;
    }
}

TEST(ReadSectorIds, AbsentOrInvalidTrackListsNothing) {
    const auto reader = NewReader();
    OpenFirst(*reader, FiveRecordTrack());
    std::uint8_t buffer[64];
    for (int track : {-1, 0, 6, 164}) {
        EXPECT_EQ(reader->ReadSectorIds(track, buffer, 64), 0) << track;
    }
}

}  // namespace
