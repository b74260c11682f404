// Finding the images of a file, and selecting one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "reader_fixture.h"

using testimage::Bytes;
using testimage::DiskImage;
using testsupport::WriteScratchFile;

namespace {

// Builds small disk image files, opens them with the reader, and checks how many images it counts,
// which one it selects and what state remains after a failure. The fixture's image type is
// serialized to bytes, joined with others where a test needs several images, and written to a
// scratch file that the reader opens. Opening only counts the images; a sector can be read once
// one has been selected by its index. After a failed selection, a close or a reopening, the media
// type is -1 and reads return 0.
DiskImage Named(const std::string& name, int sectors = 1) {
    DiskImage image;
    image.name = name;
    testimage::AddSectors(image, 0, 0, 0, 1, sectors, 1, 256, 0x5A);
    return image;
}

// Only the claimed size varies: the bytes are still a 688-byte header plus one record of 16 + 256
// bytes, 960 in all. A value such as 0xFFFFFFFF therefore claims far more than the file holds.
Bytes WithSizeField(std::uint32_t size) {
    DiskImage image = Named("ODD");
    image.sizeField = size;
    return image.Serialize();
}

struct ScanCase {
    const char* what;
    // Called from the test body, so each case's bytes are built when it runs, not when the
    // parameters are registered.
    std::function<Bytes()> file;
    int diskCount;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's text in
// failure messages instead of the object's raw bytes.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, CountsTheImagesOfTheFile) {
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("image.d88", GetParam().file()).c_str()));
    EXPECT_EQ(reader->GetDiskCount(), GetParam().diskCount);
}

std::vector<Bytes> Copies(int count) {
    std::vector<Bytes> images;
    for (int i = 0; i < count; ++i) {
        // Sector counts cycle through 1, 2, 3, so neighbouring images are 960, 1232 and 1504 bytes
        // long. A scan must follow each size field; a fixed stride would lose its place.
        images.push_back(Named("COPY", 1 + i % 3).Serialize());
    }
    return images;
}

// The boundary is the header's 688 bytes: 687 bytes are no image, and a size field of 687 ends the
// list even with a good image behind it. Sizes of 2^31 and more count as large, not negative, so
// the image is listed and the next position simply lies past the end. The count stops at 64,
// though one file holds 70 images.
INSTANTIATE_TEST_SUITE_P(
    Files, ScanTest,
    ::testing::Values(
        ScanCase{"empty", [] { return Bytes{}; }, 0},
        ScanCase{"shorter than a header", [] { return Bytes(687, 0); }, 0},
        ScanCase{"one image and stray bytes",
                 [] { return testimage::Concat({Named("A").Serialize(), Bytes(687, 0xFF)}); }, 1},
        ScanCase{"three images", [] { return testimage::Concat(Copies(3)); }, 3},
        ScanCase{"more than sixty-four", [] { return testimage::Concat(Copies(70)); }, 64},
        ScanCase{"header-only image then another",
                 [] {
                     // Without sectors the image is its header alone, the smallest size that
                     // counts. The scan steps 688 bytes on to B and finds two.
                     DiskImage empty;
                     return testimage::Concat({empty.Serialize(), Named("B").Serialize()});
                 },
                 2},
        // A size below the header's own is no image's, and would find the
        // same header again: the list ends there.
        ScanCase{"size field 0", [] { return testimage::Concat({WithSizeField(0), Copies(2)[0]}); }, 0},
        ScanCase{"size field 1", [] { return testimage::Concat({WithSizeField(1), Copies(2)[0]}); }, 0},
        ScanCase{"size field 687", [] { return testimage::Concat({WithSizeField(687), Copies(2)[0]}); }, 0},
        ScanCase{"an image, then a size field 0",
                 [] { return testimage::Concat({Copies(1)[0], WithSizeField(0), Copies(2)[0]}); }, 1},
        ScanCase{"size field 2^31 - 1", [] { return WithSizeField(0x7FFFFFFFu); }, 1},
        ScanCase{"size field 2^31", [] { return WithSizeField(0x80000000u); }, 1},
        ScanCase{"size field beyond any position", [] { return WithSizeField(0xFFFFFFFFu); }, 1}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

TEST(SelectDisk, FindsEachImageAtItsOwnOffset) {
    DiskImage one = Named("ONE", 1);
    DiskImage two = Named("TWO", 4);
    two.mediaType = 0x20;
    DiskImage three = Named("THREE", 2);
    three.mediaType = 0x10;
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("three.d88", testimage::Concat(
                                                               {one.Serialize(), two.Serialize(), three.Serialize()}))
                                 .c_str()));
    ASSERT_EQ(reader->GetDiskCount(), 3);
    // The order 2, 0, 1 makes the selection jump backwards as well as forwards. The images start
    // at 0, 960 and 2736, because ONE takes 960 bytes and TWO, with four sectors, 1776.
    const struct {
        int index;
        const char* name;
        int mediaType;
    } expected[] = {{2, "THREE", 0x10}, {0, "ONE", 0x00}, {1, "TWO", 0x20}};
    for (const auto& disk : expected) {
        ASSERT_TRUE(reader->SelectDisk(disk.index));
        EXPECT_STREQ(reader->GetDiskName(), disk.name);
        EXPECT_EQ(reader->GetMediaType(), disk.mediaType);
        std::uint8_t sector[256];
        EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 256) << disk.name;
    }
}

TEST(SelectDisk, NameIsCutAtSixteenCharactersOrTheFirstZero) {
    DiskImage full = Named("ABCDEFGHIJKLMNOPQ");  // all 17 bytes non-zero
    // The explicit length 5 keeps the zero and the CD behind it; built from the literal alone, the
    // string would end at AB and the cut would not be tested.
    DiskImage shortName = Named(std::string("AB\0CD", 5));
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("names.d88", testimage::Concat(
                                                               {full.Serialize(), shortName.Serialize()}))
                                 .c_str()));
    ASSERT_TRUE(reader->SelectDisk(0));
    // Q, the seventeenth character, is dropped even though no zero precedes it.
    EXPECT_STREQ(reader->GetDiskName(), "ABCDEFGHIJKLMNOP");
    ASSERT_TRUE(reader->SelectDisk(1));
    EXPECT_STREQ(reader->GetDiskName(), "AB");
}

TEST(SelectDisk, FailedSelectionLeavesNothingReadable) {
    DiskImage image = Named("ONLY");
    image.mediaType = 0x30;
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("one.d88", image.Serialize()).c_str()));
    std::uint8_t sector[256];
    // One below the first index, the image count itself, and the scan's upper limit of 64.
    for (int index : {-1, 1, 64}) {
        // Selecting and reading again in each round gives the failing call a live selection to
        // clear; otherwise later rounds would start with nothing selected and prove nothing.
        ASSERT_TRUE(reader->SelectDisk(0));
        ASSERT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 256);
        ASSERT_GT(reader->ReadSectorIds(0, sector, 256), 0);
        EXPECT_FALSE(reader->SelectDisk(index));
        EXPECT_EQ(reader->GetMediaType(), -1);
        // The name must be an empty string, not null: EXPECT_STREQ treats the two as different.
        EXPECT_STREQ(reader->GetDiskName(), "");
        EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0) << index;
        EXPECT_EQ(reader->ReadSectorIds(0, sector, 256), 0) << index;
    }
}

TEST(SelectDisk, FailsWhenTheHeaderCanNoLongerBeRead) {
    // Image 0 is large, so that the stream's buffer holds image 1's header
    // after the scan and the re-read of image 0 really goes to the file.
    DiskImage big = Named("BIG", 200);
    const std::string path = WriteScratchFile(
        "shrinking.d88", testimage::Concat({big.Serialize(), Named("NEXT").Serialize()}));
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(path.c_str()));
    ASSERT_EQ(reader->GetDiskCount(), 2);
    // 100 bytes is less than a header, while the count of 2 from the scan still stands. Index 0 is
    // thus in range, and the selection can fail only on reading the header again.
    std::filesystem::resize_file(path, 100);
    EXPECT_FALSE(reader->SelectDisk(0));
    EXPECT_EQ(reader->GetMediaType(), -1);
}

TEST(Open, PathThatCannotBeReadFailsAndLeavesTheReaderClosed) {
    const struct {
        const char* what;
        // On Linux fopen can succeed on a directory, with the failure showing up at the first
        // read, so this case may fail at a later step than the missing file does.
        std::string path;
    } paths[] = {{"missing file", testsupport::ScratchDir() + "/absent.d88"},
                 {"directory", testsupport::ScratchDir()}};
    for (const auto& path : paths) {
        const auto reader = NewReader();
        EXPECT_FALSE(reader->Open(path.path.c_str())) << path.what;
        EXPECT_EQ(reader->GetDiskCount(), 0) << path.what;
        EXPECT_FALSE(reader->SelectDisk(0)) << path.what;
    }
}

TEST(Open, NullStreamFailsAndLeavesTheReaderClosed) {
    const auto reader = NewReader();
    // An open file gives the null stream something to displace: the count of 0 below shows that
    // the earlier image is gone too.
    OpenFirst(*reader, Named("ONE").Serialize());
    EXPECT_FALSE(reader->OpenStream(nullptr));
    EXPECT_EQ(reader->GetDiskCount(), 0);
    EXPECT_FALSE(reader->SelectDisk(0));
}

TEST(Open, WithoutPathClosesTheFile) {
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("one.d88", Named("ONE").Serialize()).c_str()));
    ASSERT_TRUE(reader->SelectDisk(0));
    // A null path is a request to close and succeeds, unlike the null stream, which is reported as
    // a failure.
    EXPECT_TRUE(reader->Open(nullptr));
    EXPECT_EQ(reader->GetDiskCount(), 0);
    EXPECT_EQ(reader->GetMediaType(), -1);
    EXPECT_FALSE(reader->SelectDisk(0));
    std::uint8_t sector[256];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0);
}

TEST(Open, ReopeningStartsWithNoImageSelected) {
    DiskImage first = Named("FIRST");
    first.mediaType = 0x20;
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("first.d88", testimage::Concat(
                                                               {first.Serialize(), first.Serialize()}))
                                 .c_str()));
    // Index 1 does not exist in the second file, so a selection carried over would point past its
    // only image.
    ASSERT_TRUE(reader->SelectDisk(1));

    DiskImage second;
    second.name = "SECOND";
    // The fill 0x77 differs from the 0x5A of the first file, so the byte checked at the end tells
    // which file the data came from.
    testimage::AddSectors(second, 0, 0, 0, 1, 1, 1, 256, 0x77);
    const std::string secondPath =
        (std::filesystem::path(testsupport::ScratchDir()) / "second.d88").string();
    testimage::WriteFile(secondPath, second.Serialize());
    ASSERT_TRUE(reader->Open(secondPath.c_str()));
    EXPECT_EQ(reader->GetDiskCount(), 1);
    EXPECT_EQ(reader->GetMediaType(), -1);
    std::uint8_t sector[256] = {};
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0);
    ASSERT_TRUE(reader->SelectDisk(0));
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 256);
    EXPECT_EQ(sector[0], 0x77);
}

// Opening does not select image 0 by itself, even when it is the only one.
TEST(Open, ReadBeforeAnySelectionFindsNothing) {
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(WriteScratchFile("one.d88", Named("ONE").Serialize()).c_str()));
    std::uint8_t sector[256];
    EXPECT_EQ(reader->ReadSector(0, 0, 0, 1, 1, sector, 256), 0);
}

// Positions are limited to what a 32-bit long can seek to; a sparse file
// puts images on both sides of that limit without writing gigabytes.
TEST(Open, ScanStopsBeforePositionsBeyondTheLimit) {
    constexpr std::uint32_t LIMIT = 2147483647u;
    DiskImage first = Named("FIRST");
    // The claimed size puts the next header exactly at the limit, 2^31 - 1, the last position that
    // may still hold one.
    first.sizeField = LIMIT;
    DiskImage atLimit = Named("ATLIMIT");
    // With a size of 688 the image after it would start at 2147484335, past the limit, so the scan
    // ends with a count of 2.
    atLimit.sizeField = 688;
    const Bytes beyond = Named("BEYOND").Serialize();
    const std::string path = WriteScratchFile("sparse.d88", first.Serialize());
    {
        // Opening for both reading and writing keeps the existing content; output mode alone would
        // truncate the file and lose the first image. The enclosing block closes the stream before
        // the reader opens the path.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        const Bytes header = atLimit.Serialize();
        out.seekp(static_cast<std::streamoff>(LIMIT));
        // Only the header is written, without the sector that Serialize adds, so that BEYOND
        // begins right where the size field of 688 points. A complete image there means that the
        // limit, not missing data, ends the scan.
        out.write(reinterpret_cast<const char*>(header.data()), 688);
        out.write(reinterpret_cast<const char*>(beyond.data()), static_cast<std::streamsize>(beyond.size()));
        if (!out) {
            GTEST_SKIP() << "no room for a sparse file here";
        }
    }
    const auto reader = NewReader();
    ASSERT_TRUE(reader->Open(path.c_str()));
    EXPECT_EQ(reader->GetDiskCount(), 2);
    // The image at the limit must be selectable as well as counted, which takes a seek to that
    // very position.
    ASSERT_TRUE(reader->SelectDisk(1));
    EXPECT_STREQ(reader->GetDiskName(), "ATLIMIT");
    std::filesystem::remove(path);
}

}  // namespace
