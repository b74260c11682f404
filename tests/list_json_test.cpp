// `d88cut --list --json` on images made for one part of the document each:
// -i N, names the code page cannot decode or that need escapes, the
// problems of a header, and the runs with nothing to list. That the
// document agrees with the record lines on every image of the end-to-end
// table is checked with that table, in tool_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

struct JsonCase {
    std::string what;
    Bytes file;
    std::vector<std::string> options;
    std::size_t imagesListed;
    // Parts of the document, each by its JSON pointer, and bytes it holds as
    // written.
    std::vector<std::pair<std::string, json>> parts;
    std::vector<std::string> written;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.what; }

Bytes Named(const std::string& name) {
    DiskImage image = testimage::UniformDisk(1, 1, 0, 0);
    image.name = name;
    return image.Serialize();
}

JsonCase NameCase(const std::string& what, const std::string& name, const json& expected,
                  std::vector<std::string> written = {}, std::vector<std::string> options = {}) {
    return JsonCase{what, Named(name), std::move(options), 1, {{"/images/0/name", expected}}, std::move(written)};
}

// Its size past the file's end, a dump cut short: still an image, the
// tracks it would hold inside its size.
JsonCase HeaderProblemsCase() {
    DiskImage image = testimage::UniformDisk(1, 1, 0, 0);
    const auto held = static_cast<std::uint32_t>(image.Serialize().size());
    image.sizeField = held + 100;
    image.trackOffsetOverrides[3] = held + 100;
    return JsonCase{"problems of a header",
                    image.Serialize(),
                    {},
                    1,
                    {{"/images/0/size", held + 100},
                     {"/problems", json::array()},
                     {"/images/0/problems", json::array({{{"what", "size-past-file-end"}, {"held", held}}})}},
                    {}};
}

// An image, then bytes whose header is no image's: the list ends there,
// and says so.
JsonCase NotAnImageCase() {
    const Bytes image = testimage::UniformDisk(1, 1, 0, 0).Serialize();
    return JsonCase{"a header that is no image's after the images",
                    testimage::Concat({image, Bytes(1000, 0), image}),
                    {},
                    1,
                    {{"/image_count", 1}, {"/problems", json::array({{{"what", "not-an-image"}}})}, {"/images/0/problems", json::array()}},
                    {}};
}

// Two images of the media types that no other row of the suite names.
JsonCase SingleSidedMediaCase() {
    DiskImage single = testimage::UniformDisk(1, 1, 0, 0);
    single.mediaType = 0x30;
    DiskImage doubleDensity = testimage::UniformDisk(1, 1, 0, 0);
    doubleDensity.mediaType = 0x40;
    return JsonCase{"the media 1D and 1DD named",
                    testimage::Concat({single.Serialize(), doubleDensity.Serialize()}),
                    {},
                    2,
                    {{"/images/0/media", 0x30}, {"/images/0/media_name", "1D"}, {"/images/1/media", 0x40}, {"/images/1/media_name", "1DD"}},
                    {}};
}

// A file of `master.files` as the document gives it, by its name, place
// and the problems of a cut file.
json CutFileEntry(const std::string& name, const std::string& area, int offset, std::size_t size,
                  const json& problems) {
    return {{"name", name}, {"area", area}, {"state", "cut"}, {"offset", offset}, {"size", size}, {"problems", problems}};
}

// DRIVER's last sector left out: the file is still cut, zero where the
// sector's bytes would be.
JsonCase DriverShortCase() {
    DiskImage image = MasterDisk(7).ToImage();
    image.Remove(5, 3);  // DRIVER's last sector: C 2 H 1 R 3
    return JsonCase{"a DRIVER with a missing sector is area-short",
                    image.Serialize(),
                    {},
                    1,
                    {{"/images/0/master/files/0",
                      CutFileEntry("DRIVER", "DRIVER", 0, static_cast<std::size_t>(MasterDisk::DRIVER.length), json::array({"area-short"}))}},
                    {}};
}

// MA030 ends exactly at MA's end, MB030 one byte past MB's.
JsonCase ItemsAtTheAreaEndCase() {
    MasterDisk disk(8);
    disk.SetItem(MasterDisk::MA, 29, {static_cast<std::uint16_t>(MasterDisk::MA.length - 400), 400});
    disk.SetItem(MasterDisk::MB, 29, {static_cast<std::uint16_t>(MasterDisk::MB.length - 399), 400});
    const std::size_t last = 2 + 2 * (MasterDisk::ITEMS - 1);
    return JsonCase{"an item ending at its area's end is inside it, one a byte longer past it",
                    disk.ToImage().Serialize(),
                    {},
                    1,
                    {{"/images/0/master/files/" + std::to_string(last), CutFileEntry("MA030", "MA", MasterDisk::MA.length - 400, 400, json::array())},
                     {"/images/0/master/files/" + std::to_string(last + 1), CutFileEntry("MB030", "MB", MasterDisk::MB.length - 399, 400, json::array({"past-area"}))}},
                    {}};
}

// The names of the items of `area` whose bytes reach into its 1024-byte
// sector `k`, in item order.
json Holding(const MasterDisk& disk, const MasterDisk::Area& area, int k) {
    json names = json::array();
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        const MasterDisk::Item item = disk.GetItem(area, j);
        if (item.offset < (k + 1) * 1024 && item.offset + item.size > k * 1024) {
            names.push_back(MasterDisk::ItemName(area.name, j));
        }
    }
    return names;
}

// Every sector of each area in the order of its run, the missing ones with
// nothing held: EFFECT's two, MA's sixty with the fifth gone.
JsonCase SectorsCase() {
    const MasterDisk disk(5);
    DiskImage image = disk.ToImage();
    image.Remove(24, 5);
    // Each sector there once, with status 0; the one gone with none.
    const auto sector = [](int c, int h, int r, int held, int needed, const json& files) {
        const bool there = held > 0;
        return json{{"c", c}, {"h", h}, {"r", r}, {"held", held}, {"needed", needed}, {"status", there ? json(0) : json()}, {"copies", there ? 1 : 0}, {"copy", there ? json(1) : json()}, {"files", files}};
    };
    const std::string ma = "/images/0/master/areas/2";
    const json effect = json::array({"EFFECT"});
    return JsonCase{"every sector of each area, whole or missing",
                    image.Serialize(),
                    {},
                    1,
                    {{"/images/0/master/areas/1/sectors",
                      json::array({sector(6, 1, 3, 1024, 1024, effect), sector(6, 1, 4, 256, 256, effect)})},
                     {ma + "/sectors/0/c", 12},
                     {ma + "/sectors/4", sector(12, 0, 5, 0, 1024, Holding(disk, MasterDisk::MA, 4))},
                     {ma + "/sectors/59", sector(17, 1, 5, 768, 768, Holding(disk, MasterDisk::MA, 59))},
                     {ma + "/sectors/60", json()},
                     {ma + "/missing", json::array({sector(12, 0, 5, 0, 1024, Holding(disk, MasterDisk::MA, 4))})},
                     {"/images/0/master/areas/3/sectors/54", sector(23, 0, 5, 512, 512, Holding(disk, MasterDisk::MB, 54))}},
                    {}};
}

// Which files hold bytes of each sector, and each file's area: MA's first
// sector holds its table alone, its second MA001 and the start of MA002,
// its third the rest of MA002; an empty MA003 inside the second holds none
// of it, and the other items share the fourth.
JsonCase SectorFilesCase() {
    MasterDisk disk(5);
    disk.SetItem(MasterDisk::MA, 0, {1024 + 100, 200});
    disk.SetItem(MasterDisk::MA, 1, {1024 + 300, 1000});
    disk.SetItem(MasterDisk::MA, 2, {1024 + 50, 0});
    json rest = json::array();
    for (int j = 3; j < MasterDisk::ITEMS; ++j) {
        disk.SetItem(MasterDisk::MA, j, {static_cast<std::uint16_t>(3072 + 10 * j), 10});
        rest.push_back(MasterDisk::ItemName("MA", j));
    }
    const std::string ma = "/images/0/master/areas/2";
    return JsonCase{"each sector names the files that hold its bytes",
                    disk.ToImage().Serialize(),
                    {},
                    1,
                    {{ma + "/sectors/0/files", json::array()},
                     {ma + "/sectors/1/files", json::array({"MA001", "MA002"})},
                     {ma + "/sectors/2/files", json::array({"MA002"})},
                     {ma + "/sectors/3/files", rest},
                     {ma + "/sectors/4/files", json::array()},
                     {ma + "/missing", json::array()},
                     {"/images/0/master/areas/0/sectors/16/files", json::array({"DRIVER"})},
                     {"/images/0/master/files/0/area", "DRIVER"},
                     {"/images/0/master/files/1/area", "EFFECT"},
                     {"/images/0/master/files/2/area", "MA"},
                     {"/images/0/master/files/3/area", "MB"}},
                    {R"({"name":"MA001","area":"MA","state":"cut")"}};
}

// Each file's offset in its area, from the items' table. (That a file not
// cut has none is checked with the end-to-end table of damaged disks.)
JsonCase OffsetsCase() {
    const MasterDisk disk(5);
    return JsonCase{"each file's offset in its area",
                    disk.ToImage().Serialize(),
                    {},
                    1,
                    {{"/images/0/master/files/0/offset", 0},
                     {"/images/0/master/files/1/offset", 0},
                     {"/images/0/master/files/2/offset", disk.GetItem(MasterDisk::MA, 0).offset},
                     {"/images/0/master/files/3/offset", disk.GetItem(MasterDisk::MB, 0).offset}},
                    {}};
}

std::vector<JsonCase> Cases() {
    const Bytes three = testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(),
                                           MasterDisk(5).ToImage().Serialize(),
                                           testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize()});
    return {
        JsonCase{"one image of three with -i",
                 three,
                 {"-i", "2"},
                 1,
                 {{"/image_count", 3}, {"/only", 2}, {"/images/0/number", 2}, {"/images/0/kind", "master"}},
                 {}},
        JsonCase{"every image of three without -i",
                 three,
                 {},
                 3,
                 {{"/image_count", 3}, {"/only", nullptr}, {"/images/0/kind", "data"}, {"/images/2/kind", "user"}},
                 {}},
        NameCase("a name with bytes that make no character has no text", "AB\x85\x40",
                 {{"hex", "41428540"}, {"shown", "AB\\x85@"}}),
        NameCase("a character cut off at byte 16 has no text", "ABCDEFGHIJKLMNO\x83\x66",
                 {{"hex", "4142434445464748494a4b4c4d4e4f83"}, {"shown", "ABCDEFGHIJKLMNO\\x83"}}),
        NameCase("a kanji name cut inside its last character shown as the record line shows it",
                 "A\x89\xb9\x8a\x79\x83\x66\x81\x5b\x83\x5e\x95\xdb\x91\xb6\x97",
                 {{"hex", "4189b98a798366815b835e95db91b697"},
                  {"shown", u8"A\u97f3\u697d\u30c7\u30fc\u30bf\u4fdd\u5b58\\x97"}}),
        NameCase("quotes, backslashes and control bytes escaped", "A\"B\\C\x01\x1f\x7f",
                 {{"hex", "4122425c43011f7f"}, {"text", "A\"B\\C\x01\x1f\x7f"}, {"shown", "A\"B\\x5cC\\x01\\x1f\\x7f"}},
                 {R"("text":"A\"B\\C\u0001\u001f\u007f")"}),
        NameCase("Shift_JIS as UTF-8 whatever the encoding asked", "\x83\x66\x83\x42\x83\x5c\xb1",
                 {{"hex", "83668342835cb1"}, {"text", u8"\u30c7\u30a3\u30bd\uff71"}, {"shown", u8"\u30c7\u30a3\u30bd\uff71"}},
                 {u8"\"text\":\"\u30c7\u30a3\u30bd\uff71\""}, {"--encoding=sjis"}),
        NameCase("sixteen half-width katakana keep their text, three bytes each",
                 "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0",
                 {{"hex", "b1b2b3b4b5b6b7b8b9babbbcbdbebfc0"},
                  {"text", u8"\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a\uff7b\uff7c\uff7d\uff7e\uff7f\uff80"},
                  {"shown", u8"\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78\uff79\uff7a\uff7b\uff7c\uff7d\uff7e\uff7f\uff80"}}),
        NameCase("Greek and Cyrillic letters, two bytes each in UTF-8", "\x83\x9f\x84\x40",
                 {{"hex", "839f8440"}, {"text", u8"\u0391\u0410"}, {"shown", u8"\u0391\u0410"}}),
        NameCase("an empty name shown as a dash", "", {{"hex", ""}, {"text", ""}, {"shown", "-"}}),
        NameCase("a name that is a dash shown escaped", "-", {{"hex", "2d"}, {"text", "-"}, {"shown", "\\x2d"}}),
        SectorsCase(),
        SectorFilesCase(),
        OffsetsCase(),
        HeaderProblemsCase(),
        NotAnImageCase(),
        DriverShortCase(),
        SingleSidedMediaCase(),
        ItemsAtTheAreaEndCase(),
    };
}

class ListJsonTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(ListJsonTest, WritesThePartsOfTheDocument) {
    const JsonCase& c = GetParam();
    const std::string image = testsupport::WriteScratchFile("image.d88", c.file);
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    std::vector<std::string> args = {"--list", "--json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(image);
    const testsupport::RunResult result = testsupport::RunTool(args, work.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_empty(work));
    const json document = json::parse(result.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << result.out;
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["images"].size(), c.imagesListed);
    for (const auto& [pointer, value] : c.parts) {
        EXPECT_EQ(document.value(json::json_pointer(pointer), json()), value) << pointer;
    }
    for (const std::string& bytes : c.written) {
        EXPECT_NE(result.out.find(bytes), std::string::npos) << bytes << "\nin " << result.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Json, ListJsonTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<JsonCase>& row) {
                             return testsupport::CaseName(row.param.what);
                         });

// Where --list writes no record, --list --json writes no document: the
// same line on the standard error stream, and the same status.
TEST(ListJson, NothingToListWritesNoDocument) {
    const std::string image = testsupport::WriteScratchFile("image.d88", MasterDisk(6).ToImage().Serialize());
    const std::string missing = (fs::path(testsupport::ScratchDir()) / "none.d88").string();
    const std::vector<std::vector<std::string>> runs = {{"-i", "2", image}, {missing}};
    for (const std::vector<std::string>& run : runs) {
        SCOPED_TRACE(run.back());
        std::vector<std::string> list = {"--list"};
        list.insert(list.end(), run.begin(), run.end());
        std::vector<std::string> json = list;
        json.insert(json.begin() + 1, "--json");
        const testsupport::RunResult records = testsupport::RunTool(list, testsupport::ScratchDir());
        const testsupport::RunResult document = testsupport::RunTool(json, testsupport::ScratchDir());
        EXPECT_EQ(document.out, "");
        EXPECT_EQ(document.err, records.err);
        EXPECT_NE(document.err, "");
        EXPECT_EQ(document.status, 1);
    }
}

}  // namespace
