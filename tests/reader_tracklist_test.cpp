// The reader walks a track once and answers later lookups from what it
// kept. None of that may show: every call answers as if it were the first
// call on a freshly opened file, whatever came before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "reader_fixture.h"

using testimage::Bytes;
using testimage::DiskImage;
using testimage::Record;

namespace {

// One reader call: ReadSector of (track, c, h, r, n), or ReadSectorIds of
// `track` when `ids` is set. `expected` is its result; the sector bytes
// copied must all be `fill`.
struct Call {
    int track, c, h, r, n;
    int expected;
    std::uint8_t fill;
    bool ids;
};

Call Sector(int track, int r, int expected, std::uint8_t fill) {
    return Call{track, 0, 0, r, 1, expected, fill, false};
}

Call Ids(int track, int expected) { return Call{track, 0, 0, 0, 0, expected, 0, true}; }

struct Answer {
    int count;
    Bytes bytes;
    bool operator==(const Answer& other) const { return count == other.count && bytes == other.bytes; }
};

Answer Ask(D88Reader& reader, const Call& call) {
    // Room for the IDs of the longest track.
    Bytes buffer(4 * 65536, UNTOUCHED);
    const int length = static_cast<int>(buffer.size());
    const int count = call.ids ? reader.ReadSectorIds(call.track, buffer.data(), length)
                               : reader.ReadSector(call.track, call.c, call.h, call.r, call.n,
                                                   buffer.data(), length);
    buffer.resize(static_cast<std::size_t>(std::max(count, 0)));
    return Answer{count, buffer};
}

std::string Describe(const Call& call) {
    return call.ids ? "ids of track " + std::to_string(call.track)
                    : "track " + std::to_string(call.track) + " R " + std::to_string(call.r);
}

// Records R 1, 2, ... of track 0 (C 0, H 0, N 1), each of `size` bytes of
// the fill R, the sector counts as given (the number of records otherwise).
DiskImage Track0(int records, int size) {
    DiskImage image;
    for (int r = 1; r <= records; ++r) {
        image.Track(0).push_back(Record(0, 0, r, 1, size, static_cast<std::uint8_t>(r)));
    }
    return image;
}

struct TrackListCase {
    const char* what;
    std::function<Bytes()> file;
    std::vector<Call> calls;
};

void PrintTo(const TrackListCase& c, std::ostream* os) { *os << c.what; }

class TrackListTest : public ::testing::TestWithParam<TrackListCase> {};

// Each call first on a reader of its own, then all of them on one reader in
// several orders, each call after the listing of its track or not: the
// answers must never differ.
TEST_P(TrackListTest, AnswersDoNotDependOnEarlierCalls) {
    const std::string path = testsupport::WriteScratchFile("image.d88", GetParam().file());
    const auto open = [&] {
        auto reader = NewReader();
        EXPECT_TRUE(reader->Open(path.c_str()));
        EXPECT_TRUE(reader->SelectDisk(0));
        return reader;
    };
    const std::vector<Call>& calls = GetParam().calls;
    std::vector<Answer> alone;
    for (const Call& call : calls) {
        alone.push_back(Ask(*open(), call));
        EXPECT_EQ(alone.back().count, call.expected) << Describe(call);
        if (!call.ids) {
            EXPECT_EQ(std::count(alone.back().bytes.begin(), alone.back().bytes.end(), call.fill),
                      call.expected)
                << Describe(call);
        }
    }
    const struct {
        const char* what;
        bool reversed;
        bool idsFirst;
    } passes[] = {{"in order", false, false},
                  {"reversed", true, false},
                  {"each after its track's IDs", false, true}};
    for (const auto& pass : passes) {
        const auto reader = open();
        for (std::size_t k = 0; k < calls.size(); ++k) {
            const std::size_t i = pass.reversed ? calls.size() - 1 - k : k;
            if (pass.idsFirst) {
                Ask(*reader, Ids(calls[i].track, 0));
            }
            EXPECT_EQ(Ask(*reader, calls[i]), alone[i]) << Describe(calls[i]) << ", " << pass.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, TrackListTest,
    ::testing::Values(
        TrackListCase{"duplicate IDs, the first record wins",
                      [] {
                          DiskImage image = Track0(3, 256);
                          image.Track(0).push_back(Record(0, 0, 2, 1, 128, 0x99));
                          return image.Serialize();
                      },
                      {Sector(0, 2, 256, 2), Sector(0, 3, 256, 3), Ids(0, 16)}},
        TrackListCase{"a record of count 0 with the wanted ID ends the track",
                      [] {
                          DiskImage image = Track0(3, 256);
                          image.Track(0)[1].sectorCount = 0;
                          return image.Serialize();
                      },
                      {Sector(0, 2, 0, 0), Sector(0, 3, 0, 0), Sector(0, 1, 256, 1), Ids(0, 4)}},
        TrackListCase{"an inconsistent count ends the track after its record",
                      [] {
                          DiskImage image = Track0(4, 256);
                          image.Track(0)[1].sectorCount = 1;
                          return image.Serialize();
                      },
                      {Sector(0, 3, 0, 0), Sector(0, 2, 256, 2), Sector(0, 4, 0, 0), Ids(0, 8)}},
        TrackListCase{"the file ends inside a header",
                      [] {
                          Bytes file = Track0(3, 256).Serialize();
                          file.resize(file.size() - 256 - 10);
                          return file;
                      },
                      {Sector(0, 3, 0, 0), Sector(0, 2, 256, 2), Ids(0, 8)}},
        TrackListCase{"the file ends inside data",
                      [] {
                          Bytes file = Track0(3, 256).Serialize();
                          file.resize(file.size() - 56);
                          return file;
                      },
                      {Sector(0, 3, 200, 3), Sector(0, 1, 256, 1), Ids(0, 12)}},
        TrackListCase{"two track entries share one offset",
                      [] {
                          DiskImage image = Track0(3, 256);
                          image.trackOffsetOverrides[5] = image.TrackStart(0);
                          return image.Serialize();
                      },
                      {Sector(5, 3, 256, 3), Sector(0, 3, 256, 3), Sector(0, 1, 256, 1),
                       Sector(5, 2, 256, 2), Ids(5, 12), Ids(0, 12)}},
        TrackListCase{"a track longer than one block",
                      [] { return Track0(200, 1000).Serialize(); },
                      {Sector(0, 200, 1000, 200), Sector(0, 66, 1000, 66), Sector(0, 1, 1000, 1),
                       Sector(0, 130, 1000, 130), Ids(0, 800)}},
        TrackListCase{"a track walked on after another track",
                      [] {
                          DiskImage image = Track0(3, 256);
                          testimage::AddSectors(image, 1, 0, 0, 1, 2, 1, 128, 0x42);
                          return image.Serialize();
                      },
                      {Sector(0, 1, 256, 1), Sector(1, 2, 128, 0x42), Sector(0, 3, 256, 3), Ids(1, 8),
                       Ids(0, 12), Sector(0, 2, 256, 2)}},
        // Filler records first, the record sought last: two tracks that hold
        // more records together than the reader's lists.
        TrackListCase{"tracks that overflow the record lists together",
                      [] {
                          DiskImage image;
                          for (int track : {0, 1}) {
                              image.Track(track).assign(40000, Record(0xFF, 0xFF, 0xFF, 0xFF, 0, 0));
                              image.Track(track).push_back(Record(0, 0, track + 1, 1, 16, 0x10));
                          }
                          return image.Serialize();
                      },
                      {Sector(0, 1, 16, 0x10), Sector(1, 2, 16, 0x10), Ids(0, 160004), Ids(1, 160004),
                       Sector(0, 2, 0, 0)}},
        // As many records as a count can claim, all kept: the last one is
        // found, and the next track's first is not taken for a record of it.
        TrackListCase{"a track of exactly 65,535 records",
                      [] {
                          DiskImage image;
                          std::vector<testimage::SectorRecord>& track = image.Track(0);
                          track.push_back(Record(0, 0, 1, 1, 16, 0x01));
                          track.insert(track.end(), 65533, Record(0xFF, 0xFF, 0xFF, 0xFF, 0, 0));
                          track.push_back(Record(0, 0, 2, 1, 16, 0x02));
                          image.Track(1).push_back(Record(0, 0, 3, 1, 16, 0x03));
                          return image.Serialize();
                      },
                      {Sector(0, 2, 16, 0x02), Sector(0, 1, 16, 0x01), Ids(0, 4 * 65535), Sector(0, 3, 0, 0),
                       Sector(1, 3, 16, 0x03)}},
        // The first block starts at the track; its second record's header
        // begins 8 bytes before that block ends.
        TrackListCase{"a record header that straddles a block edge",
                      [] {
                          DiskImage image = Track0(3, 1024);
                          image.Track(0)[0].data.assign(65536 - 16 - 8, 1);
                          return image.Serialize();
                      },
                      {Sector(0, 3, 1024, 3), Sector(0, 2, 1024, 2), Sector(0, 1, 65512, 1), Ids(0, 12)}},
        TrackListCase{"sector data that straddles a block edge",
                      [] {
                          DiskImage image = Track0(3, 1024);
                          image.Track(0)[0].data.assign(65536 - 16 - 16 - 100, 1);
                          return image.Serialize();
                      },
                      {Sector(0, 2, 1024, 2), Sector(0, 3, 1024, 3), Sector(0, 1, 65404, 1)}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

TEST(TrackList, IsForgottenWhenAnotherImageIsSelected) {
    DiskImage first = Track0(3, 256);
    DiskImage second = Track0(2, 128);
    second.Track(0)[0].data.assign(128, 0x77);
    const auto reader = NewReader();
    OpenFirst(*reader, testimage::Concat({first.Serialize(), second.Serialize()}));
    std::uint8_t ids[64];
    ASSERT_EQ(reader->ReadSectorIds(0, ids, 64), 12);
    ASSERT_EQ(Ask(*reader, Sector(0, 3, 0, 0)).count, 256);
    ASSERT_TRUE(reader->SelectDisk(1));
    EXPECT_EQ(reader->ReadSectorIds(0, ids, 64), 8);
    EXPECT_EQ(Ask(*reader, Sector(0, 3, 0, 0)).count, 0);
    EXPECT_EQ(Ask(*reader, Sector(0, 1, 0, 0)), (Answer{128, Bytes(128, 0x77)}));
    ASSERT_TRUE(reader->SelectDisk(0));
    EXPECT_EQ(Ask(*reader, Sector(0, 1, 0, 0)), (Answer{256, Bytes(256, 1)}));
}

TEST(TrackList, IsForgottenWhenAnotherFileIsOpened) {
    DiskImage other = Track0(1, 256);
    other.Track(0)[0].data.assign(256, 0x55);
    const std::string otherPath = testsupport::WriteScratchFile("other.d88", other.Serialize());
    const auto reader = NewReader();
    OpenFirst(*reader, Track0(3, 256));
    ASSERT_EQ(Ask(*reader, Sector(0, 3, 0, 0)).count, 256);
    ASSERT_TRUE(reader->Open(otherPath.c_str()));
    EXPECT_EQ(Ask(*reader, Sector(0, 1, 0, 0)).count, 0) << "no image selected yet";
    ASSERT_TRUE(reader->SelectDisk(0));
    EXPECT_EQ(Ask(*reader, Sector(0, 3, 0, 0)).count, 0);
    EXPECT_EQ(Ask(*reader, Sector(0, 1, 0, 0)), (Answer{256, Bytes(256, 0x55)}));
}

// Within a track the file is taken to end after position 2^31 - 1, on every
// system. A sparse file puts a track just below that without writing
// gigabytes: R 1 lies below the limit, R 2's data crosses it, R 3 is beyond.
TEST(TrackList, WalkEndsAtPosition2To31) {
    constexpr std::int64_t TRACK = 0x7FFFFF00;
    DiskImage image;
    image.sizeField = 0xFFFFFFFFu;
    image.trackOffsetOverrides[0] = static_cast<std::uint32_t>(TRACK);
    // Track 1 starts 8 bytes before the limit, inside R 2's data: read past
    // the limit, those bytes would make a record (2, 2, 2, 2).
    image.trackOffsetOverrides[1] = static_cast<std::uint32_t>(0x80000000 - 8);
    DiskImage records = Track0(3, 200);
    records.Track(0)[1].data.assign(64, 2);
    const Bytes recordBytes = records.Serialize();
    const std::string path = testsupport::WriteScratchFile("sparse.d88", image.Serialize());
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(TRACK));
        out.write(reinterpret_cast<const char*>(recordBytes.data() + 688),
                  static_cast<std::streamsize>(recordBytes.size() - 688));
        if (!out) {
            GTEST_SKIP() << "no room for a sparse file here";
        }
    }
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(path.c_str()));
    ASSERT_TRUE(reader->SelectDisk(0));
    // R 2's data starts at 0x7FFFFFE8, 24 bytes before the limit.
    EXPECT_EQ(Ask(*reader, Sector(0, 2, 0, 0)), (Answer{24, Bytes(24, 2)}));
    EXPECT_EQ(Ask(*reader, Sector(0, 3, 0, 0)).count, 0);
    EXPECT_EQ(Ask(*reader, Sector(0, 1, 0, 0)).count, 200);
    EXPECT_EQ(Ask(*reader, Ids(0, 0)).count, 8);
    EXPECT_EQ(Ask(*reader, Ids(1, 0)).count, 0);
    EXPECT_EQ(Ask(*reader, Call{1, 2, 2, 2, 2, 0, 0, false}).count, 0);
    std::filesystem::remove(path);
}

}  // namespace
