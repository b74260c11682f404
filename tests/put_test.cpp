// The put (--put): edited files put back into a new copy of the image, run
// as a process. Every success is cut again and compared file by file, and
// the new image compared byte by byte with the old one: it may differ only
// in the data of the changed areas' sectors, found from the image builder's
// own layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "expected_lines.h"
#include "shown_on_file.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;
using testsupport::RunResult;
using testsupport::RunTool;

namespace {

using testsupport::Files;
using testsupport::Pattern;

// The folder of a put: the files a cut of `disk` gives, as the model says.
Files CutFilesOf(const MasterDisk& disk) {
    Files files;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        files[name] = bytes;
    }
    return files;
}

void WriteFolder(const fs::path& folder, const Files& files) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        testimage::WriteFile((folder / name).string(), bytes);
    }
}

// The file positions of the data of `area`'s sectors in an image of
// MasterDisk::ToImage() at `imageStart`, each with the bytes a cut reads.
std::vector<std::pair<std::size_t, std::size_t>> DataOf(const DiskImage& image, std::size_t imageStart,
                                                        const MasterDisk::Area& area) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (int done = 0; done < area.length; done += MasterDisk::SECTOR_SIZE) {
        const auto [track, r] = area.Sector(done / MasterDisk::SECTOR_SIZE);
        const std::size_t at = imageStart + image.TrackStart(track) + static_cast<std::size_t>(r - 1) * (16 + 1024) + 16;
        spans.emplace_back(at, static_cast<std::size_t>(std::min(MasterDisk::SECTOR_SIZE, area.length - done)));
    }
    return spans;
}

// Every byte where `after` differs from `before` lies in the data of a
// sector of one of `areas`.
::testing::AssertionResult DiffersOnlyIn(const Bytes& before, const Bytes& after, const DiskImage& image,
                                         std::size_t imageStart, const std::set<std::string>& areas) {
    if (before.size() != after.size()) {
        return ::testing::AssertionFailure() << "sizes " << before.size() << " and " << after.size();
    }
    std::vector<bool> allowed(before.size(), false);
    for (const MasterDisk::Area* area : {&MasterDisk::DRIVER, &MasterDisk::EFFECT, &MasterDisk::MA, &MasterDisk::MB}) {
        if (areas.count(area->name) == 0) {
            continue;
        }
        for (const auto& [at, length] : DataOf(image, imageStart, *area)) {
            std::fill(allowed.begin() + static_cast<std::ptrdiff_t>(at), allowed.begin() + static_cast<std::ptrdiff_t>(at + length), true);
        }
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !allowed[i]) {
            return ::testing::AssertionFailure() << "byte " << i << " changed outside the changed areas' sector data";
        }
    }
    return ::testing::AssertionSuccess();
}

struct PutCase {
    const char* what;
    // Edits the folder's files, cut from the disk.
    std::function<void(Files&)> edit;
    std::string out;                // the expected standard output; "" for a failure
    std::set<std::string> changed;  // the areas whose sectors may differ
    std::vector<std::string> options;
    // Changes the sample disk before its image is made and its files cut;
    // none leaves the sample as it is.
    std::function<void(MasterDisk&)> disk = nullptr;
};

void PrintTo(const PutCase& c, std::ostream* os) { *os << c.what; }

class PutTest : public ::testing::TestWithParam<PutCase> {};

long long ItemBytes(const Files& files, const char* series) {
    long long total = 0;
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        total += static_cast<long long>(files.at(MasterDisk::ItemName(series, j)).size());
    }
    return total;
}

// Puts the edited folder back, then cuts the new image: it must give the
// folder's files, and differ from the image only where it may.
TEST_P(PutTest, PutsBackWhatCutsAgain) {
    const PutCase& c = GetParam();
    MasterDisk disk(101);
    if (c.disk) {
        c.disk(disk);
    }
    const DiskImage image = disk.ToImage();
    const Bytes before = image.Serialize();
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", before);
    Files files = CutFilesOf(disk);
    c.edit(files);
    const fs::path scratch = testsupport::ScratchDir();
    const fs::path work = scratch / "work";
    fs::create_directories(work);
    WriteFolder(work / "files", files);
    std::vector<std::string> args = c.options;
    for (const std::string& option : {std::string("--put=new.d88"), std::string("-d"), std::string("files"), imagePath}) {
        args.push_back(option);
    }
    const RunResult put = RunTool(args, work.string());
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(put.status, 0);
    EXPECT_EQ(put.out, c.out);
    const bool dryRun = std::find(c.options.begin(), c.options.end(), "--dry-run") != c.options.end();
    if (dryRun) {
        EXPECT_FALSE(fs::exists(work / "new.d88"));
        return;
    }
    const Bytes after = testimage::ReadFile((work / "new.d88").string());
    EXPECT_TRUE(DiffersOnlyIn(before, after, image, 0, c.changed));
    const fs::path again = scratch / "again";
    fs::create_directories(again);
    ASSERT_EQ(RunTool({(work / "new.d88").string()}, again.string()).status, 0);
    Files expected = CutFilesOf(disk);
    for (const auto& [name, bytes] : files) {
        expected[name] = bytes;
    }
    const Files cut = testsupport::ReadFolder(again.string());
    ASSERT_EQ(cut.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        EXPECT_TRUE(testsupport::SameBytes(bytes, cut.at(name))) << name;
    }
    EXPECT_EQ(testsupport::ListDir(work.string()), (std::vector<std::string>{"files", "new.d88"})) << "no file left beside";
}

const MasterDisk& Sample() {
    static const MasterDisk disk(101);
    return disk;
}

std::string Rebuilt(const char* series, long long used, int room) {
    return std::string(series) + " area rebuilt, " + std::to_string(used) + " of " + std::to_string(room) + " bytes used";
}

// An item that covers the table holds the entries of the others: when one
// of them is resized, writing it in place would change that item too.
void TableInsideMa025(MasterDisk& disk) { disk.SetItem(MasterDisk::MA, 24, {1, 566}); }
// An item that reaches past its area's 61,184 bytes, though not past its
// buffer: no sector would carry its last bytes in place.
void Ma030PastItsArea(MasterDisk& disk) { disk.SetItem(MasterDisk::MA, 29, {61000, 400}); }

// The bytes of a series' items in a cut of the sample changed by `change`.
long long ItemBytesOf(const std::function<void(MasterDisk&)>& change, const char* series) {
    MasterDisk disk(101);
    change(disk);
    return ItemBytes(CutFilesOf(disk), series);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PutTest,
    ::testing::Values(
        PutCase{"an unchanged folder gives a byte-identical copy", [](Files&) {}, "wrote new.d88: nothing changed\n", {}, {}},
        PutCase{"every item file removed leaves the areas alone",
                [](Files& f) {
                    for (auto it = f.begin(); it != f.end();) {
                        it = it->first.rfind("M", 0) == 0 ? f.erase(it) : std::next(it);
                    }
                },
                "wrote new.d88: nothing changed\n",
                {},
                {}},
        PutCase{"an item changed at its size goes in place",
                [](Files& f) { f["MA007"] = Pattern(f["MA007"].size(), 3); },
                "putting ... MA007\nwrote new.d88: MA area in place\n",
                {"MA"},
                {}},
        PutCase{"a shrunk item goes in place",
                [](Files& f) { f["MB005"].resize(f["MB005"].size() / 2); },
                "putting ... MB005\nwrote new.d88: MB area in place\n",
                {"MB"},
                {}},
        PutCase{"an emptied item goes in place",
                [](Files& f) { f["MA010"].clear(); },
                "putting ... MA010\nwrote new.d88: MA area in place\n",
                {"MA"},
                {}},
        PutCase{"a grown item rebuilds its area",
                [](Files& f) { f["MA002"] = Pattern(f["MA002"].size() + 100, 9); },
                "putting ... MA002\nwrote new.d88: " + Rebuilt("MA", ItemBytes(CutFilesOf(Sample()), "MA") + 100, 61064) + "\n",
                {"MA"},
                {}},
        PutCase{"two items swapped rebuild their area",
                [](Files& f) { std::swap(f["MB001"], f["MB002"]); },
                "putting ... MB001\nputting ... MB002\nwrote new.d88: " + Rebuilt("MB", ItemBytes(CutFilesOf(Sample()), "MB"), 55688) + "\n",
                {"MB"},
                {}},
        PutCase{"DRIVER changed",
                [](Files& f) { f["DRIVER"][100] ^= 0xFF; },
                "putting ... DRIVER\nwrote new.d88: DRIVER\n",
                {"DRIVER"},
                {}},
        PutCase{"EFFECT and two series at once",
                [](Files& f) {
                    f["EFFECT"] = Pattern(1280, 1);
                    f["MA001"] = Pattern(10, 2);
                    f["MB030"] = Pattern(f["MB030"].size() + 1, 4);
                },
                "putting ... EFFECT\nputting ... MA001\nputting ... MB030\nwrote new.d88: EFFECT, MA area in place, " +
                    Rebuilt("MB", ItemBytes(CutFilesOf(Sample()), "MB") + 1, 55688) + "\n",
                {"EFFECT", "MA", "MB"},
                {}},
        PutCase{"a dry run says it all and writes nothing",
                [](Files& f) { f["MA007"] = Pattern(f["MA007"].size(), 3); },
                "putting ... MA007\nwould write new.d88: MA area in place\n",
                {"MA"},
                {"--dry-run"}},
        PutCase{"-i naming the master disk",
                [](Files& f) { f["MA007"] = Pattern(f["MA007"].size(), 3); },
                "putting ... MA007\nwrote new.d88: MA area in place\n",
                {"MA"},
                {"-i", "1"}},
        PutCase{"an item over the table makes a resized item rebuild its area",
                [](Files& f) { f["MA006"].resize(f["MA006"].size() - 60); },
                "putting ... MA006\nwrote new.d88: " + Rebuilt("MA", ItemBytesOf(TableInsideMa025, "MA") - 60, 61064) + "\n",
                {"MA"},
                {},
                TableInsideMa025},
        PutCase{"an item past its area changed at its size rebuilds its area",
                [](Files& f) { f["MA030"] = Pattern(400, 7); },
                "putting ... MA030\nwrote new.d88: " + Rebuilt("MA", ItemBytesOf(Ma030PastItsArea, "MA"), 61064) + "\n",
                {"MA"},
                {},
                Ma030PastItsArea}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// ---------------------------------------------------------------------------
// Refusals: status 1, every fault said, and nothing written.

struct RefusalCase {
    const char* what;
    std::function<Bytes()> image;                       // the image file
    std::function<void(Files&, const fs::path&)> edit;  // the folder, and the work folder
    std::vector<std::string> args;                      // "IMAGE" for the image's path
    std::string err;                                    // "IMAGE" for the image's path
    // Why the row cannot run here, or "".
    std::function<std::string()> cannot = [] { return std::string(); };
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class PutRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The line of a series whose items no longer fit after the edits
// `sizes` (by name, in cut order), each of which that grew named with its
// old size.
std::string OverflowLine(const std::string& series, int room, const std::map<std::string, std::size_t>& sizes) {
    const Files cut = CutFilesOf(Sample());
    long long needed = ItemBytes(cut, series.c_str());
    std::string grown;
    for (const auto& [name, size] : sizes) {
        const std::size_t was = cut.at(name).size();
        needed += static_cast<long long>(size) - static_cast<long long>(was);
        if (size > was) {
            grown += (grown.empty() ? "" : "; ") + name + " is " + std::to_string(size) + " bytes, was " + std::to_string(was);
        }
    }
    return "d88cut: " + series + " items need " + std::to_string(needed) + " bytes; the area holds " + std::to_string(room) +
           " after its table (" + std::to_string(needed - room) + " over: " + grown + ")\n";
}

std::string Replaced(std::string text, const std::string& path) {
    for (std::size_t at = text.find("IMAGE"); at != std::string::npos; at = text.find("IMAGE", at + path.size())) {
        text.replace(at, 5, path);
    }
    return text;
}

TEST_P(PutRefusalTest, SaysWhyAndWritesNothing) {
    const RefusalCase& c = GetParam();
    const std::string cannot = c.cannot();
    if (!cannot.empty()) {
        GTEST_SKIP() << cannot;
    }
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", c.image());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::create_directories(work);
    Files files = CutFilesOf(Sample());
    WriteFolder(work / "files", {});
    c.edit(files, work);
    for (const auto& [name, bytes] : files) {
        testimage::WriteFile((work / "files" / name).string(), bytes);
    }
    const Bytes old = Pattern(5000, 77);
    testimage::WriteFile((work / "existing.d88").string(), old);
    const std::vector<std::string> listedBefore = testsupport::ListDir(work.string());
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) {
        arg = Replaced(arg, imagePath);
    }
    testsupport::RunSetup setup;
    setup.guardSeconds = 10;  // a FIFO or a device that never ends would hold an old build for ever
    const RunResult put = testsupport::RunToolWith(args, work.string(), setup);
    ASSERT_NE(put.status, -1) << "the put did not end";
    EXPECT_EQ(put.out, "");
    EXPECT_EQ(put.err, Replaced(c.err, ShownOnFile(imagePath)));
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), listedBefore) << "no new file, no temporary file";
    EXPECT_EQ(testimage::ReadFile((work / "existing.d88").string()), old) << "an existing file stays as it was";
}

Bytes SampleImage() { return Sample().ToImage().Serialize(); }

void NoEdit(Files&, const fs::path&) {}

std::vector<std::string> PutInto(const std::string& target) { return {"--put=" + target, "-d", "files", "IMAGE"}; }

std::string FolderInTheWay() { return "not a regular file"; }

std::string OnPosixOnly() {
    return testsupport::ToolIsWindowsBuild() ? "a FIFO or device under Wine is no file of Windows" : "";
}

std::string AsOtherUserOnly() {
    const std::string why = testsupport::WhyNoOtherUser();
    return !why.empty() ? why : OnPosixOnly();
}

// MA007 of the folder, which differs from the image's, as what `make`
// leaves at its name.
void Ma007As(Files& f, const fs::path& work, const std::function<void(const fs::path&)>& make) {
    f.erase("MA007");
    make(work / "files" / "MA007");
}

void FifoAtMa007(Files& f, const fs::path& work) {
    Ma007As(f, work, [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); });
}

void LinkToZerosAtMa007(Files& f, const fs::path& work) {
    Ma007As(f, work, [](const fs::path& at) { fs::create_symlink("/dev/zero", at); });
}

// The folder of files shared as /tmp is, where another user links MA007
// to a file that only the user running the put may read.
void ForeignLinkAtMa007(Files& f, const fs::path& work) {
    testimage::WriteFile((work / "secret").string(), Pattern(1000, 8));
    fs::permissions(work / "secret", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(work / "files", fs::perms::all | fs::perms::sticky_bit);
    Ma007As(f, work, [&work](const fs::path&) {
        EXPECT_EQ(testsupport::RunAsOtherUser({"ln", "-s", "../secret", "MA007"}, (work / "files").string()), 0);
    });
}

// Copies of the records of track `moved` from its record `from` on,
// planted inside the data of record R `hostR` of track `hostTrack` from
// its byte `at` on, where the entry of track `moved` now points.
Bytes Planted(int hostTrack, int hostR, std::size_t at, int moved, std::size_t from = 0) {
    DiskImage image = Sample().ToImage();
    DiskImage copies;
    copies.tracks[0].assign(image.Track(moved).begin() + static_cast<std::ptrdiff_t>(from), image.Track(moved).end());
    Bytes records = copies.Serialize();
    records.erase(records.begin(), records.begin() + DiskImage::HEADER_SIZE);
    std::size_t hostData = 16;
    for (const auto& record : image.Track(hostTrack)) {
        if (record.r == hostR) {
            break;
        }
        hostData += 16 + record.data.size();
    }
    Bytes& host = image.Find(hostTrack, hostR)->data;
    host.resize(at);
    host.insert(host.end(), records.begin(), records.end());
    image.trackOffsetOverrides[moved] = image.TrackStart(hostTrack) + static_cast<std::uint32_t>(hostData + at);
    return image.Serialize();
}

// MA's first track inside the label sector's data, from byte 100 on.
Bytes AreaOverTheLabel() { return Planted(2, 1, 100, 24); }

// EFFECT's sectors inside the data of DRIVER's sector C 1 H 1 R 1.
Bytes TwoAreasOnOneSector() { return Planted(3, 1, 100, 13, 2); }

// A record header of ID (0xEE, 0xEE, 0xEE, 0xEE) written over the file's
// bytes at `at`.
void PlantHeader(Bytes& file, std::size_t at, std::uint16_t count, std::uint16_t dataLength) {
    std::uint8_t header[16] = {0xEE, 0xEE, 0xEE, 0xEE};
    testimage::PutU16Le(header + 4, count);
    testimage::PutU16Le(header + 14, dataLength);
    std::copy(header, header + 16, file.begin() + static_cast<std::ptrdiff_t>(at));
}

void PointTrackAt(Bytes& file, int track, std::size_t at) {
    testimage::PutU32Le(&file[32 + 4 * static_cast<std::size_t>(track)], static_cast<std::uint32_t>(at));
}

// Track 25 starts with a record planted inside the data of track 24's R 5,
// which its walk reads on the way to the MA sectors of track 25.
Bytes AreaOverARecordHeader() {
    DiskImage image = Sample().ToImage();
    for (auto& record : image.Track(25)) {
        record.sectorCount = 6;
    }
    Bytes file = image.Serialize();
    const std::size_t r5 = image.TrackStart(24) + 4 * (16 + 1024) + 16;
    PlantHeader(file, r5 + 100, 6, 1024 - 100 - 16);
    PointTrackAt(file, 25, r5 + 100);
    return file;
}

// The walks below are of track 13, EFFECT's, which a folder without EFFECT
// leaves alone, so that its sectors need not be found. Each ends, or goes
// on, at a header inside the data of DRIVER's first sector, C 1 H 0 R 2.
std::size_t DriverData(const DiskImage& image) { return image.TrackStart(2) + (16 + 1024) + 16; }

// Track 13 is one header of count 0 there, which ends its walk unkept.
Bytes WalkEndsOnDriver() {
    const DiskImage image = Sample().ToImage();
    Bytes file = image.Serialize();
    PlantHeader(file, DriverData(image) + 100, 0, 0);
    PointTrackAt(file, 13, DriverData(image) + 100);
    return file;
}

// MB's last sector holds 520 bytes, of which a cut reads 512, and ends the
// file; track 13 starts 10 bytes before that end, with a header the end cuts.
Bytes WalkEndsAtTheFileEndOnMb() {
    DiskImage image = Sample().ToImage();
    image.Find(46, 5)->data.resize(520);
    Bytes file = image.Serialize();
    PointTrackAt(file, 13, file.size() - 10);
    return file;
}

// Track 13 is 256 headers inside the data of track 1's R 1, which no cut
// reads, the last of them stepping on to a 257th inside DRIVER's data: that
// header is past the first 256 records that a walk lists.
Bytes Record257OnDriver() {
    DiskImage image = Sample().ToImage();
    image.Find(1, 1)->data.assign(256 * 16, 0);
    Bytes file = image.Serialize();
    const std::size_t first = image.TrackStart(1) + 16;
    const std::size_t target = DriverData(image) + 100;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t next = first + 16 * (i + 1);
        PlantHeader(file, first + 16 * i, 257, static_cast<std::uint16_t>(i == 255 ? target - next : 0));
    }
    PlantHeader(file, target, 257, 0);
    PointTrackAt(file, 13, first);
    return file;
}

// The image's size ends 600 bytes before MB's last sector does; with
// `second`, another image begins there.
Bytes MbPastTheImage(bool second) {
    DiskImage image = Sample().ToImage();
    const std::uint32_t size = static_cast<std::uint32_t>(image.Serialize().size());
    image.sizeField = size - 600;
    Bytes file = image.Serialize();
    if (second) {
        file.resize(size - 600);
        const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

void ChangeMa(Files& f, const fs::path&) { f["MA007"] = Pattern(f["MA007"].size(), 3); }
// A folder of MA007 alone, changed: the crafted image's other areas differ
// from the sample's.
void OnlyMa007Changed(Files& f, const fs::path&) {
    const Bytes changed = Pattern(f["MA007"].size(), 3);
    f.clear();
    f["MA007"] = changed;
}
void ChangeMb(Files& f, const fs::path&) { f["MB007"] = Pattern(f["MB007"].size(), 3); }
void OnlyDriverChanged(Files& f, const fs::path&) {
    f.clear();
    f["DRIVER"] = Pattern(17408, 5);
}
void OnlyMb007Changed(Files& f, const fs::path&) {
    const Bytes changed = Pattern(f["MB007"].size(), 3);
    f.clear();
    f["MB007"] = changed;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PutRefusalTest,
    ::testing::Values(
        RefusalCase{"EFFECT of the wrong size", SampleImage, [](Files& f, const fs::path&) { f["EFFECT"].resize(1000); },
                    PutInto("new.d88"), "d88cut: EFFECT is 1000 bytes; its area holds exactly 1280\n"},
        RefusalCase{"an MA area over its room", SampleImage,
                    [](Files& f, const fs::path&) { f["MA001"] = Pattern(60000, 1); }, PutInto("new.d88"),
                    OverflowLine("MA", 61064, {{"MA001", 60000}})},
        RefusalCase{"two items grown and one shrunk, the grown ones named in order", SampleImage,
                    [](Files& f, const fs::path&) {
                        f["MA003"] = Pattern(30000, 1);
                        f["MA001"] = Pattern(40000, 2);
                        f["MA002"].resize(10);
                    },
                    PutInto("new.d88"), OverflowLine("MA", 61064, {{"MA001", 40000}, {"MA002", 10}, {"MA003", 30000}})},
        RefusalCase{"two faults at once, both said in cut order", SampleImage,
                    [](Files& f, const fs::path&) {
                        f["MB002"] = Pattern(60000, 1);
                        f["DRIVER"].resize(17000);
                    },
                    PutInto("new.d88"),
                    "d88cut: DRIVER is 17000 bytes; its area holds exactly 17408\n" + OverflowLine("MB", 55688, {{"MB002", 60000}})},
        RefusalCase{"the new file named as the image", SampleImage, NoEdit, PutInto("IMAGE"),
                    "d88cut: IMAGE is the image itself; put writes a new file\n"},
        RefusalCase{"two master disks and no -i", [] { return testimage::Concat({SampleImage(), SampleImage()}); }, NoEdit,
                    PutInto("new.d88"), "d88cut: IMAGE holds more than one master disk (images 1, 2): choose one with -i\n"},
        RefusalCase{"-i naming a data disk",
                    [] { return testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(), SampleImage()}); },
                    NoEdit,
                    {"-i", "1", "--put=new.d88", "-d", "files", "IMAGE"},
                    "d88cut: image 1 of IMAGE is not a master disk; its master disks: 2\n"},
        RefusalCase{"no master disk", [] { return testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize(); }, NoEdit,
                    PutInto("new.d88"), "d88cut: no master disk in IMAGE\n"},
        RefusalCase{"a damaged area that changes",
                    [] {
                        DiskImage image = Sample().ToImage();
                        image.Remove(26, 3);
                        image.Find(26, 5)->data.resize(300);
                        return image.Serialize();
                    },
                    ChangeMa, PutInto("new.d88"),
                    "d88cut: cannot put back into a damaged MA area: missing C 13 H 0 R 3, C 13 H 0 R 5 (300 of 1024 bytes)\n"},
        RefusalCase{"an item file that is a folder", SampleImage,
                    [](Files& f, const fs::path& work) {
                        f.erase("MA005");
                        fs::create_directory(work / "files" / "MA005");
                    },
                    PutInto("new.d88"), "d88cut: cannot read files/MA005: " + FolderInTheWay() + "\n"},
        RefusalCase{"an item file that is a FIFO", SampleImage, FifoAtMa007, PutInto("new.d88"),
                    "d88cut: cannot read files/MA007: not a regular file\n", OnPosixOnly},
        RefusalCase{"an item file that is a link to a device that never ends", SampleImage, LinkToZerosAtMa007,
                    PutInto("new.d88"), "d88cut: cannot read files/MA007: not a regular file\n", OnPosixOnly},
        RefusalCase{"an item file that is another user's link in a shared sticky folder", SampleImage,
                    ForeignLinkAtMa007, PutInto("new.d88"),
                    "d88cut: cannot read files/MA007: the link belongs to another user\n", AsOtherUserOnly},
        RefusalCase{"a folder for the new file that does not exist", SampleImage, NoEdit, PutInto("nowhere/new.d88"),
                    "d88cut: cannot write nowhere/new.d88: " + std::string(std::strerror(ENOENT)) + "\n"},
        RefusalCase{"a file where the new file's folder should be", SampleImage, NoEdit, PutInto("existing.d88/new.d88"),
                    "d88cut: cannot write existing.d88/new.d88: " + std::string(std::strerror(ENOTDIR)) + "\n"},
        RefusalCase{"a path with a line end is shown quoted", SampleImage, NoEdit, PutInto("no\nwhere/new.d88"),
                    "d88cut: cannot write 'no'$'\\n''where/new.d88': " + std::string(std::strerror(ENOENT)) + "\n",
                    [] { return std::string(testsupport::ToolIsWindowsBuild() ? "no line end in a Windows name" : ""); }},
        RefusalCase{"a DRIVER file longer than an area's buffer is measured whole", SampleImage,
                    [](Files& f, const fs::path&) { f["DRIVER"] = Pattern(70000, 2); }, PutInto("new.d88"),
                    "d88cut: DRIVER is 70000 bytes; its area holds exactly 17408\n"},
        RefusalCase{"a DRIVER file that is a folder", SampleImage,
                    [](Files& f, const fs::path& work) {
                        f.erase("DRIVER");
                        fs::create_directory(work / "files" / "DRIVER");
                    },
                    PutInto("new.d88"), "d88cut: cannot read files/DRIVER: " + FolderInTheWay() + "\n"},
        RefusalCase{"an image that cannot be opened", SampleImage, NoEdit, {"--put=new.d88", "-d", "files", "missing.d88"}, OPEN_FAILED + "d88cut: missing.d88: " + std::strerror(ENOENT) + "\n"},
        RefusalCase{"a dry run into a folder that does not exist", SampleImage, NoEdit, {"--dry-run", "--put=nowhere/new.d88", "-d", "files", "IMAGE"}, "d88cut: cannot write nowhere/new.d88: " + std::string(std::strerror(ENOENT)) + "\n"},
        RefusalCase{"a folder of files that does not exist", SampleImage, NoEdit, {"--put=new.d88", "-d", "nofolder", "IMAGE"}, "d88cut: cannot use directory nofolder: " + std::string(std::strerror(ENOENT)) + "\n"},
        RefusalCase{"an existing new file left as it was", SampleImage,
                    [](Files& f, const fs::path&) { f["EFFECT"].resize(1); }, PutInto("existing.d88"),
                    "d88cut: EFFECT is 1 bytes; its area holds exactly 1280\n"},
        RefusalCase{"an area's sector over the label sector", AreaOverTheLabel, OnlyMa007Changed, PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of MA sector C 12 H 0 R 1 would land on the label sector\n"},
        RefusalCase{"two areas on one sector", TwoAreasOnOneSector,
                    [](Files& f, const fs::path&) {
                        f.clear();
                        f["EFFECT"] = Pattern(1280, 5);
                    },
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of EFFECT sector C 6 H 1 R 3 would land on DRIVER sector C 1 H 1 R 1\n"},
        RefusalCase{"an area's sector over a record header of a walk", AreaOverARecordHeader, ChangeMa, PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of MA sector C 12 H 0 R 5 would land on a sector record header\n"},
        RefusalCase{"an area's sector over the header of count 0 that ends a walk", WalkEndsOnDriver, OnlyDriverChanged,
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of DRIVER sector C 1 H 0 R 2 would land on a sector record header\n"},
        RefusalCase{"an area's sector under a header that the file's end cuts", WalkEndsAtTheFileEndOnMb, OnlyMb007Changed,
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of MB sector C 23 H 0 R 5 would land on a sector record header\n"},
        RefusalCase{"an area's sector over a track's 257th record header", Record257OnDriver, OnlyDriverChanged,
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of DRIVER sector C 1 H 0 R 2 would land on a sector record header\n"},
        RefusalCase{"an area's sector over another image's header", [] { return MbPastTheImage(true); }, ChangeMb,
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of MB sector C 23 H 0 R 5 would land on the header of image 2\n"},
        RefusalCase{"an area's sector past the image's end", [] { return MbPastTheImage(false); }, ChangeMb,
                    PutInto("new.d88"),
                    "d88cut: cannot put back safely: the bytes of MB sector C 23 H 0 R 5 would land on nothing of its image\n"}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// What a signal delivered during the put's copy does.
enum class OnSignal {
    Ends,     // the run ends by it, its temporary file removed
    Ignored,  // the put finishes and writes the new file
};
struct SignalCase {
    const char* what;
    int number;
    OnSignal outcome;
    // Ignored when the tool starts, as nohup leaves SIGHUP.
    bool ignoredAtStart = false;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.what; }

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

// The leak check of a build with AddressSanitizer cannot work under a
// tracer, and would fail a run that ends by itself there: ASAN_OPTIONS as
// set, with the leak check off (a later flag overrides an earlier one).
std::string WithoutLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}

// The call after which the put's new file first has a name in `folder`,
// where strace delivers the signal (as the call returns): the link that
// names a file made without one, where the file system makes such files,
// otherwise the flush of a file made with its name.
std::string FirstNamedCall(const fs::path& folder) {
#ifdef O_TMPFILE
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed >= 0) {
        ::close(unnamed);
        return "linkat";
    }
#endif
    return "fsync";
}

// A put that a signal reaches just after its new file has been given a
// name beside the new file's place (strace delivers it then): a signal
// whose default action ends the process removes that file, leaves the old
// new file as it was, and ends the run as the shell shows it; one that the
// run ignores lets the put finish.
TEST_P(SignalTest, OnceTheNewFileHasANameLeavesNoTemporaryFile) {
    if (testsupport::ToolIsWindowsBuild() || !testsupport::OnPath("strace")) {
        GTEST_SKIP() << "strace is needed to deliver the signal just then (and a POSIX build)";
    }
    const SignalCase& row = GetParam();
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    Files files = CutFilesOf(Sample());
    files["MA007"] = Pattern(files["MA007"].size(), 3);
    WriteFolder(work / "files", files);
    const Bytes old = Pattern(5000, 77);
    testimage::WriteFile((work / "new.d88").string(), old);
    testsupport::RunSetup setup;
    const std::string call = FirstNamedCall(work);
    setup.before = {"env", WithoutLeakCheck(), "strace", "-o", "/dev/null", "-e", "trace=" + call,
                    "-e", "inject=" + call + ":signal=" + std::to_string(row.number)};
    setup.noCoreFile = true;
    setup.ignoredSignal = row.ignoredAtStart ? row.number : 0;
    setup.guardSeconds = 20;
    const RunResult put = testsupport::RunToolWith({"--put=new.d88", "-d", "files", imagePath}, work.string(), setup);
    EXPECT_EQ(testsupport::ListDir(work.string()), (std::vector<std::string>{"files", "new.d88"}));
    const Bytes after = testimage::ReadFile((work / "new.d88").string());
    switch (row.outcome) {
    case OnSignal::Ends:
        EXPECT_EQ(put.signal, row.number);
        EXPECT_EQ(after, old);
        break;
    case OnSignal::Ignored:
        EXPECT_EQ(put.err, "");
        EXPECT_EQ(put.status, 0);
        EXPECT_EQ(after.size(), SampleImage().size());
        break;
    }
}

std::vector<SignalCase> SignalCases() {
    std::vector<SignalCase> cases = {
        {"SIGHUP", SIGHUP, OnSignal::Ends},
        {"SIGINT", SIGINT, OnSignal::Ends},
        {"SIGQUIT, which dumps core", SIGQUIT, OnSignal::Ends},
        {"SIGTRAP", SIGTRAP, OnSignal::Ends},
        {"SIGABRT", SIGABRT, OnSignal::Ends},
        {"SIGUSR1", SIGUSR1, OnSignal::Ends},
        {"SIGUSR2", SIGUSR2, OnSignal::Ends},
        {"SIGALRM", SIGALRM, OnSignal::Ends},
        {"SIGTERM", SIGTERM, OnSignal::Ends},
        {"SIGXCPU", SIGXCPU, OnSignal::Ends},
        {"SIGVTALRM", SIGVTALRM, OnSignal::Ends},
        {"SIGPROF", SIGPROF, OnSignal::Ends},
        {"SIGSYS", SIGSYS, OnSignal::Ends},
#ifdef __linux__
        {"SIGSTKFLT", SIGSTKFLT, OnSignal::Ends},
        {"SIGIO", SIGIO, OnSignal::Ends},
        {"SIGPWR", SIGPWR, OnSignal::Ends},
#endif
        {"SIGHUP ignored at the start, as nohup leaves it", SIGHUP, OnSignal::Ignored, true},
        {"SIGTERM ignored at the start", SIGTERM, OnSignal::Ignored, true},
        {"SIGPIPE, which the run ignores", SIGPIPE, OnSignal::Ignored},
        {"SIGXFSZ, which the run ignores", SIGXFSZ, OnSignal::Ignored},
    };
#ifdef SIGRTMIN
    cases.push_back({"the first real-time signal", SIGRTMIN, OnSignal::Ends});
    cases.push_back({"the last real-time signal", SIGRTMAX, OnSignal::Ends});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Put, SignalTest, ::testing::ValuesIn(SignalCases()),
                         [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Under a limit on the size of a file (ulimit -f) that the new image
// passes, the copy fails as any write does: the put says so, removes its
// temporary file and leaves the old new file as it was.
TEST(Put, UnderAFileSizeLimitFailsAndLeavesNoTemporaryFile) {
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "a limit on a file's size is a POSIX one";
    }
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    Files files = CutFilesOf(Sample());
    files["MA007"] = Pattern(files["MA007"].size(), 3);
    WriteFolder(work / "files", files);
    const Bytes old = Pattern(5000, 77);
    testimage::WriteFile((work / "new.d88").string(), old);
    testsupport::RunSetup setup;
    setup.fileSizeLimit = 10240;
    ASSERT_GT(SampleImage().size(), static_cast<std::size_t>(setup.fileSizeLimit));
    const RunResult put = testsupport::RunToolWith({"--put=new.d88", "-d", "files", imagePath}, work.string(), setup);
    EXPECT_EQ(put.err, "d88cut: cannot write new.d88: " + std::string(std::strerror(EFBIG)) + "\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_EQ(testsupport::ListDir(work.string()), (std::vector<std::string>{"files", "new.d88"}));
    EXPECT_EQ(testimage::ReadFile((work / "new.d88").string()), old);
}

// A file whose size the system gives as 0 but which holds bytes, as a
// /proc file does, is put back with its bytes.
TEST(Put, ItemFileThatSaysItIsEmptyButHoldsBytes) {
    const fs::path proc = "/proc/sys/kernel/ostype";
    if (testsupport::ToolIsWindowsBuild() || !fs::exists(proc) || fs::file_size(proc) != 0) {
        GTEST_SKIP() << "no " << proc << " of size 0 here";
    }
    const Bytes held = testimage::ReadFile(proc.string());
    ASSERT_FALSE(held.empty());
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    WriteFolder(work / "files", {});
    fs::create_symlink(proc, work / "files" / "MA007");
    const RunResult put = RunTool({"--put=new.d88", "-d", "files", imagePath}, work.string());
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(put.status, 0);
    const fs::path again = fs::path(testsupport::ScratchDir()) / "again";
    fs::create_directories(again);
    ASSERT_EQ(RunTool({(work / "new.d88").string()}, again.string()).status, 0);
    EXPECT_TRUE(testsupport::SameBytes(held, testimage::ReadFile((again / "MA007").string())));
}

// Permissions stop a read only for a user other than root.
TEST(Put, ItemFileThatMayNotBeRead) {
    std::string why;
    const testsupport::RunSetup user = testsupport::RunStoppedByPermissions(why);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    WriteFolder(work / "files", CutFilesOf(Sample()));
    fs::permissions(work / "files" / "MB009", fs::perms::none);
    const RunResult put = testsupport::RunToolWith({"--put=new.d88", "-d", "files", "../image.d88"}, work.string(), user);
    EXPECT_EQ(put.err, "d88cut: cannot read files/MB009: " + std::string(std::strerror(EACCES)) + "\n");
    EXPECT_EQ(put.status, 1);
    EXPECT_FALSE(fs::exists(work / "new.d88"));
}

// The other images of the file come through byte for byte, and a damaged
// area that nothing changes does not stand in the way.
TEST(Put, OtherImagesAndUntouchedAreasStayAsTheyWere) {
    DiskImage master = Sample().ToImage();
    master.Remove(40, 2);  // MB lacks a sector, and is left alone
    const Bytes data = testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize();
    const Bytes user = testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize();
    const Bytes masterBytes = master.Serialize();
    const Bytes file = testimage::Concat({data, masterBytes, user});
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", file);
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    Files files = CutFilesOf(Sample());
    for (auto it = files.begin(); it != files.end();) {
        it = it->first.rfind("MB", 0) == 0 ? files.erase(it) : std::next(it);
    }
    files["MA003"] = Pattern(files["MA003"].size(), 8);
    WriteFolder(work / "files", files);
    const RunResult put = RunTool({"--put=new.d88", "-d", "files", imagePath}, work.string());
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(put.out, "putting ... MA003\nwrote new.d88: MA area in place\n");
    const Bytes after = testimage::ReadFile((work / "new.d88").string());
    EXPECT_TRUE(DiffersOnlyIn(file, after, master, data.size(), {"MA"}));
}

// Names in Japanese, and a new file that replaces one of that name.
TEST(Put, NamesInAnyScriptAndAFileReplaced) {
    const std::string imagePath = testsupport::WriteScratchFile(u8"\u30c7\u30a3\u30b9\u30af.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    const std::string folder = u8"\u66f2";
    const std::string target = u8"\u65b0\u3057\u3044.d88";
    Files files = CutFilesOf(Sample());
    files["MA001"] = Pattern(files["MA001"].size(), 6);
    WriteFolder(work / fs::u8path(folder), files);
    testimage::WriteFile((work / fs::u8path(target)).string(), Pattern(10, 1));
    const RunResult put = RunTool({"--put=" + target, "-d", folder, imagePath}, work.string());
    EXPECT_EQ(put.err, "");
    // "新しい.d88" in the Shift_JIS of the standard output.
    EXPECT_EQ(put.out, "putting ... MA001\nwrote \x90\x56\x82\xb5\x82\xa2.d88: MA area in place\n");
    EXPECT_EQ(testimage::ReadFile((work / fs::u8path(target)).string()).size(), SampleImage().size());
}

// The new file's name in the summary: as it is, or quoted and escaped as
// every path is where it holds a control byte, so that no name forges a
// line or reaches the terminal as a control sequence. The file is written
// under its own name all the same.
struct SummaryNameCase {
    const char* what;
    std::string target;
    std::vector<std::string> options;
    std::string out;
};

void PrintTo(const SummaryNameCase& c, std::ostream* os) { *os << c.what; }

class SummaryNameTest : public ::testing::TestWithParam<SummaryNameCase> {};

TEST_P(SummaryNameTest, ForgesNoLineAndSendsNoControl) {
    const SummaryNameCase& c = GetParam();
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "a Windows file name holds no control byte";
    }
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    Files files = CutFilesOf(Sample());
    files["MA007"] = Pattern(files["MA007"].size(), 3);
    WriteFolder(work / "files", files);
    std::vector<std::string> args = c.options;
    for (const std::string& option : {"--put=" + c.target, std::string("-d"), std::string("files"), imagePath}) {
        args.push_back(option);
    }
    const RunResult put = RunTool(args, work.string());
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(put.status, 0);
    EXPECT_EQ(put.out, c.out);
    EXPECT_TRUE(testsupport::OnlyPlainLines(put.out));
    const bool dryRun = std::find(c.options.begin(), c.options.end(), "-n") != c.options.end();
    const std::vector<std::string> written = dryRun ? std::vector<std::string>{"files"}
                                                    : std::vector<std::string>{"files", c.target};
    EXPECT_EQ(testsupport::ListDir(work.string()), written);
}

const std::string FORGED = "new.d88\nputting ... DRIVER";
const std::string FORGED_SHOWN = "'new.d88'$'\\n''putting ... DRIVER'";
const std::string TITLE = "n\x1b]0;pwned\a.d88";
const std::string TITLE_SHOWN = "'n'$'\\033'']0;pwned'$'\\a''.d88'";

INSTANTIATE_TEST_SUITE_P(
    Names, SummaryNameTest,
    ::testing::Values(
        SummaryNameCase{"a line end that forges a put line", FORGED, {}, "putting ... MA007\nwrote " + FORGED_SHOWN + ": MA area in place\n"},
        SummaryNameCase{"a line end that forges a put line, in a dry run", FORGED, {"-n"}, "putting ... MA007\nwould write " + FORGED_SHOWN + ": MA area in place\n"},
        SummaryNameCase{"an escape that sets the terminal title", TITLE, {}, "putting ... MA007\nwrote " + TITLE_SHOWN + ": MA area in place\n"},
        SummaryNameCase{"an escape that sets the terminal title, in a dry run", TITLE, {"-n"}, "putting ... MA007\nwould write " + TITLE_SHOWN + ": MA area in place\n"},
        // "書き戻し ... MA007", "%s に書き込みました: MA 領域はその場で"
        SummaryNameCase{"a line end, in Japanese", FORGED, {"--lang=ja", "--encoding=utf-8"}, u8"\u66f8\u304d\u623b\u3057 ... MA007\n" + FORGED_SHOWN + u8" \u306b\u66f8\u304d\u8fbc\u307f\u307e\u3057\u305f: MA \u9818\u57df\u306f\u305d\u306e\u5834\u3067\n"}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Files whose names are near one of the cut's but are not it: each is
// named on the standard error stream and not put; when nothing else was
// put, the run fails, though the copy is still made (or in a dry run,
// would be). Other files of the folder pass without a word.
struct MisnamedCase {
    const char* what;
    std::map<std::string, std::string> copies;  // a name in the folder, and the cut's file it holds a changed copy of
    std::vector<std::string> said;              // the names said, in any order
    bool changeMb005 = false;                   // a real change beside them
    bool dryRun = false;
    bool inTheFolder = false;  // run in the folder itself, without -d
    std::function<std::string()> cannot = [] { return std::string(); };
};

void PrintTo(const MisnamedCase& c, std::ostream* os) { *os << c.what; }

class MisnamedTest : public ::testing::TestWithParam<MisnamedCase> {};

std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_P(MisnamedTest, AreNamedAndNotPut) {
    const MisnamedCase& c = GetParam();
    const std::string cannot = c.cannot();
    if (!cannot.empty()) {
        GTEST_SKIP() << cannot;
    }
    const Bytes image = SampleImage();
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", image);
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    Files files = CutFilesOf(Sample());
    int seed = 20;
    for (const auto& [name, from] : c.copies) {
        files[name] = Pattern(files.at(from).size(), ++seed);
    }
    if (c.changeMb005) {
        files["MB005"] = Pattern(files["MB005"].size(), 5);
    }
    WriteFolder(work / "files", files);
    fs::create_directory(work / "files" / "MB7");  // a folder passes without a word
    std::vector<std::string> args = {c.dryRun ? "--dry-run" : "--put=new.d88"};
    if (c.dryRun) {
        args.push_back("--put=new.d88");
    }
    const std::string prefix = c.inTheFolder ? "" : "files/";
    if (!c.inTheFolder) {
        args.insert(args.end(), {"-d", "files"});
    }
    args.push_back(imagePath);
    const RunResult put = RunTool(args, (c.inTheFolder ? work / "files" : work).string());
    std::vector<std::string> said;
    for (const std::string& name : c.said) {
        said.push_back("d88cut: " + prefix + name + " is not one of the cut's names; not put\n");
    }
    std::sort(said.begin(), said.end());
    EXPECT_EQ(SortedLines(put.err), said);
    const std::string verb = c.dryRun ? "would write new.d88: " : "wrote new.d88: ";
    EXPECT_EQ(put.out, c.changeMb005 ? "putting ... MB005\n" + verb + "MB area in place\n" : verb + "nothing changed\n");
    EXPECT_EQ(put.status, c.said.empty() || c.changeMb005 ? 0 : 1);
    const fs::path written = (c.inTheFolder ? work / "files" : work) / "new.d88";
    if (c.dryRun) {
        EXPECT_FALSE(fs::exists(written));
    } else if (!c.changeMb005) {
        EXPECT_TRUE(testsupport::SameBytes(image, testimage::ReadFile(written.string()))) << "nothing put";
    }
}

std::string CaseIsKeptHere() {
    return testsupport::ToolIsWindowsBuild() ? "Windows opens a name whatever its case, and puts the file" : "";
}

std::string LinksHere() { return testsupport::ToolIsWindowsBuild() ? "a link under Wine is no link of Windows" : ""; }

INSTANTIATE_TEST_SUITE_P(
    Put, MisnamedTest,
    ::testing::Values(
        MisnamedCase{"an extension", {{"MA007.bin", "MA007"}}, {"MA007.bin"}},
        MisnamedCase{"an extension in a dry run", {{"MA007.bin", "MA007"}}, {"MA007.bin"}, false, true},
        MisnamedCase{"an extension beside a real change", {{"MA007.bin", "MA007"}}, {"MA007.bin"}, true},
        MisnamedCase{"an extension beside a real change in a dry run", {{"MA007.bin", "MA007"}}, {"MA007.bin"}, true, true},
        MisnamedCase{"numbers written another way, a copy suffix, extensions",
                     {{"MA31", "MA001"},
                      {"MA7", "MA007"},
                      {"MB0002", "MB002"},
                      {"MA007 (1)", "MA007"},
                      {"DRIVER - Copy (2).bak", "DRIVER"},
                      {"EFFECT.txt", "EFFECT"},
                      {"mb003.BIN", "MB003"}},
                     {"MA31", "MA7", "MB0002", "MA007 (1)", "DRIVER - Copy (2).bak", "EFFECT.txt", "mb003.BIN"}},
        MisnamedCase{"names near the cut's in the current folder", {{"MA007.bin", "MA007"}, {"MB30", "MB030"}}, {"MA007.bin", "MB30"}, false, false, true},
        MisnamedCase{"a name that differs in case", {{"ma008", "MA008"}, {"driver", "DRIVER"}}, {"ma008", "driver"}, false, false, false, CaseIsKeptHere},
        MisnamedCase{"other names pass without a word",
                     {{"notes.txt", "MA001"},
                      {"MAP", "MA001"},
                      {"MA", "MA001"},
                      {"MA-007", "MA007"},
                      {"MA007x", "MA007"},
                      {"EFFECTS", "EFFECT"},
                      {".MA007", "MA007"},
                      {"MA0123456789", "MA001"}},
                     {}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A link whose name is near a cut name is no regular file, and passes.
TEST(Put, ALinkWithANearNamePassesWithoutAWord) {
    if (!LinksHere().empty()) {
        GTEST_SKIP() << LinksHere();
    }
    const std::string imagePath = testsupport::WriteScratchFile("image.d88", SampleImage());
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    WriteFolder(work / "files", CutFilesOf(Sample()));
    fs::create_symlink("MA007", work / "files" / "MA007.bin");
    const RunResult put = RunTool({"--put=new.d88", "-d", "files", imagePath}, work.string());
    EXPECT_EQ(put.err, "");
    EXPECT_EQ(put.status, 0);
}

}  // namespace
