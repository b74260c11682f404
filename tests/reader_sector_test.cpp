// Finding one sector by its ID bytes inside a track.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "reader_fixture.h"

using testimage::Bytes;
using testimage::DiskImage;
using testimage::Record;

namespace {

struct LookupCase {
    const char* what;
    int track, c, h, r, n, length;
    int expected;
    std::uint8_t fill;  // of the bytes copied
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

// Track 3 (C 1, H 1) holds R 1 (N 3, 1,024 bytes), R 2 (N 3, only 256
// bytes) and R 3 (N 2, 512 bytes); track 4 holds one sector.
TEST_P(LookupTest, CopiesTheDataOfTheMatchingRecord) {
    DiskImage image;
    image.Track(3) = {Record(1, 1, 1, 3, 1024, 0x11), Record(1, 1, 2, 3, 256, 0x22),
                      Record(1, 1, 3, 2, 512, 0x33)};
    image.Track(4) = {Record(2, 0, 1, 3, 1024, 0x44)};
    const auto reader = NewReader();
    OpenFirst(*reader, image.Serialize());
    const LookupCase& lookup = GetParam();
    std::vector<std::uint8_t> buffer(2048, UNTOUCHED);
    const int count = reader->ReadSector(lookup.track, lookup.c, lookup.h, lookup.r, lookup.n,
                                         buffer.data(), lookup.length);
    EXPECT_EQ(count, lookup.expected);
    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
        ASSERT_EQ(buffer[i], i < lookup.expected ? lookup.fill : UNTOUCHED) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Track, LookupTest,
    ::testing::Values(LookupCase{"first record", 3, 1, 1, 1, 3, 1024, 1024, 0x11},
                      LookupCase{"later record", 3, 1, 1, 3, 2, 1024, 512, 0x33},
                      LookupCase{"data longer than length", 3, 1, 1, 1, 3, 100, 100, 0x11},
                      LookupCase{"data shorter than length", 3, 1, 1, 2, 3, 1024, 256, 0x22},
                      LookupCase{"other track", 4, 2, 0, 1, 3, 2048, 1024, 0x44},
                      LookupCase{"C differs", 3, 2, 1, 1, 3, 1024, 0, 0},
                      LookupCase{"H differs", 3, 1, 0, 1, 3, 1024, 0, 0},
                      LookupCase{"R differs", 3, 1, 1, 4, 3, 1024, 0, 0},
                      LookupCase{"N differs", 3, 1, 1, 3, 3, 1024, 0, 0},
                      LookupCase{"ID of another track", 3, 2, 0, 1, 3, 1024, 0, 0},
                      LookupCase{"absent track", 5, 1, 1, 1, 3, 1024, 0, 0},
                      LookupCase{"track index -1", -1, 1, 1, 1, 3, 1024, 0, 0},
                      LookupCase{"track index 164", 164, 1, 1, 1, 3, 1024, 0, 0},
                      LookupCase{"ID beyond a byte", 3, 1 + 256, 1, 1, 3, 1024, 0, 0},
                      LookupCase{"length 0", 3, 1, 1, 1, 3, 0, 0, 0},
                      LookupCase{"negative length", 3, 1, 1, 1, 3, -1, 0, 0}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// The track offset points at the end of the image: the search starts there,
// in whatever follows the image in the file.
TEST(ReadSector, TrackOffsetAtTheImageSizeIsSearched) {
    DiskImage image;
    image.trackOffsetOverrides[0] = 688;
    DiskImage following;
    following.Track(0) = {Record(0, 0, 1, 1, 256, 0x66)};
    const Bytes followingBytes = following.Serialize();
    const Bytes records(followingBytes.begin() + 688, followingBytes.end());
    const auto reader = NewReader();
    OpenFirst(*reader, testimage::Concat({image.Serialize(), records}));
    std::uint8_t sector[256];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 256);
    EXPECT_EQ(sector[255], 0x66);
}

// Such a header is no image's: there is nothing to select, and nothing is
// read from the track.
TEST(ReadSector, TrackOffsetBeyondTheImageSizeIsNoTrack) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 1, 256, 0x66)};
    image.sizeField = image.TrackStart(0) - 1;
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(testsupport::WriteScratchFile("image.d88", image.Serialize()).c_str()));
    EXPECT_FALSE(reader->SelectDisk(0));
    std::uint8_t sector[256];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0);
}

// A track offset of 2^31 or more is far beyond the image, not negative.
TEST(ReadSector, HugeTrackOffsetIsNoTrack) {
    for (std::uint32_t offset : {0x80000000u, 0xFFFFFFFFu}) {
        DiskImage image;
        image.Track(0) = {Record(0, 0, 1, 1, 256, 0x66)};
        image.trackOffsetOverrides[0] = offset;
        image.sizeField = 0xFFFFFFFFu;
        const auto reader = NewReader();
        OpenFirst(*reader, image.Serialize());
        std::uint8_t sector[256];
        EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0) << offset;
    }
}

struct CountCase {
    const char* what;
    std::vector<std::uint16_t> sectorCounts;  // one per record, R 1, 2, ...
    int soughtR;
    bool found;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.what; }

class SectorCountTest : public ::testing::TestWithParam<CountCase> {};

// The search ends after the record whose index reaches its own count - 1,
// so a record that claims fewer sectors stops it early.
TEST_P(SectorCountTest, BoundsTheSearch) {
    DiskImage image;
    auto& track = image.Track(0);
    for (std::size_t i = 0; i < GetParam().sectorCounts.size(); ++i) {
        track.push_back(Record(0, 0, static_cast<int>(i + 1), 1, 256, 0x10));
        track.back().sectorCount = GetParam().sectorCounts[i];
    }
    // The next track's records follow in the file; they are never reached.
    image.Track(1) = {Record(0, 1, 9, 1, 256, 0x20)};
    const auto reader = NewReader();
    OpenFirst(*reader, image.Serialize());
    std::uint8_t sector[256];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, GetParam().soughtR, 1, sector, 256),
              GetParam().found ? 256 : 0);
    EXPECT_EQ(reader->ReadSector(0, 0, 1, 9, 1, sector, 256), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SectorCountTest,
    ::testing::Values(CountCase{"consistent", {3, 3, 3}, 3, true},
                      CountCase{"zero count", {0, 3, 3}, 1, false},
                      CountCase{"zero count later", {3, 0, 3}, 3, false},
                      CountCase{"count reached", {2, 2, 2}, 3, false},
                      CountCase{"count falls below the index", {3, 1, 3}, 3, false},
                      CountCase{"first record claims one", {1, 3, 3}, 2, false},
                      CountCase{"matching record's count is irrelevant", {3, 1}, 2, true}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

TEST(ReadSector, ReportsOnlyTheBytesTheFileHolds) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 3, 1024, 0x5A)};
    Bytes file = image.Serialize();
    file.resize(file.size() - 1024 + 100);
    const auto reader = NewReader();
    OpenFirst(*reader, file);
    std::vector<std::uint8_t> sector(1024, UNTOUCHED);
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 3, sector.data(), 1024), 100);
    EXPECT_EQ(sector[99], 0x5A);
}

// The reader's block still holds R 1's bytes beyond where the file ends
// inside R 2: none of them may reach the caller, and the caller's bytes
// past the count stay as they were.
TEST(ReadSector, FileEndingInsideDataLeavesTheRestOfTheBufferAlone) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 3, 4096, 0x11), Record(0, 0, 2, 3, 1024, 0x22)};
    Bytes file = image.Serialize();
    file.resize(file.size() - 1024 + 100);
    const auto reader = NewReader();
    OpenFirst(*reader, file);
    std::vector<std::uint8_t> first(4096, UNTOUCHED);
    ASSERT_EQ(reader->ReadSector(0, 0, 0, 1, 3, first.data(), 4096), 4096);
    std::vector<std::uint8_t> sector(1024, UNTOUCHED);
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 2, 3, sector.data(), 1024), 100);
    std::vector<std::uint8_t> expected(1024, UNTOUCHED);
    std::fill_n(expected.begin(), 100, std::uint8_t{0x22});
    EXPECT_TRUE(testsupport::SameBytes(expected, sector));
}

// The reader's block, read from the start of a 100-byte file, holds the
// whole file: a fetch that runs past its end counts the bytes from the
// position asked for, not from where the block begins.
TEST(BlockReader, CountsTheBytesFromThePositionAsked) {
    Bytes file(100);
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i);
    }
    std::FILE* stream = std::fopen(testsupport::WriteScratchFile("bytes.bin", file).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    const auto blocks = std::make_unique<BlockReader>();
    blocks->Reset(stream);
    const struct {
        std::int64_t position;
        int length, available;
    } fetches[] = {{0, 16, 16}, {50, 16, 16}, {90, 16, 10}, {99, 16, 1}, {100, 16, 0}, {40, 60, 60}};
    for (const auto& fetch : fetches) {
        int available = -1;
        const std::uint8_t* bytes = blocks->Fetch(fetch.position, fetch.length, available);
        EXPECT_EQ(available, fetch.available) << "at " << fetch.position;
        if (available > 0) {
            EXPECT_EQ(bytes[0], file[static_cast<std::size_t>(fetch.position)]) << "at " << fetch.position;
            EXPECT_EQ(bytes[available - 1], file[static_cast<std::size_t>(fetch.position) + available - 1]);
        }
    }
    std::fclose(stream);
}

TEST(ReadSector, HeaderCutByTheEndOfTheFileIsNotFound) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 3, 16, 0x5A), Record(0, 0, 2, 3, 16, 0x5A)};
    Bytes file = image.Serialize();
    file.resize(file.size() - 16 - 8);
    const auto reader = NewReader();
    OpenFirst(*reader, file);
    std::uint8_t sector[16];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 3, sector, 16), 16);
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 2, 3, sector, 16), 0);
}

// Data lengths read from the records decide where the next record begins.
TEST(ReadSector, SkipsEachRecordByItsOwnDataLength) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 0, 0, 0), Record(0, 0, 2, 6, 8192, 0x01),
                      Record(0, 0, 3, 1, 3, 0x03)};
    const auto reader = NewReader();
    OpenFirst(*reader, image.Serialize());
    std::array<std::uint8_t, 8> sector{};
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 0, sector.data(), 8), 0);
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 3, 1, sector.data(), 8), 3);
    EXPECT_EQ(sector[2], 0x03);
}

}  // namespace

namespace {

// Where a sector's data lies, found as ReadSector finds it: the first record
// of that ID, the bytes the file holds of it; and every header a walk of the
// track reads, the one that ends it included.
TEST(LocateSector, TellsWhereReadSectorReadsFrom) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 3, 1024, 0x11), Record(0, 0, 2, 3, 512, 0x22), Record(0, 0, 2, 3, 256, 0x33),
                      Record(0, 0, 3, 3, 1024, 0x44)};
    image.Track(0)[3].sectorCount = 0;  // ends the walk, unkept
    Bytes file = image.Serialize();
    const std::size_t track = image.TrackStart(0);
    const auto reader = NewReader();
    OpenFirst(*reader, file);
    D88Reader::RecordPlace place{};
    ASSERT_TRUE(reader->LocateSector(0, 0, 0, 2, 3, place));
    EXPECT_EQ(place.header, static_cast<std::int64_t>(track + 16 + 1024));
    EXPECT_EQ(place.data, place.header + 16);
    EXPECT_EQ(place.dataLength, 512) << "the first record of the ID, as ReadSector reads it";
    EXPECT_EQ(place.id, 0x03020000u);
    EXPECT_FALSE(reader->LocateSector(0, 0, 0, 3, 3, place)) << "past a count of 0";
    EXPECT_FALSE(reader->LocateSector(0, 0, 0, 2, 2, place)) << "another N";

    D88Reader::RecordPlace places[8];
    std::int64_t endHeader = 0;
    ASSERT_EQ(reader->ListRecordPlaces(0, 0, places, 8, endHeader), 3);
    EXPECT_EQ(places[2].header, static_cast<std::int64_t>(track + 2 * 16 + 1024 + 512));
    EXPECT_EQ(endHeader, static_cast<std::int64_t>(track + 3 * 16 + 1024 + 512 + 256));
    ASSERT_EQ(reader->ListRecordPlaces(0, 2, places, 1, endHeader), 3) << "from record 2, one at most";
    EXPECT_EQ(places[0].dataLength, 256);
    EXPECT_EQ(reader->ListRecordPlaces(7, 0, places, 8, endHeader), 0);
    EXPECT_EQ(endHeader, -1);
}

TEST(LocateSector, CountsOnlyTheBytesTheFileHolds) {
    DiskImage image;
    image.Track(0) = {Record(0, 0, 1, 3, 1024, 0x11)};
    Bytes file = image.Serialize();
    file.resize(file.size() - 1000);
    const auto reader = NewReader();
    OpenFirst(*reader, file);
    D88Reader::RecordPlace place{};
    ASSERT_TRUE(reader->LocateSector(0, 0, 0, 1, 3, place));
    EXPECT_EQ(place.dataLength, 24);
    std::uint8_t sector[1024];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 3, sector, 1024), place.dataLength);
}

}  // namespace

namespace {

// A record with a status byte, filled with `fill`.
testimage::SectorRecord WithStatus(int r, std::uint8_t status, std::uint8_t fill) {
    testimage::SectorRecord record = Record(1, 1, r, 3, 256, fill);
    record.status = status;
    return record;
}

struct CopiesCase {
    const char* what;
    std::vector<testimage::SectorRecord> track;
    int copies;
    int copy;
    std::uint8_t status;
    bool differ;
    std::uint8_t fill;  // of the copy chosen
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.what; }

class CopiesTest : public ::testing::TestWithParam<CopiesCase> {};

// ChooseSector finds every copy of R 2 on track 3 and reads the first
// whole one; ReadSector and LocateSector keep the first.
TEST_P(CopiesTest, ChoosesTheFirstWholeCopy) {
    const CopiesCase& row = GetParam();
    DiskImage image;
    image.Track(3) = row.track;
    const auto reader = NewReader();
    OpenFirst(*reader, image);
    D88Reader::SectorCopies found{};
    ASSERT_TRUE(reader->ChooseSector(3, 1, 1, 2, 3, found));
    EXPECT_EQ(found.copies, row.copies);
    EXPECT_EQ(found.copy, row.copy);
    EXPECT_EQ(found.status, row.status);
    EXPECT_EQ(found.wholeCopiesDiffer, row.differ);
    EXPECT_EQ(reader->MayHoldCopies(3), row.copies > 1);
    std::vector<std::uint8_t> buffer(256, UNTOUCHED);
    ASSERT_EQ(reader->ReadChosen(found, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(256, row.fill));

    const testimage::SectorRecord* first = nullptr;
    for (const testimage::SectorRecord& record : row.track) {
        first = first == nullptr && record.r == 2 ? &record : first;
    }
    ASSERT_EQ(reader->ReadSector(3, 1, 1, 2, 3, buffer.data(), 256), 256);
    EXPECT_EQ(buffer, first->data);
    D88Reader::RecordPlace place{};
    ASSERT_TRUE(reader->LocateSector(3, 1, 1, 2, 3, place));
    EXPECT_EQ(place.status, first->status);
}

INSTANTIATE_TEST_SUITE_P(
    Track, CopiesTest,
    ::testing::Values(CopiesCase{"one whole copy", {WithStatus(1, 0, 1), WithStatus(2, 0x00, 2)}, 1, 1, 0x00, false, 2},
                      CopiesCase{"one copy with a data CRC error", {WithStatus(2, 0xB0, 2)}, 1, 1, 0xB0, false, 2},
                      CopiesCase{"a bad copy, then a whole one",
                                 {WithStatus(2, 0xB0, 2), WithStatus(1, 0, 1), WithStatus(2, 0x10, 3)},
                                 2,
                                 2,
                                 0x10,
                                 false,
                                 3},
                      CopiesCase{"a whole copy, then a bad one", {WithStatus(2, 0, 2), WithStatus(2, 0xF0, 3)}, 2, 1, 0, false, 2},
                      CopiesCase{"no copy whole", {WithStatus(2, 0xE0, 2), WithStatus(2, 0xA0, 3)}, 2, 1, 0xE0, false, 2},
                      CopiesCase{"two whole copies alike", {WithStatus(2, 0, 2), WithStatus(2, 0, 2)}, 2, 1, 0, false, 2},
                      CopiesCase{"three copies, the whole ones differing",
                                 {WithStatus(2, 0xB0, 9), WithStatus(2, 0, 2), WithStatus(2, 0x10, 3)},
                                 3,
                                 2,
                                 0,
                                 true,
                                 2}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A run of sectors notes each chunk whose record's status is not whole, as
// it reads it; the bytes are read as before.
TEST(RunNotes, NameEachChunkWithAStatusThatIsNotWhole) {
    DiskImage image;
    image.Track(3) = {WithStatus(1, 0, 1), WithStatus(2, 0xB0, 2), WithStatus(3, 0x10, 3), WithStatus(4, 0xF0, 4)};
    for (testimage::SectorRecord& record : image.Track(3)) {
        record.n = 1;
    }
    const auto reader = NewReader();
    OpenFirst(*reader, image);
    reader->SetSectorRange(1, 4);
    std::vector<std::uint8_t> buffer(1024, UNTOUCHED);
    ASSERT_EQ(reader->ReadSectors(3, 1, 1, 1, 1, buffer.data(), 1024), 1024);
    EXPECT_EQ(buffer[256], 2);
    const D88Reader::RunNotes& notes = reader->GetRunNotes();
    ASSERT_EQ(notes.count, 2);
    EXPECT_EQ(notes.chunks[0], 1);
    EXPECT_EQ(notes.statuses[0], 0xB0);
    EXPECT_EQ(notes.chunks[1], 3);
    EXPECT_EQ(notes.statuses[1], 0xF0);
}

}  // namespace
