// Which headers the scan takes for an image's: the file a person hands the
// tool by mistake is none, every image the builders make is one, and the
// first header that is not ends the list of the file's images.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "imageheader.h"
#include "reader_fixture.h"
#include "wrong_files.h"

using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;
using testsupport::WriteScratchFile;

namespace {

class WrongFileTest : public ::testing::TestWithParam<wrongfiles::WrongFile> {};

TEST_P(WrongFileTest, HoldsNoImage) {
    const Bytes& bytes = GetParam().bytes;
    if (bytes.size() >= static_cast<std::size_t>(d88::D88_HEADER_SIZE)) {
        EXPECT_FALSE(d88::IsImageHeader(bytes.data()));
    }
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("wrong", bytes).c_str()));
    EXPECT_EQ(reader->GetDiskCount(), 0);
    EXPECT_EQ(reader->GetScanEnd(), 0);
    EXPECT_FALSE(reader->SelectDisk(0));
}

INSTANTIATE_TEST_SUITE_P(Files, WrongFileTest, ::testing::ValuesIn(wrongfiles::WrongFiles()),
                         [](const auto& row) { return testsupport::CaseName(row.param.what); });

// One field of a sound image's header changed, and whether it is still an
// image's.
struct FieldCase {
    const char* what;
    std::function<void(Bytes&)> change;
    bool image;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

// An image of one track, at the offset right after the header, then bytes
// of another file: the header's size and entries are tested against the
// file's bytes, not only its length.
Bytes OneTrackImage() {
    DiskImage image;
    testimage::AddSectors(image, 0, 0, 0, 1, 4, 1, 256, 0x5A);
    image.tail = Bytes(100, 0xE5);
    return image.Serialize();
}

std::uint32_t SizeOf(const Bytes& header) { return d88::GetU32Le(header.data() + d88::DISK_SIZE_OFFSET); }

void SetTrack(Bytes& header, int track, std::uint32_t offset) {
    testimage::PutU32Le(header.data() + d88::TRACK_TABLE_OFFSET + 4 * track, offset);
}

void SetSize(Bytes& header, std::uint32_t size) { testimage::PutU32Le(header.data() + d88::DISK_SIZE_OFFSET, size); }

class HeaderFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(HeaderFieldTest, DecidesWhetherItIsAnImage) {
    Bytes file = OneTrackImage();
    GetParam().change(file);
    EXPECT_EQ(d88::IsImageHeader(file.data()), GetParam().image);
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("image.d88", file).c_str()));
    EXPECT_EQ(reader->GetDiskCount(), GetParam().image ? 1 : 0);
    EXPECT_EQ(reader->GetScanStop(), GetParam().image ? D88Reader::ScanStop::NoWholeHeader : D88Reader::ScanStop::NotAnImage);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderFieldTest,
    ::testing::Values(
        FieldCase{"sound", [](Bytes&) {}, true},
        FieldCase{"write-protected", [](Bytes& f) { f[d88::WRITE_PROTECT_OFFSET] = 0x10; }, true},
        FieldCase{"write-protect flag 0x01", [](Bytes& f) { f[d88::WRITE_PROTECT_OFFSET] = 0x01; }, false},
        FieldCase{"write-protect flag 0xFF", [](Bytes& f) { f[d88::WRITE_PROTECT_OFFSET] = 0xFF; }, false},
        FieldCase{"media 2DD", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x10; }, true},
        FieldCase{"media 2HD", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x20; }, true},
        FieldCase{"media 1D", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x30; }, true},
        FieldCase{"media 1DD", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x40; }, true},
        FieldCase{"media 0x01", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x01; }, false},
        FieldCase{"media 0x50", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0x50; }, false},
        FieldCase{"media 0xFF", [](Bytes& f) { f[d88::MEDIA_TYPE_OFFSET] = 0xFF; }, false},
        FieldCase{"size 0", [](Bytes& f) { SetSize(f, 0); }, false},
        FieldCase{"size 687", [](Bytes& f) { SetSize(f, 687); }, false},
        FieldCase{"a header alone, size 687",
                  [](Bytes& f) {
                      SetTrack(f, 0, 0);
                      SetSize(f, 687);
                      f.resize(688);
                  },
                  false},
        FieldCase{"a header alone, size 688",
                  [](Bytes& f) {
                      SetTrack(f, 0, 0);
                      SetSize(f, 688);
                      f.resize(688);
                  },
                  true},
        FieldCase{"size past the file's end, as a dump cut short", [](Bytes& f) { SetSize(f, SizeOf(f) + 5000); },
                  true},
        FieldCase{"size 2^32 - 1", [](Bytes& f) { SetSize(f, 0xFFFFFFFFu); }, true},
        FieldCase{"a track at offset 1", [](Bytes& f) { SetTrack(f, 5, 1); }, false},
        FieldCase{"a track at offset 687, in the header", [](Bytes& f) { SetTrack(f, 5, 687); }, false},
        FieldCase{"a track at offset 688, right after the header", [](Bytes& f) { SetTrack(f, 5, 688); }, true},
        FieldCase{"a track at the image's size", [](Bytes& f) { SetTrack(f, 5, SizeOf(f)); }, true},
        FieldCase{"a track past the image's size, in the file", [](Bytes& f) { SetTrack(f, 5, SizeOf(f) + 1); },
                  false},
        FieldCase{"the last entry past the image's size", [](Bytes& f) { SetTrack(f, 163, SizeOf(f) + 1); }, false},
        FieldCase{"a track past 2 GiB inside a size of 2^32 - 1",
                  [](Bytes& f) {
                      SetSize(f, 0xFFFFFFFFu);
                      SetTrack(f, 163, 0xFFFFFFFFu);
                  },
                  true}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// The images lie back to back; where a header is no image's, the list of
// images ends there as it does at the file's end, and what follows is not
// looked at.
TEST(ScanRule, AHeaderThatIsNoImageEndsTheList) {
    const Bytes image = OneTrackImage();
    const struct {
        const char* what;
        Bytes after;
    } cases[] = {{"zeros", Bytes(2000, 0)}, {"text", wrongfiles::WrongFileBytes("text")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reader = NewReader();
        ASSERT_TRUE(reader->Open(WriteScratchFile("image.d88", testimage::Concat({image, c.after, image})).c_str()));
        EXPECT_EQ(reader->GetDiskCount(), 1);
        EXPECT_EQ(reader->GetScanStop(), D88Reader::ScanStop::NotAnImage);
        EXPECT_EQ(reader->GetScanEnd(), static_cast<std::int64_t>(image.size()));
    }
}

// After the 64th image the scan looks at one header more, to tell another
// image from bytes that are none.
TEST(ScanRule, TellsWhatFollowsTheLastImageItCounts) {
    DiskImage bare;
    const std::vector<Bytes> images(64, OneTrackImage());
    const struct {
        const char* what;
        Bytes after;
        D88Reader::ScanStop stop;
    } cases[] = {{"nothing", {}, D88Reader::ScanStop::NoWholeHeader},
                 {"a header alone", bare.Serialize(), D88Reader::ScanStop::AnotherImage},
                 {"text", wrongfiles::WrongFileBytes("text"), D88Reader::ScanStop::NotAnImage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reader = NewReader();
        ASSERT_TRUE(reader->Open(WriteScratchFile("image.d88", testimage::Concat({testimage::Concat(images), c.after})).c_str()));
        EXPECT_EQ(reader->GetDiskCount(), 64);
        EXPECT_EQ(reader->GetScanStop(), c.stop);
    }
}

// Every image that the builders make for the tests, the sample, the fuzz
// seeds and the benchmark is an image's header, whole or damaged.
std::vector<std::pair<std::string, DiskImage>> BuiltImages() {
    std::vector<std::pair<std::string, DiskImage>> images;
    for (std::uint32_t seed : {1u, 2u, 3u, 41u, 78u, 95u}) {
        images.emplace_back("master " + std::to_string(seed), MasterDisk(seed).ToImage());
        images.emplace_back("compact master " + std::to_string(seed), MasterDisk(seed).ToCompactImage());
    }
    images.emplace_back("data disk", testimage::LabelDisk(testimage::DATA_LABEL_TEXT));
    images.emplace_back("user disk", testimage::LabelDisk(testimage::USER_LABEL_TEXT));
    images.emplace_back("short label", testimage::LabelDisk(testimage::DATA_LABEL_TEXT, 0, 10));
    images.emplace_back("longest track", testimage::LongTrackMasterDisk());
    DiskImage high = testimage::UniformDisk(77, 8, 3, 0xE5);
    high.mediaType = 0x20;
    images.emplace_back("blank high-density", high);
    images.emplace_back("every track entry", testimage::UniformDisk(80, 2, 0, 0x4E));
    images.emplace_back("small", testimage::UniformDisk(2, 3, 1, 0x11));
    images.emplace_back("one sector", testimage::UniformDisk(1, 1, 0, 0));
    images.emplace_back("a header alone", DiskImage{});
    DiskImage damaged = MasterDisk(1).ToImage();
    damaged.Remove(26, 3);
    damaged.Remove(26, 4);
    damaged.Find(40, 2)->data.resize(300);
    images.emplace_back("damaged sample", damaged);
    DiskImage moved = MasterDisk(7).ToImage();
    moved.trackOffsetOverrides[30] = moved.TrackStart(2);
    moved.trackOffsetOverrides[31] = moved.TrackStart(31) + 100;
    images.emplace_back("a track elsewhere and one inside another", moved);
    DiskImage blocks = MasterDisk(2).ToImage();
    for (int track : {2, 24}) {
        testimage::AddSectors(blocks, track, track / 2, track % 2, 6, 65, 3, 1024, 0x6B);
    }
    images.emplace_back("records across block edges", blocks);
    return images;
}

TEST(ScanRule, TakesEveryImageTheBuildersMake) {
    std::vector<Bytes> all;
    for (const auto& [what, image] : BuiltImages()) {
        const Bytes bytes = image.Serialize();
        EXPECT_TRUE(d88::IsImageHeader(bytes.data())) << what;
        // Cut short, as a dump that ends early.
        const Bytes cut(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 3000));
        EXPECT_TRUE(d88::IsImageHeader(cut.data())) << what << ", cut short";
        all.push_back(bytes);
    }
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("all.d88", testimage::Concat(all)).c_str()));
    EXPECT_EQ(reader->GetDiskCount(), static_cast<int>(all.size()));
    EXPECT_EQ(reader->GetScanStop(), D88Reader::ScanStop::NoWholeHeader);
}

}  // namespace

namespace {

// A file that changes after the scan: a header that is no longer an
// image's is selected no more than one that can no longer be read.
TEST(ScanRule, AHeaderChangedSinceTheScanIsNotSelected) {
    const Bytes image = OneTrackImage();
    const std::string path = WriteScratchFile("image.d88", testimage::Concat({image, image}));
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(path.c_str()));
    ASSERT_EQ(reader->GetDiskCount(), 2);
    Bytes changed = image;
    changed[d88::MEDIA_TYPE_OFFSET] = 0x99;
    testimage::WriteFile(path, testimage::Concat({image, changed}));
    EXPECT_TRUE(reader->SelectDisk(0));
    EXPECT_FALSE(reader->SelectDisk(1));
    EXPECT_EQ(reader->GetMediaType(), -1);
}

}  // namespace

namespace {

// The sample as a dump whose track table holds 160 entries, its first track
// right after them at 672: every sector is read as from the whole header's
// dump, and the four entries that are the first track's bytes are no track.
Bytes WithShortTable(const Bytes& whole) {
    constexpr std::size_t SHORT_END = d88::TRACK_TABLE_OFFSET + 4 * 160;
    constexpr std::uint32_t MOVED = d88::D88_HEADER_SIZE - SHORT_END;
    Bytes bytes(whole.size() - MOVED);
    std::copy_n(whole.begin(), SHORT_END, bytes.begin());
    std::copy(whole.begin() + d88::D88_HEADER_SIZE, whole.end(), bytes.begin() + SHORT_END);
    const auto put = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    put(d88::DISK_SIZE_OFFSET, d88::GetU32Le(whole.data() + d88::DISK_SIZE_OFFSET) - MOVED);
    for (int track = 0; track < 160; ++track) {
        const std::size_t at = d88::TRACK_TABLE_OFFSET + 4 * track;
        const std::uint32_t offset = d88::GetU32Le(whole.data() + at);
        put(at, offset == 0 ? 0 : offset - MOVED);
    }
    return bytes;
}

TEST(ScanRule, TakesADumpWithATableOf160Tracks) {
    const Bytes whole = MasterDisk(31).ToImage().Serialize();
    const Bytes dump = WithShortTable(whole);
    ASSERT_TRUE(d88::IsImageHeader(dump.data()));
    EXPECT_EQ(d88::TrackEntries(dump.data()), 160);
    EXPECT_EQ(d88::TrackEntries(whole.data()), d88::MAX_TRACKS);
    const auto first = NewReader();
    const auto second = NewReader();
    ASSERT_TRUE(first->Open(WriteScratchFile("whole.d88", whole).c_str()));
    ASSERT_TRUE(second->Open(WriteScratchFile("short.d88", dump).c_str()));
    ASSERT_TRUE(first->SelectDisk(0));
    ASSERT_TRUE(second->SelectDisk(0));
    for (int track = 160; track < d88::MAX_TRACKS; ++track) {
        EXPECT_EQ(second->GetTrackOffset(track), 0U) << track;
    }
    for (const auto& area : {MasterDisk::MA, MasterDisk::MB}) {
        Bytes a(area.length);
        Bytes b(area.length);
        first->SetSectorRange(1, 5);
        second->SetSectorRange(1, 5);
        const int t = area.firstTrack;
        EXPECT_EQ(first->ReadSectors(t, area.C(), area.H(), area.firstR, 3, a.data(), area.length), area.length);
        EXPECT_EQ(second->ReadSectors(t, area.C(), area.H(), area.firstR, 3, b.data(), area.length), area.length);
        EXPECT_EQ(a, b);
    }
}

}  // namespace
