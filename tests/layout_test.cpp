// The master disk's layout as a parameter: a layout with one more area, of
// either use, is a change of its table alone. The cut, the list and the put
// must agree on such a disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/run.h"
#include "d88builder.h"
#include "disk/master_layout.h"
#include "disk/master_model.h"
#include "list_records.h"
#include "testsupport.h"
#include "walk/workspace.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

using testsupport::Files;
using testsupport::Pattern;

// Beyond the builder's master disk, whose 47 tracks end just after MB.
constexpr int EXTRA_TRACK = 48;
// Starts at C 24, H 0, R 1. Its 3000 bytes are no multiple of 1,024, so the last of its three
// sectors is needed only for 952 bytes.
constexpr MasterArea EXTRA_AREA{"EXTRA", {EXTRA_TRACK / 2, EXTRA_TRACK % 2, 1, 3}, 3000, AreaUse::WholeFile};
// Shares its start with EXTRA_AREA, so the two cannot be in one layout. Its 8192 bytes take eight
// sectors: five on track 48 and three on track 49.
constexpr MasterArea MC_AREA{"MC", {EXTRA_TRACK / 2, EXTRA_TRACK % 2, 1, 3}, 8192, AreaUse::ItemSeries};
// EXTRA stands after MA here but is expected before MA001 in the cut, so the order of this table
// is not the order of the cut.
constexpr MasterArea FIFTH_WHOLE_FILE[] = {DRIVER_AREA, EFFECT_AREA, MA_AREA, EXTRA_AREA, MB_AREA};
constexpr MasterArea THIRD_SERIES[] = {DRIVER_AREA, EFFECT_AREA, MA_AREA, MB_AREA, MC_AREA};
constexpr int ITEMS = TITLE_LAYOUT.itemsPerSeries;

// `bytes` laid out as sectors R 1 to 5 of 1,024 bytes from track `first` on.
void LayOut(DiskImage& image, int first, const Bytes& bytes) {
    // For example, byte 5120 begins sector 5, which goes to track first + 1 as R 1.
    for (std::size_t at = 0; at < bytes.size(); at += 1024) {
        const int sector = static_cast<int>(at / 1024);
        const int track = first + sector / 5;
        testimage::SectorRecord record = testimage::Record(track / 2, track % 2, sector % 5 + 1, 3, 1024, 0);
        // A last piece shorter than a sector leaves the rest of the record's data as Record made
        // it.
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 1024)), record.data.begin());
        image.Track(track).push_back(record);
    }
}

// MC: a table of 30 items of 100 + j bytes, 200 bytes apart after it.
Bytes SeriesBytes(Files& expected) {
    Bytes area = Pattern(static_cast<std::size_t>(MC_AREA.length), 9);
    for (int j = 0; j < ITEMS; ++j) {
        // The table takes 30 * 4 = 120 bytes, so the first item starts right after it. The longest
        // item, 129 bytes, stays within its 200, and the last ends at 120 + 5800 + 129 = 6049,
        // inside the area.
        const int offset = 120 + 200 * j;
        const int size = 100 + j;
        // Each entry is the offset and then the size, two bytes each, low byte first.
        testimage::PutU16Le(&area[static_cast<std::size_t>(4 * j)], static_cast<unsigned>(offset));
        testimage::PutU16Le(&area[static_cast<std::size_t>(4 * j + 2)], static_cast<unsigned>(size));
        expected[MasterDisk::ItemName("MC", j)] = Bytes(area.begin() + offset, area.begin() + offset + size);
    }
    return area;
}

// The title's master disk with the new area after its last track; the files
// a cut of it gives, in cut order, go to `order` and `files`.
Bytes ImageWith(const MasterArea& added, std::vector<std::string>& order, Files& files) {
    const MasterDisk disk(21);
    DiskImage image = disk.ToImage();
    Files series;
    // Just one side is evaluated, so `series` stays empty for a whole-file area.
    const Bytes bytes = added.use == AreaUse::WholeFile ? Pattern(static_cast<std::size_t>(added.length), 5)
                                                        : SeriesBytes(series);
    LayOut(image, EXTRA_TRACK, bytes);
    for (const auto& [name, content] : disk.CutFiles()) {
        // Whole files are cut ahead of the item series, so the new one goes in just before the
        // first MA item.
        if (name == "MA001" && added.use == AreaUse::WholeFile) {
            order.emplace_back(added.name);
            files[added.name] = bytes;
        }
        order.push_back(name);
        files[name] = content;
        if (name.rfind("MB", 0) == 0 && added.use == AreaUse::ItemSeries) {
            // Names count from 1 and ItemName from 0: MB007 gives index 6, hence MC007. Each MC
            // item is expected right after the MB item of its number.
            const std::string item = MasterDisk::ItemName("MC", std::stoi(name.substr(2)) - 1);
            order.push_back(item);
            files[item] = series[item];
        }
    }
    return image.Serialize();
}

// The walk's rooms that a layout of three series needs, static as the
// tool's are.
WalkRooms<3> rooms;

struct LayoutRun {
    int status;
    std::string out;
    std::string err;
};

// The tool with `layout`, in the scratch folder.
LayoutRun RunWith(const MasterLayout& layout, std::vector<const char*> args) {
    const Workspace workspace = rooms.Over(layout);
    const fs::path previous = fs::current_path();
    fs::current_path(testsupport::ScratchDir());
    args.insert(args.begin(), "d88cut");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    LayoutRun run{RunD88Cut(static_cast<int>(args.size()), args.data(), workspace), "", ""};
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = ::testing::internal::GetCapturedStderr();
    fs::current_path(previous);
    return run;
}

struct LayoutCase {
    const char* what;
    const MasterArea* areas;
    // A reference to one of the constants above, so it stays good when GoogleTest copies the row.
    // It must be an area that `areas` holds.
    const MasterArea& added;
    const char* edited;  // an item of the new series, or the new area
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, CutListAndPutAgree) {
    const LayoutCase& c = GetParam();
    // 5 is the length of both tables above; a table of another length needs its own count.
    const MasterLayout layout{c.areas, 5, TITLE_LAYOUT.sectors, ITEMS};
    ASSERT_TRUE(LayoutFits(layout));
    std::vector<std::string> order;
    Files files;
    testsupport::WriteScratchFile("image.d88", ImageWith(c.added, order, files));

    const LayoutRun cut = RunWith(layout, {"-d", "cut", "image.d88"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.err, "");
    std::string cutLines = "A\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
    std::string listLines;
    for (const std::string& name : order) {
        cutLines += "cutting ... " + name + "\n";
        listLines += "cut " + name + " " + std::to_string(files[name].size()) + " ok\n";
    }
    EXPECT_EQ(cut.out, cutLines);
    // The whole folder is compared, so a file too many fails as well as one missing or wrong.
    EXPECT_EQ(testsupport::ReadFolder(testsupport::ScratchDir() + "/cut"), files);
    // A salvage reads the same areas in the same order, sector by sector.
    const LayoutRun salvage = RunWith(layout, {"--salvage", "-d", "salvaged", "image.d88"});
    EXPECT_EQ(salvage.status, 0) << salvage.err;
    EXPECT_EQ(salvage.err, "");
    EXPECT_EQ(salvage.out, cutLines);
    EXPECT_EQ(testsupport::ReadFolder(testsupport::ScratchDir() + "/salvaged"), files);

    const LayoutRun list = RunWith(layout, {"--list", "image.d88"});
    ASSERT_EQ(list.status, 0) << list.err;
    std::string listed;
    // Records of other kinds are dropped here, leaving the cut lines in their order.
    for (const std::string& line : listing::Lines(list.out)) {
        listed += line.rfind("cut ", 0) == 0 ? line : "";
    }
    EXPECT_EQ(listed, listLines) << list.out;

    Files edited = files;
    // The size stays the same, so the new bytes fit where the old ones were. An item of the old MA
    // series is changed too, so that one put touches two areas.
    edited[c.edited] = Pattern(files[c.edited].size(), 77);
    edited["MA003"] = Pattern(files["MA003"].size(), 78);
    fs::create_directories(fs::path(testsupport::ScratchDir()) / "edit");
    // Unchanged files are written as well, so the put has to find out for itself which two differ.
    for (const auto& [name, bytes] : edited) {
        testsupport::WriteScratchFile("edit/" + name, bytes);
    }
    const LayoutRun put = RunWith(layout, {"--put=new.d88", "-d", "edit", "image.d88"});
    ASSERT_EQ(put.status, 0) << put.err;
    // Files are named in cut order, so EXTRA comes before MA003 but MC007 after it. The last line
    // goes by the table, with MA first in both cases.
    EXPECT_EQ(put.out, "putting ... " + std::string(c.added.use == AreaUse::WholeFile ? c.edited : "MA003") + "\nputting ... " +
                           (c.added.use == AreaUse::WholeFile ? "MA003" : c.edited) + "\nwrote new.d88: " +
                           (c.added.use == AreaUse::WholeFile ? "MA area in place, EXTRA\n" : "MA area in place, MC area in place\n"));
    // Cutting the new disk must give back every file, which shows that the put left the unedited
    // ones as they were.
    ASSERT_EQ(RunWith(layout, {"-d", "again", "new.d88"}).status, 0);
    EXPECT_EQ(testsupport::ReadFolder(testsupport::ScratchDir() + "/again"), edited);
}

// MC007 has index 6: 106 bytes at offset 120 + 1200 = 1320 of its area.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"a fifth whole-file area after MA", FIFTH_WHOLE_FILE, EXTRA_AREA, "EXTRA"},
                      LayoutCase{"a third item series", THIRD_SERIES, MC_AREA, "MC007"}),
    [](const ::testing::TestParamInfo<LayoutCase>& row) { return testsupport::CaseName(row.param.what); });

// Rooms with a buffer for the title's two series alone, and a reader, for
// the layout of three series.
WalkRooms<2> titleRooms;
D88Reader reader;

struct ShortStorageCase {
    const char* what;
    std::function<void(const MasterLayout&)> use;
};

void PrintTo(const ShortStorageCase& c, std::ostream* os) { *os << c.what; }

class ShortStorageDeathTest : public ::testing::TestWithParam<ShortStorageCase> {};

// Storage short of a buffer for a series stops the process before any
// read lands past it.
TEST_P(ShortStorageDeathTest, StopsTheProcess) {
    const MasterLayout layout{THIRD_SERIES, 5, TITLE_LAYOUT.sectors, ITEMS};
    ASSERT_TRUE(LayoutFits(layout));
    EXPECT_DEATH(GetParam().use(layout), "");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ShortStorageDeathTest,
    ::testing::Values(ShortStorageCase{"the walk's rooms", [](const MasterLayout& layout) { titleRooms.Over(layout); }},
                      ShortStorageCase{"the model's shared buffers",
                                       [](const MasterLayout& layout) {
                                           MasterModel(reader, layout, AreaStorage{titleRooms.buffers.Over(titleRooms.shared), 2, false});
                                       }},
                      ShortStorageCase{"the model's buffer for each area",
                                       [](const MasterLayout& layout) {
                                           MasterModel(reader, layout, AreaStorage{titleRooms.buffers.Over(titleRooms.shared), 2, true});
                                       }}),
    [](const ::testing::TestParamInfo<ShortStorageCase>& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
