// The model's one walk over a master disk's files, as a sink sees it: the
// areas as they are read, the files in cut order with their bytes, and the
// one place where a plain cut stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "d88builder.h"
#include "d88reader.h"
#include "disk/master_layout.h"
#include "disk/master_model.h"
#include "testsupport.h"

using testimage::Bytes;
using testimage::MasterDisk;

namespace {

// The reader and the area buffers, static as the tool's are: buffers 0 and
// 1 shared as a cut shares them, or one for each area.
struct Storage {
    D88Reader reader;
    std::uint8_t buffers[TITLE_LAYOUT.areaCount][AREA_BUFFER_SIZE];
    AreaHoles holes[TITLE_LAYOUT.areaCount];
};
Storage storage;

AreaStorage SharedBuffers() {
    static std::uint8_t* const shared[] = {storage.buffers[0], storage.buffers[1]};
    return AreaStorage{shared, 2, false, storage.holes};
}

AreaStorage OneBufferPerArea() {
    static std::uint8_t* const each[] = {storage.buffers[0], storage.buffers[1], storage.buffers[2], storage.buffers[3]};
    return AreaStorage{each, TITLE_LAYOUT.areaCount, true, storage.holes};
}

// The first `sectors` sectors of an area, or all of them.
struct Removal {
    const MasterDisk::Area* area;
    int sectors;
};
constexpr int ALL = 1 << 20;

// The disk, with the sectors of `removed` taken out, as the reader's first
// image.
void OpenDisk(const MasterDisk& disk, const std::vector<Removal>& removed = {}) {
    testimage::DiskImage image = disk.ToImage();
    for (const Removal& removal : removed) {
        const int count = (removal.area->length + MasterDisk::SECTOR_SIZE - 1) / MasterDisk::SECTOR_SIZE;
        for (int k = 0; k < std::min(removal.sectors, count); ++k) {
            image.Remove(removal.area->Sector(k).first, removal.area->Sector(k).second);
        }
    }
    ASSERT_TRUE(storage.reader.Open(testsupport::WriteScratchFile("image.d88", image.Serialize()).c_str()));
    ASSERT_TRUE(storage.reader.SelectDisk(0));
}

const char* StateWord(FileState state) {
    switch (state) {
    case FileState::Cut: return "cut";
    case FileState::NotCut: return "not-cut";
    case FileState::NotReached: return "not-reached";
    case FileState::NoTableEntry: return "no-table-entry";
    }
    return "?";
}

// Everything the walk tells it, as lines ("area MA 61184", "stopped",
// "MA001 cut"), and the bytes of each file given them. It goes on past a
// stop where `goesOn`, and ends the walk at the file `endsAt`.
class Recorder final : public FileSink {
public:
    explicit Recorder(bool goesOn = false, std::string endsAt = "") : goesOn_(goesOn), endsAt_(std::move(endsAt)) {}

    bool Area(int index, const AreaState& area) override {
        EXPECT_EQ(area.area, &TITLE_LAYOUT.areas[index]);
        told.push_back("area " + std::string(area.area->name) + " " + std::to_string(area.delivered));
        return true;
    }
    bool Stopped() override {
        told.emplace_back("stopped");
        return goesOn_;
    }
    bool File(const CutFile& file, const std::uint8_t* bytes) override {
        told.push_back(std::string(file.name.text) + " " + StateWord(file.state));
        EXPECT_EQ(bytes != nullptr, file.state == FileState::Cut) << file.name.text;
        if (bytes != nullptr) {
            given[file.name.text] = Bytes(bytes, bytes + file.size);
        }
        return file.name.text != endsAt_;
    }

    std::vector<std::string> told;
    std::map<std::string, Bytes> given;

private:
    bool goesOn_;
    std::string endsAt_;
};

std::map<std::string, Bytes> FilesOf(const MasterDisk& disk) {
    std::map<std::string, Bytes> files;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        files[name] = bytes;
    }
    return files;
}

// `first`, then every item in cut order, MA's in state `ma` and MB's in `mb`.
std::vector<std::string> WithItems(std::vector<std::string> first, const std::string& ma, const std::string& mb) {
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        first.push_back(MasterDisk::ItemName("MA", j) + " " + ma);
        first.push_back(MasterDisk::ItemName("MB", j) + " " + mb);
    }
    return first;
}

const std::vector<std::string> WHOLE_FILES = {"area DRIVER 17408", "DRIVER cut", "area EFFECT 1280", "EFFECT cut"};

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

struct WalkCase {
    const char* what;
    std::vector<Removal> removed;
    bool salvage;
    bool goesOn;
    const char* endsAt;
    std::vector<std::string> told;
    WalkEnd end;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class FileWalkTest : public ::testing::TestWithParam<WalkCase> {};

// What the sink is told, and how the walk ends; every file given bytes
// holds the disk's own.
TEST_P(FileWalkTest, TellsTheAreasAndFilesInCutOrder) {
    const WalkCase& c = GetParam();
    const MasterDisk disk(5);
    OpenDisk(disk, c.removed);
    MasterModel model(storage.reader, TITLE_LAYOUT, SharedBuffers(), c.salvage);
    Recorder sink(c.goesOn, c.endsAt);
    EXPECT_EQ(model.ForEach(sink), c.end);
    EXPECT_EQ(sink.told, c.told);
    const std::map<std::string, Bytes> files = FilesOf(disk);
    for (const auto& [name, bytes] : sink.given) {
        EXPECT_TRUE(testsupport::SameBytes(files.at(name), bytes)) << name;
    }
}

const MasterDisk::Area* const DRIVER = &MasterDisk::DRIVER;
const MasterDisk::Area* const MA = &MasterDisk::MA;
const MasterDisk::Area* const MB = &MasterDisk::MB;

INSTANTIATE_TEST_SUITE_P(
    Disks, FileWalkTest,
    ::testing::Values(
        WalkCase{"a whole disk", {}, false, false, "", WithItems(Then(WHOLE_FILES, {"area MA 61184", "area MB 55808"}), "cut", "cut"), WalkEnd::EveryFile},
        WalkCase{"a cut stops at MA, which delivers nothing", {{MA, 1}}, false, false, "", Then(WHOLE_FILES, {"area MA 0", "stopped"}), WalkEnd::ItemsNotReached},
        WalkCase{"a cut stops at MB, after MA",
                 {{MB, 1}},
                 false,
                 false,
                 "",
                 Then(WHOLE_FILES, {"area MA 61184", "area MB 0", "stopped"}),
                 WalkEnd::ItemsNotReached},
        WalkCase{"a sink that goes on past MA is told MB and no item reached",
                 {{MA, 1}},
                 false,
                 true,
                 "",
                 WithItems(Then(WHOLE_FILES, {"area MA 0", "stopped", "area MB 55808"}), "not-reached", "not-reached"),
                 WalkEnd::ItemsNotReached},
        WalkCase{"where both series deliver nothing, the stop is told once",
                 {{MA, 1}, {MB, 1}},
                 false,
                 true,
                 "",
                 WithItems(Then(WHOLE_FILES, {"area MA 0", "stopped", "area MB 0"}), "not-reached", "not-reached"),
                 WalkEnd::ItemsNotReached},
        WalkCase{"DRIVER delivering nothing gives no file, and the walk goes on",
                 {{DRIVER, 1}},
                 false,
                 false,
                 "",
                 WithItems({"area DRIVER 0", "DRIVER not-cut", "area EFFECT 1280", "EFFECT cut", "area MA 61184", "area MB 55808"}, "cut", "cut"),
                 WalkEnd::EveryFile},
        WalkCase{"a salvage goes past a series' area that delivers nothing",
                 {{MA, 1}, {MB, ALL}},
                 true,
                 false,
                 "",
                 WithItems(Then(WHOLE_FILES, {"area MA 60160", "area MB 0"}), "no-table-entry", "no-table-entry"),
                 WalkEnd::EveryFile},
        WalkCase{"a sink ends the walk at a file",
                 {},
                 false,
                 false,
                 "MB002",
                 Then(WHOLE_FILES, {"area MA 61184", "area MB 55808", "MA001 cut", "MB001 cut", "MA002 cut", "MB002 cut"}),
                 WalkEnd::EndedBySink}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Two models over one reader, as where one is made after another: each
// reads its runs with its own layout's sector range.
TEST(FileWalk, EachModelReadsWithItsOwnSectorRange) {
    const MasterDisk disk(6);
    OpenDisk(disk);
    MasterModel model(storage.reader, TITLE_LAYOUT, OneBufferPerArea());
    const MasterLayout eightSectors{TITLE_AREAS, TITLE_LAYOUT.areaCount, {1, 8}, TITLE_LAYOUT.itemsPerSeries};
    const MasterModel other(storage.reader, eightSectors, OneBufferPerArea());
    const AreaState& ma = model.Read(2);
    ASSERT_EQ(ma.delivered, MasterDisk::MA.length);
    EXPECT_TRUE(testsupport::SameBytes(disk.AreaBytes(MasterDisk::MA), Bytes(ma.bytes, ma.bytes + ma.delivered)));
}

// A shared buffer holds one area at a time: a second walk reads each area
// again, and gives the same files.
TEST(FileWalk, ASecondWalkReadsAgainWhatASharedBufferNoLongerHolds) {
    const MasterDisk disk(7);
    OpenDisk(disk);
    MasterModel model(storage.reader, TITLE_LAYOUT, SharedBuffers());
    Recorder first;
    ASSERT_EQ(model.ForEach(first), WalkEnd::EveryFile);
    Recorder second;
    ASSERT_EQ(model.ForEach(second), WalkEnd::EveryFile);
    EXPECT_EQ(second.told, first.told);
    EXPECT_EQ(second.given, FilesOf(disk));
}

// The put reads every area into a buffer of its own before it walks the
// files, and changes them: the walk takes the areas as they are held.
TEST(FileWalk, AreasReadBeforeTheWalkAreNotReadAgain) {
    const MasterDisk disk(8);
    OpenDisk(disk);
    MasterModel model(storage.reader, TITLE_LAYOUT, OneBufferPerArea());
    for (int k = 0; k < TITLE_LAYOUT.areaCount; ++k) {
        model.Read(k);
    }
    const MasterDisk::Item item = disk.GetItem(MasterDisk::MA, 0);
    model.Area(2).bytes[item.offset] ^= 0xFF;
    Recorder sink;
    ASSERT_EQ(model.ForEach(sink), WalkEnd::EveryFile);
    std::map<std::string, Bytes> expected = FilesOf(disk);
    expected["MA001"][0] ^= 0xFF;
    EXPECT_EQ(sink.given, expected);
}

}  // namespace
