// d88cut run as a process in a scratch folder: its standard output and
// error bytes, its exit status and every file it leaves.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mount.h>
// A macro of the kernel's, which would replace the reader's constant.
#undef BLOCK_SIZE
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/run.h"
#include "d88builder.h"
#include "disk/master_model.h"
#include "expected_lines.h"
#include "list_document.h"
#include "list_records.h"
#include "shown_on_file.h"
#include "testsupport.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"
#include "wrong_files.h"

namespace fs = std::filesystem;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;

namespace {

const std::string& MASTER_TEXT = testimage::MASTER_LABEL_TEXT;
const std::string& DATA_TEXT = testimage::DATA_LABEL_TEXT;
const std::string& USER_TEXT = testimage::USER_LABEL_TEXT;

constexpr int BUFFER_SIZE = 65536;

// What a run is to leave. Lines are added through Say and Complain, so that
// `merged` holds both streams in the order the tool writes them.
struct Expected {
    std::string out;
    std::string err;
    std::string merged;
    int status = 0;
    std::map<std::string, Bytes> files;
    int lastMaster = 0;  // the last master disk's image, from 1; 0 for none yet

    void Say(const std::string& line) {
        out += line;
        merged += line;
    }
    void Complain(const std::string& line) {
        err += line;
        merged += line;
    }
    // The lines that name the image file, IMAGE standing for its path.
    void NoImageAtAll() {
        Complain("d88cut: IMAGE holds no D88 image\n");
        status = 1;
    }
    void NoDiskOfTheTitle(int images) {
        Complain("d88cut: no disk of the title in IMAGE (" +
                 (images == 1 ? std::string("1 image") : std::to_string(images) + " images") + ")\n");
    }
};

// `text` with IMAGE replaced by `path` as a line shows it.
std::string Naming(std::string text, const std::string& path) {
    const std::string shown = ShownOnFile(path);
    for (std::size_t at = text.find("IMAGE"); at != std::string::npos; at = text.find("IMAGE", at + shown.size())) {
        text.replace(at, 5, shown);
    }
    return text;
}

// What one master disk's extraction is to leave: the files DRIVER and
// EFFECT (none when their read fails), the MA and MB buffers from which the
// items are cut (none when the area cannot be read), and the short-read
// line of each area that has one.
struct MasterOutput {
    std::optional<Bytes> driver;
    std::optional<Bytes> effect;
    std::optional<Bytes> ma;
    std::optional<Bytes> mb;
    std::map<std::string, std::string> shortReads;  // by area: DRIVER, EFFECT, MA, MB
    std::map<std::string, int> delivered;           // by area, for those with a short read
    std::map<std::string, std::string> unwritable;  // outputs that fail, with the reason
};

// The area's bytes, zero from `delivered` on, in a buffer of `size`.
Bytes AreaBuffer(const MasterDisk& disk, const MasterDisk::Area& area, int delivered, int size) {
    Bytes bytes = disk.AreaBytes(area);
    std::fill(bytes.begin() + delivered, bytes.end(), 0);
    bytes.resize(static_cast<std::size_t>(size), 0);
    return bytes;
}

MasterOutput FullOutput(const MasterDisk& disk) {
    MasterOutput output;
    output.driver = disk.AreaBytes(MasterDisk::DRIVER);
    output.effect = disk.AreaBytes(MasterDisk::EFFECT);
    output.ma = AreaBuffer(disk, MasterDisk::MA, MasterDisk::MA.length, BUFFER_SIZE);
    output.mb = AreaBuffer(disk, MasterDisk::MB, MasterDisk::MB.length, BUFFER_SIZE);
    return output;
}

std::string Cutting(const std::string& name) { return "cutting ... " + name + "\n"; }

// The line of an area that delivered `got` of its bytes.
std::string ShortRead(const MasterDisk::Area& area, int got) {
    return "d88cut: short read of " + std::string(area.name) + " area: " + std::to_string(got) + " of " +
           std::to_string(area.length) + " bytes\n";
}

void AddFile(Expected& expected, const std::string& name, const Bytes& bytes,
             const MasterOutput& output) {
    expected.Say(Cutting(name));
    const auto failure = output.unwritable.find(name);
    if (failure == output.unwritable.end()) {
        expected.files[name] = bytes;
    } else {
        expected.Complain("d88cut: cannot write " + name + ": " + failure->second + "\n");
        expected.status = 1;
    }
}

// The names of the files that lie past what their area's read delivered,
// as the line that points to --salvage gives them.
struct PastTheRead {
    std::string names;
    void Check(const MasterOutput& output, const char* area, const std::string& name, int end) {
        const auto delivered = output.delivered.find(area);
        if (delivered != output.delivered.end() && end > delivered->second) {
            names += (names.empty() ? "" : ", ") + name;
        }
    }
    void Say(Expected& expected, bool stopped) const {
        if (!names.empty()) {
            expected.Complain(SalvageHintLine(names));
        }
        if (stopped) {
            expected.Complain(ITEMS_NOT_REACHED_LINE);
        }
    }
};

void AddItem(Expected& expected, const char* series, int j, const Bytes& buffer,
             const MasterOutput& output, PastTheRead& past) {
    const std::string name = MasterDisk::ItemName(series, j);
    const int offset = buffer[4 * j] | buffer[4 * j + 1] << 8;
    const int size = buffer[4 * j + 2] | buffer[4 * j + 3] << 8;
    const int length = std::min(size, BUFFER_SIZE - offset);
    past.Check(output, series, name, offset + length);
    if (length < size) {
        expected.Complain("d88cut: item " + name + " cut to " + std::to_string(length) + " of " +
                          std::to_string(size) + " bytes\n");
    }
    AddFile(expected, name, Bytes(buffer.begin() + offset, buffer.begin() + offset + length), output);
}

// Appends one master disk's recognition and extraction; false when the run
// ends with it.
// The master disk of image `image` (from 1), whose files replace those of
// any master disk before it.
bool AddMaster(Expected& expected, const MasterOutput& output, int image = 1) {
    const auto shortRead = [&](const char* area) {
        const auto line = output.shortReads.find(area);
        if (line != output.shortReads.end()) {
            expected.Complain(line->second);
        }
    };
    PastTheRead past;
    expected.Say(A_LINE);
    if (expected.lastMaster > 0) {
        expected.Complain(MasterDiskToo(image, expected.lastMaster));
    }
    expected.lastMaster = image;
    shortRead("DRIVER");
    if (output.driver) {
        AddFile(expected, "DRIVER", *output.driver, output);
        past.Check(output, "DRIVER", "DRIVER", MasterDisk::DRIVER.length);
    }
    shortRead("EFFECT");
    if (output.effect) {
        AddFile(expected, "EFFECT", *output.effect, output);
        past.Check(output, "EFFECT", "EFFECT", MasterDisk::EFFECT.length);
    }
    shortRead("MA");
    if (output.ma) {
        shortRead("MB");
    }
    if (!output.ma || !output.mb) {
        past.Say(expected, true);
        expected.status = 1;
        return false;
    }
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        AddItem(expected, "MA", j, *output.ma, output, past);
        AddItem(expected, "MB", j, *output.mb, output, past);
    }
    past.Say(expected, false);
    return true;
}

Bytes LabelDisk(const std::string& text, std::uint8_t byteAfter = 0, int size = 1024) {
    return testimage::LabelDisk(text, byteAfter, size).Serialize();
}

// An empty folder to run the tool in, inside the test's scratch folder;
// emptied again on every call.
fs::path WorkDir() {
    const fs::path work = fs::path(testsupport::ScratchDir()) / "work";
    fs::remove_all(work);
    fs::create_directory(work);
    return work;
}

// How a run is set up, by name: `Prepare` fills the empty folder it runs in
// first, making the names given to `InTheWay`, which are then not compared.
struct RunSetup {
    std::function<void(const fs::path&)> prepare;
    std::set<std::string> inTheWay;
    std::set<std::string> discarded;
    std::string imageName = "image.d88";
    testsupport::StandardOutput output = testsupport::StandardOutput::Captured;
    long long fileSizeLimit = 0;

    RunSetup& Prepare(std::function<void(const fs::path&)> step) {
        prepare = std::move(step);
        return *this;
    }
    RunSetup& InTheWay(const std::string& name) {
        inTheWay.insert(name);
        return *this;
    }
    // A name that the cut fails to write and removes: not in the folder,
    // and not compared with the list.
    RunSetup& Discarded(const std::string& name) {
        discarded.insert(name);
        return *this;
    }
    RunSetup& ImageName(const std::string& name) {
        imageName = name;
        return *this;
    }
    RunSetup& Output(testsupport::StandardOutput where) {
        output = where;
        return *this;
    }
    // The most bytes that a file of the run may grow to, as `ulimit -f`
    // sets it.
    RunSetup& FileSizeLimit(long long bytes) {
        fileSizeLimit = bytes;
        return *this;
    }
};

// `--list --json` of the same image: one line that parses, with each fact
// of the records (the names' text as --encoding=utf-8 gives it), and the
// same status.
void ExpectJsonToAgree(const fs::path& image, const fs::path& folder, const std::vector<listing::Record>& records,
                       int status) {
    const testsupport::RunResult json = testsupport::RunTool({"--list", "--json", image.string()}, folder.string());
    const testsupport::RunResult utf8 =
        testsupport::RunTool({"--list", "--encoding=utf-8", image.string()}, folder.string());
    EXPECT_TRUE(fs::is_empty(folder)) << "the list writes no file";
    const bool noImage = !records.empty() && records[0] == listing::Record{"images", "0"};
    EXPECT_EQ(json.err, noImage ? "d88cut: " + ShownOnFile(image.string()) + " holds no D88 image\n" : "");
    EXPECT_EQ(json.status, status);
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one line";
    nlohmann::json parsed = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << json.out;
    EXPECT_EQ(listing::TakeUnrecorded(parsed), "") << "sectors and offsets against the records";
    const nlohmann::json expected = listing::DocumentOf(records, listing::Records(utf8.out));
    EXPECT_EQ(parsed, expected) << "written: " << parsed.dump() << "\nfrom the records: " << expected.dump();
}

// The list of the same image, made in an empty folder: it writes nothing,
// follows its format, gives every file the cut made the size it has, and
// fails exactly where the cut would stop.
void ExpectListToAgree(const fs::path& image, const Expected& expected, const RunSetup& setup) {
    const fs::path folder = fs::path(testsupport::ScratchDir()) / "list";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const testsupport::RunResult list = testsupport::RunTool({"--list", image.string()}, folder.string());
    EXPECT_TRUE(fs::is_empty(folder)) << "the list writes no file";
    const std::vector<listing::Record> records = listing::Records(list.out);
    const bool noImage = !records.empty() && records[0] == listing::Record{"images", "0"};
    EXPECT_EQ(list.err, noImage ? "d88cut: " + ShownOnFile(image.string()) + " holds no D88 image\n" : "");
    EXPECT_EQ(listing::FirstMalformed(records), "");
    std::map<std::string, long long> listed = listing::SizesOfACut(records);
    std::map<std::string, long long> cut;
    for (const auto& [name, bytes] : expected.files) {
        cut[name] = static_cast<long long>(bytes.size());
    }
    for (const std::set<std::string>* unlisted : {&setup.inTheWay, &setup.discarded}) {
        for (const std::string& name : *unlisted) {
            listed.erase(name);
        }
    }
    EXPECT_EQ(listed, cut) << "the sizes the list gives";
    EXPECT_EQ(list.status, listing::CutStops(records) ? 1 : 0);
    ExpectJsonToAgree(image, folder, records, list.status);
}

// Runs d88cut on `file` as `setup` says, and checks everything it leaves
// against `expected`: the streams it writes to, the status and the files.
void ExpectRun(const Bytes& file, const Expected& expected, const RunSetup& setup = {}) {
    using testsupport::StandardOutput;
    const fs::path work = WorkDir();
    const fs::path image = work.parent_path() / fs::u8path(setup.imageName);
    testimage::WriteFile(image.string(), file);
    if (setup.prepare) {
        setup.prepare(work);
    }
    testsupport::RunSetup run;
    run.output = setup.output;
    run.fileSizeLimit = setup.fileSizeLimit;
    const testsupport::RunResult result = testsupport::RunToolWith({image.string()}, work.string(), run);
    switch (setup.output) {
    case StandardOutput::Captured:
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(result.err, Naming(expected.err, image.string()));
        break;
    case StandardOutput::MergedWithErrors:
        EXPECT_EQ(result.out, Naming(expected.merged, image.string()));
        break;
    case StandardOutput::DeviceFull:
    case StandardOutput::Closed:
    case StandardOutput::ReaderGone:
        EXPECT_EQ(result.err, Naming(expected.err, image.string()));
    }
    EXPECT_EQ(result.status, expected.status);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : expected.files) {
        names.push_back(name);
    }
    names.insert(names.end(), setup.inTheWay.begin(), setup.inTheWay.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(testsupport::ListDir(work.string()), names);
    for (const auto& [name, bytes] : expected.files) {
        if (fs::is_regular_file(work / name)) {
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((work / name).string())))
                << name;
        }
    }
    ExpectListToAgree(image, expected, setup);
}

struct DiskCase {
    const char* what;
    // Builds the file and what the run is to deliver for it.
    std::function<Bytes(Expected&)> build;
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.what; }

class RecognitionTest : public ::testing::TestWithParam<DiskCase> {};

TEST_P(RecognitionTest, RecognisesEachDiskAndCutsEveryMaster) {
    Expected expected;
    const Bytes file = GetParam().build(expected);
    ExpectRun(file, expected);
}

Bytes WrongFile(const std::string& what) {
    Bytes bytes = wrongfiles::WrongFileBytes(what);
    EXPECT_FALSE(bytes.empty()) << "no wrong file " << what;
    return bytes;
}

Bytes Concat(int copies, const Bytes& bytes) {
    return testimage::Concat(std::vector<Bytes>(static_cast<std::size_t>(copies), bytes));
}

Bytes MasterWith(Expected& expected, const MasterDisk& disk, int image = 1) {
    AddMaster(expected, FullOutput(disk), image);
    return disk.ToImage().Serialize();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecognitionTest,
    ::testing::Values(
        DiskCase{"master", [](Expected& e) { return MasterWith(e, MasterDisk(1)); }},
        DiskCase{"data", [](Expected& e) { e.Say(B_LINE); return LabelDisk(DATA_TEXT); }},
        DiskCase{"user", [](Expected& e) { e.Say(U_LINE); return LabelDisk(USER_TEXT); }},
        DiskCase{"data then master",
                 [](Expected& e) {
                     e.Say(B_LINE);
                     return testimage::Concat({LabelDisk(DATA_TEXT), MasterWith(e, MasterDisk(2))});
                 }},
        DiskCase{"master twice, the second replacing the first",
                 [](Expected& e) {
                     const Bytes first = MasterWith(e, MasterDisk(3), 1);
                     return testimage::Concat({first, MasterWith(e, MasterDisk(4), 2)});
                 }},
        DiskCase{"user, master, data",
                 [](Expected& e) {
                     e.Say(U_LINE);
                     const Bytes master = MasterWith(e, MasterDisk(5));
                     e.Say(B_LINE);
                     return testimage::Concat({LabelDisk(USER_TEXT), master, LabelDisk(DATA_TEXT)});
                 }},
        DiskCase{"master text then a non-zero byte",
                 [](Expected& e) {
                     MasterDisk disk(6);
                     disk.SetLabel(MASTER_TEXT, 'X');
                     return MasterWith(e, disk);
                 }},
        DiskCase{"master label sector of 36 bytes",
                 [](Expected& e) {
                     MasterDisk disk(7);
                     AddMaster(e, FullOutput(disk));
                     DiskImage image = disk.ToImage();
                     image.Find(2, 1)->data.resize(36);
                     return image.Serialize();
                 }},
        DiskCase{"data text then a non-zero byte",
                 [](Expected& e) {
                     e.NoDiskOfTheTitle(1);
                     return LabelDisk(DATA_TEXT, 'X');
                 }},
        DiskCase{"user text then a non-zero byte",
                 [](Expected& e) {
                     e.NoDiskOfTheTitle(1);
                     return LabelDisk(USER_TEXT, ' ');
                 }},
        DiskCase{"data label sector of 36 bytes after a data disk",
                 [](Expected& e) {
                     e.Say(B_LINE);
                     return testimage::Concat({LabelDisk(DATA_TEXT), LabelDisk(DATA_TEXT, 0, 36)});
                 }},
        DiskCase{"no label sector after a data disk",
                 [](Expected& e) {
                     e.Say(B_LINE);
                     return testimage::Concat(
                         {LabelDisk(DATA_TEXT), testimage::UniformDisk(1, 5, 3, 0).Serialize()});
                 }},
        DiskCase{"unlabelled disks",
                 [](Expected& e) {
                     e.NoDiskOfTheTitle(3);
                     const Bytes blank = testimage::UniformDisk(3, 5, 3, 0).Serialize();
                     return testimage::Concat({blank, LabelDisk("SYSTEM MASTER DISK (B)"), blank});
                 }},
        DiskCase{"more than sixty-four images",
                 [](Expected& e) {
                     const Bytes data = LabelDisk(DATA_TEXT);
                     e.Complain("d88cut: IMAGE holds more than 64 images; only the first 64 are read\n");
                     for (int i = 0; i < 64; ++i) {
                         e.Say(B_LINE);
                     }
                     return testimage::Concat(std::vector<Bytes>(70, data));
                 }},
        DiskCase{"empty file",
                 [](Expected& e) {
                     e.NoImageAtAll();
                     return Bytes{};
                 }},
        DiskCase{"stray bytes only",
                 [](Expected& e) {
                     e.NoImageAtAll();
                     return Bytes(500, 0x41);
                 }},
        DiskCase{"a zip holding a master disk",
                 [](Expected& e) {
                     e.NoImageAtAll();
                     return WrongFile("a zip");
                 }},
        // What follows the last image ends the list as the file's end does.
        DiskCase{"master, then a zip's bytes",
                 [](Expected& e) { return testimage::Concat({MasterWith(e, MasterDisk(6)), WrongFile("a zip")}); }},
        DiskCase{"the sample, then 64 headers alone",
                 [](Expected& e) {
                     e.Complain("d88cut: IMAGE holds more than 64 images; only the first 64 are read\n");
                     return testimage::Concat({MasterWith(e, MasterDisk(1)), Concat(64, DiskImage{}.Serialize())});
                 }}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A sector of an area left out, or its data cut to `kept` bytes.
constexpr int REMOVED = -1;
struct SectorDamage {
    const MasterDisk::Area* area;
    int sector;  // from 0, in the area's run of sectors
    int kept;    // the bytes of data it keeps, or REMOVED
};

// An area whose read comes up short: the bytes it counts, which its line
// says (0: no file, or for a series the end of the run), and the bytes its
// buffer holds, to which a last sector that is itself short adds its own.
struct ShortArea {
    const MasterDisk::Area* area;
    int counted;
    int inBuffer;
};

struct DamageCase {
    const char* what;
    // Made to the second of two master disks.
    std::vector<SectorDamage> damage;
    std::vector<ShortArea> shortAreas;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

std::optional<Bytes>& OutputOf(MasterOutput& output, const MasterDisk::Area& area) {
    const std::string name = area.name;
    return name == "DRIVER" ? output.driver : name == "EFFECT" ? output.effect
                                          : name == "MA"       ? output.ma
                                                               : output.mb;
}

class DamagedMasterTest : public ::testing::TestWithParam<DamageCase> {};

// A complete master disk comes first, so that any byte of its reads left
// in a buffer would show; a data disk comes last, to show whether the run
// went on.
Bytes DamagedFile(const DamageCase& damageCase, Expected& expected) {
    const MasterDisk first(11);
    const Bytes firstImage = MasterWith(expected, first);
    const MasterDisk disk(12);
    DiskImage image = disk.ToImage();
    for (const SectorDamage& damage : damageCase.damage) {
        const auto [track, r] = damage.area->Sector(damage.sector);
        if (damage.kept == REMOVED) {
            image.Remove(track, r);
        } else {
            image.Find(track, r)->data.resize(static_cast<std::size_t>(damage.kept));
        }
    }
    MasterOutput output = FullOutput(disk);
    for (const ShortArea& area : damageCase.shortAreas) {
        output.shortReads[area.area->name] = ShortRead(*area.area, area.counted);
        output.delivered[area.area->name] = area.counted;
        std::optional<Bytes>& bytes = OutputOf(output, *area.area);
        const bool series = area.area == &MasterDisk::MA || area.area == &MasterDisk::MB;
        if (area.counted == 0) {
            bytes.reset();
        } else {
            bytes = AreaBuffer(disk, *area.area, area.inBuffer, series ? BUFFER_SIZE : area.area->length);
        }
    }
    if (AddMaster(expected, output, 2)) {
        expected.Say(B_LINE);
    }
    return testimage::Concat({firstImage, image.Serialize(), LabelDisk(DATA_TEXT)});
}

TEST_P(DamagedMasterTest, ReportsShortReadsAndNeverCutsStaleBytes) {
    Expected expected;
    const Bytes file = DamagedFile(GetParam(), expected);
    ExpectRun(file, expected);
}

const MasterDisk::Area* const DRIVER = &MasterDisk::DRIVER;
const MasterDisk::Area* const EFFECT = &MasterDisk::EFFECT;
const MasterDisk::Area* const MA = &MasterDisk::MA;
const MasterDisk::Area* const MB = &MasterDisk::MB;

INSTANTIATE_TEST_SUITE_P(
    Areas, DamagedMasterTest,
    ::testing::Values(
        DamageCase{"DRIVER short", {{DRIVER, 6, REMOVED}}, {{DRIVER, 6144, 6144}}},
        DamageCase{"DRIVER unreadable, its file kept from the first disk", {{DRIVER, 0, REMOVED}}, {{DRIVER, 0, 0}}},
        // The 100 bytes that the short sector did deliver are in the buffer.
        DamageCase{"EFFECT's second sector short", {{EFFECT, 1, 100}}, {{EFFECT, 1024, 1124}}},
        DamageCase{"EFFECT unreadable", {{EFFECT, 0, 1000}}, {{EFFECT, 0, 0}}},
        DamageCase{"MA short", {{MA, 4, REMOVED}}, {{MA, 4096, 4096}}},
        DamageCase{"MA unreadable ends the run", {{MA, 0, REMOVED}}, {{MA, 0, 0}}},
        DamageCase{"MB's last sector missing", {{MB, 54, REMOVED}}, {{MB, 55296, 55296}}},
        DamageCase{"MB unreadable ends the run", {{MB, 0, REMOVED}}, {{MB, 0, 0}}},
        DamageCase{"DRIVER and MA short together",
                   {{DRIVER, 16, REMOVED}, {MA, 30, REMOVED}},
                   {{DRIVER, 16384, 16384}, {MA, 30720, 30720}}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// A command of this file's own over the tool's one walk, as a new mode
// would be: for each master disk, each file that a cut gives, with its size
// and the sum of its bytes. Run in this process over the tables above, it
// must see the very files that the cut writes, and end as the cut ends.
struct FileSum {
    int size;
    unsigned long sum;
    bool operator==(const FileSum& other) const { return size == other.size && sum == other.sum; }
};
std::map<std::string, FileSum> summedFiles;

FileSum SumOf(const std::uint8_t* bytes, int size) {
    unsigned long sum = 0;
    for (int i = 0; i < size; ++i) {
        sum += bytes[i];
    }
    return FileSum{size, sum};
}

// Each file that the model's walk gives bytes of, summed.
class SummedFiles final : public FileSink {
public:
    bool File(const CutFile& file, const std::uint8_t* bytes) override {
        if (bytes != nullptr) {
            summedFiles[file.name.text] = SumOf(bytes, file.size);
        }
        return true;
    }
};

class SumVisitor final : public ImageVisitor {
public:
    explicit SumVisitor(const Workspace& workspace) : workspace_(workspace) {}

    bool Begin(const OpenedImages& /*opened*/) override { return true; }
    bool Visit(const SeenImage& image) override {
        if (!image.IsMaster()) {
            return true;
        }
        MasterModel model(workspace_.reader, workspace_.layout, workspace_.areas);
        SummedFiles files;
        // As the cut, the run ends where the walk stops.
        return model.ForEach(files) == WalkEnd::EveryFile;
    }
    int End() override { return EXIT_OK; }

private:
    const Workspace& workspace_;
};

int SumImageFile(const Request& request, const Workspace& workspace) {
    SumVisitor sum(workspace);
    return WalkImageFile(request, workspace, sum);
}

// The tool's commands and one more row: --sum.
struct CommandsWithSum {
    std::vector<CommandRow> rows;
    CommandTable table;

    CommandsWithSum() : rows(ToolCommands().rows, ToolCommands().rows + ToolCommands().count), table{} {
        rows.push_back(CommandRow{Mode::Other, '\0', "sum", nullptr, {nullptr, nullptr}, nullptr, SumImageFile, nullptr});
        table = CommandTable{rows.data(), static_cast<int>(rows.size())};
    }
};

struct SumRun {
    int status;
    std::string err;
    std::string path;
};

// The --sum row over `file`, with `options` before it.
SumRun RunSum(const Bytes& file, std::vector<const char*> options = {}) {
    const std::string path = testsupport::WriteScratchFile("summed.d88", file);
    const CommandsWithSum commands;
    std::vector<const char*> argv = {"d88cut", "--sum"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path.c_str());
    summedFiles.clear();
    ::testing::internal::CaptureStderr();
    ResetRun();
    const int status = RunD88Cut(static_cast<int>(argv.size()), argv.data(), commands.table);
    return SumRun{status, ::testing::internal::GetCapturedStderr(), path};
}

// Of a map or a list of named files.
template <typename Files>
std::map<std::string, FileSum> SumsOf(const Files& files) {
    std::map<std::string, FileSum> sums;
    for (const auto& [name, bytes] : files) {
        sums[name] = SumOf(bytes.data(), static_cast<int>(bytes.size()));
    }
    return sums;
}

void ExpectSumsOfTheCutFiles(const Bytes& file, const Expected& expected) {
    const SumRun run = RunSum(file);
    EXPECT_EQ(summedFiles, SumsOf(expected.files));
    EXPECT_EQ(run.status, expected.status);
}

void PrintTo(const FileSum& sum, std::ostream* os) { *os << sum.size << " bytes, sum " << sum.sum; }

TEST_P(RecognitionTest, ANewCommandOverTheWalkSeesWhatTheCutWrites) {
    Expected expected;
    const Bytes file = GetParam().build(expected);
    ExpectSumsOfTheCutFiles(file, expected);
}

// The lines of the cut's that the walk says for every command, whatever
// the command itself says: a file of no image, what lies past the scan, and
// a master disk after another.
std::string WalkLinesOf(const std::string& err) {
    std::istringstream lines(err);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        const bool walks = line.find(" holds no D88 image") != std::string::npos ||
                           line.find(" holds more than 64 images") != std::string::npos ||
                           line.find(" is a master disk too;") != std::string::npos;
        kept += walks ? line + "\n" : "";
    }
    return kept;
}

// The --sum row calls nothing of the walk's policy, and still meets each
// file as the cut does.
TEST_P(RecognitionTest, ANewCommandOverTheWalkSaysWhatTheWalkSays) {
    Expected expected;
    const Bytes file = GetParam().build(expected);
    const SumRun run = RunSum(file);
    EXPECT_EQ(run.err, Naming(WalkLinesOf(expected.err), run.path));
}

struct ChosenImageCase {
    const char* what;
    const char* number;  // -i's
    int seed;            // of the master disk whose files are summed
};

void PrintTo(const ChosenImageCase& c, std::ostream* os) { *os << c.what; }

class ChosenImageTest : public ::testing::TestWithParam<ChosenImageCase> {};

// Of two master disks, -i's alone, though the command asks nothing of -i.
TEST_P(ChosenImageTest, ANewCommandOverTheWalkLooksOnlyAtIt) {
    const MasterDisk first(11);
    const MasterDisk second(12);
    const Bytes file = testimage::Concat({first.ToImage().Serialize(), second.ToImage().Serialize()});
    const SumRun run = RunSum(file, {"-i", GetParam().number});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(summedFiles, SumsOf(MasterDisk(GetParam().seed).CutFiles()));
}

INSTANTIATE_TEST_SUITE_P(Walk, ChosenImageTest,
                         ::testing::Values(ChosenImageCase{"the first", "1", 11},
                                           ChosenImageCase{"the second", "2", 12}),
                         [](const auto& row) { return testsupport::CaseName(row.param.what); });

TEST_P(DamagedMasterTest, ANewCommandOverTheWalkSeesWhatTheCutWrites) {
    Expected expected;
    const Bytes file = DamagedFile(GetParam(), expected);
    ExpectSumsOfTheCutFiles(file, expected);
}

// What a run makes of a hostile header.
enum class Outcome { CutsEverything,
                     NotRecognised,  // an image, but its label is not found
                     NoImage };      // not an image's header at all

struct HostileCase {
    const char* what;
    std::function<void(DiskImage&)> damage;
    Outcome outcome;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class HostileHeaderTest : public ::testing::TestWithParam<HostileCase> {};

// Header values that no writer makes. Each leaves the master disk intact,
// hides its label (and the run ends normally), or makes the header one that
// is no image's.
TEST_P(HostileHeaderTest, GivesADefinedResult) {
    const MasterDisk disk(41);
    DiskImage image = disk.ToImage();
    GetParam().damage(image);
    Expected expected;
    switch (GetParam().outcome) {
    case Outcome::CutsEverything: AddMaster(expected, FullOutput(disk)); break;
    case Outcome::NotRecognised: expected.NoDiskOfTheTitle(1); break;
    case Outcome::NoImage: expected.NoImageAtAll(); break;
    }
    ExpectRun(image.Serialize(), expected);
}

void SetSize(DiskImage& image, std::uint32_t size) { image.sizeField = size; }
void SetLabelTrack(DiskImage& image, std::uint32_t offset) { image.trackOffsetOverrides[2] = offset; }

INSTANTIATE_TEST_SUITE_P(
    Headers, HostileHeaderTest,
    ::testing::Values(
        HostileCase{"size 0", [](DiskImage& i) { SetSize(i, 0); }, Outcome::NoImage},
        HostileCase{"size 1", [](DiskImage& i) { SetSize(i, 1); }, Outcome::NoImage},
        HostileCase{"size 687", [](DiskImage& i) { SetSize(i, 687); }, Outcome::NoImage},
        HostileCase{"size 2^31 - 1", [](DiskImage& i) { SetSize(i, 0x7FFFFFFFu); }, Outcome::CutsEverything},
        HostileCase{"size 2^31", [](DiskImage& i) { SetSize(i, 0x80000000u); }, Outcome::CutsEverything},
        HostileCase{"size 2^32 - 1", [](DiskImage& i) { SetSize(i, 0xFFFFFFFFu); }, Outcome::CutsEverything},
        HostileCase{"label track at offset 1", [](DiskImage& i) { SetLabelTrack(i, 1); }, Outcome::NoImage},
        HostileCase{"label track at offset 687", [](DiskImage& i) { SetLabelTrack(i, 687); }, Outcome::NoImage},
        HostileCase{"label track at the image size",
                    [](DiskImage& i) { SetLabelTrack(i, static_cast<std::uint32_t>(i.Serialize().size())); },
                    Outcome::NotRecognised},
        HostileCase{"label track past the image size",
                    [](DiskImage& i) { SetLabelTrack(i, static_cast<std::uint32_t>(i.Serialize().size()) + 1); },
                    Outcome::NoImage},
        HostileCase{"label track past the file",
                    [](DiskImage& i) {
                        SetSize(i, 0xFFFFFFFFu);
                        SetLabelTrack(i, 0x7FFFFF00u);
                    },
                    Outcome::NotRecognised},
        HostileCase{"label track past any position",
                    [](DiskImage& i) {
                        SetSize(i, 0xFFFFFFFFu);
                        SetLabelTrack(i, 0xFFFFFF00u);
                    },
                    Outcome::NotRecognised},
        HostileCase{"label sector count 0", [](DiskImage& i) { i.Find(2, 1)->sectorCount = 0; }, Outcome::NotRecognised},
        HostileCase{"sector counts 65535 in the MA area",
                    [](DiskImage& i) {
                        for (auto& record : i.Track(24)) {
                            record.sectorCount = 65535;
                        }
                    },
                    Outcome::CutsEverything},
        HostileCase{"label data length 0",
                    [](DiskImage& i) {
                        i.Find(2, 1)->dataLength = 0;
                        i.Find(2, 1)->data.clear();
                    },
                    Outcome::NotRecognised},
        HostileCase{"label size code 255", [](DiskImage& i) { i.Find(2, 1)->n = 255; }, Outcome::NotRecognised},
        HostileCase{"label sector preceded by a copy of its ID",
                    [](DiskImage& i) {
                        auto& track = i.Track(2);
                        track.insert(track.begin(), testimage::Record(1, 0, 1, 3, 1024, 0x20));
                    },
                    Outcome::NotRecognised},
        HostileCase{"label sector followed by a copy of its ID",
                    [](DiskImage& i) {
                        auto& track = i.Track(2);
                        track.insert(track.begin() + 1, testimage::Record(1, 0, 1, 3, 1024, 0x20));
                    },
                    Outcome::CutsEverything}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

// Items may point anywhere in their 65,536-byte buffer; what lies past the
// area read is zero, and what would lie past the buffer is cut off.
TEST(Items, AreCutFromAnywhereInTheirBuffer) {
    MasterDisk disk(21);
    disk.SetItem(MasterDisk::MA, 0, {MasterDisk::MA.length, 100});  // just past the area
    disk.SetItem(MasterDisk::MA, 5, {60000, 6000});                 // past the buffer's end
    disk.SetItem(MasterDisk::MB, 1, {0, 120});                      // the table itself
    disk.SetItem(MasterDisk::MB, 2, {60000, 5536});                 // ends exactly at the buffer's end
    disk.SetItem(MasterDisk::MB, 29, {65535, 65535});
    Expected expected;
    const Bytes file = MasterWith(expected, disk);
    EXPECT_EQ(expected.err, "d88cut: item MA006 cut to 5536 of 6000 bytes\nd88cut: item MB030 cut to 1 of 65535 bytes\n");
    EXPECT_EQ(expected.files["MA001"], Bytes(100, 0));
    EXPECT_EQ(expected.files["MB003"].size(), 5536u);
    ExpectRun(file, expected);
}

// Windows refuses to open a directory as a file for writing with EACCES.
std::string DirectoryInTheWay() { return "not a regular file"; }

TEST(Output, ReplacesExistingFiles) {
    const MasterDisk disk(31);
    Expected expected;
    const Bytes file = MasterWith(expected, disk);
    ExpectRun(file, expected, RunSetup().Prepare([](const fs::path& work) {
        testimage::WriteFile((work / "MA001").string(), Bytes(70000, 0xAA));
        testimage::WriteFile((work / "DRIVER").string(), Bytes(1, 0xAA));
    }));
}

// A failed output is reported and the run goes on to the last image, then
// ends with status 1.
TEST(Output, FileThatCannotBeCreatedIsAnError) {
    const MasterDisk disk(32);
    Expected expected;
    const Bytes master = MasterWith(expected, disk);
    expected.Say(B_LINE);
    expected.files.erase("MA005");
    expected.Complain("d88cut: cannot write MA005: " + DirectoryInTheWay() + "\n");
    expected.status = 1;
    ExpectRun(testimage::Concat({master, LabelDisk(DATA_TEXT)}), expected,
              RunSetup()
                  .Prepare([](const fs::path& work) { fs::create_directory(work / "MA005"); })
                  .InTheWay("MA005"));
}

// A file system of 100 KB, mounted in the test's own folder for the one
// run and unmounted after it.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& where) : where_(where) {
        fs::create_directories(where);
#ifdef __linux__
        mounted_ = mount("tmpfs", where.c_str(), "tmpfs", 0, "size=100k") == 0;
        reason_ = errno;
#else
        reason_ = ENOSYS;
#endif
    }
    ~SmallFileSystem() {
#ifdef __linux__
        if (mounted_) {
            umount2(where_.c_str(), MNT_DETACH);
        }
#endif
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return mounted_; }
    int Reason() const { return reason_; }

private:
    fs::path where_;
    bool mounted_ = false;
    int reason_ = 0;
};

// The names of the "d88cut: cannot write NAME: " lines of `err`.
std::set<std::string> FailedNames(const std::string& err) {
    std::set<std::string> names;
    const std::string start = "d88cut: cannot write ";
    for (std::size_t at = err.find(start); at != std::string::npos; at = err.find(start, at + 1)) {
        const std::size_t from = at + start.size();
        names.insert(err.substr(from, err.find(": ", from) - from));
    }
    return names;
}

// A cut into a full file system says which files did not fit, and leaves
// only whole files behind: nothing that a later put would take for an edit.
TEST(Output, CutIntoAFullFileSystemLeavesOnlyWholeFiles) {
    const fs::path scratch = testsupport::ScratchDir();
    const SmallFileSystem small(scratch / "small");
    if (!small.Mounted()) {
        GTEST_SKIP() << "no file system may be mounted here: " << std::strerror(small.Reason());
    }
    const MasterDisk disk(34);
    const std::string image = testsupport::WriteScratchFile("image.d88", disk.ToImage().Serialize());
    const testsupport::RunResult result = testsupport::RunTool({image}, (scratch / "small").string());
    EXPECT_EQ(result.status, 1);
    const std::set<std::string> failed = FailedNames(result.err);
    EXPECT_FALSE(failed.empty()) << result.err;
    EXPECT_EQ(result.err.find("d88cut: cannot remove"), std::string::npos) << result.err;
    std::vector<std::string> whole;
    for (const auto& [name, bytes] : disk.CutFiles()) {
        EXPECT_NE(result.out.find(Cutting(name)), std::string::npos) << name;
        if (failed.count(name) == 0) {
            whole.push_back(name);
            EXPECT_TRUE(testsupport::SameBytes(bytes, testimage::ReadFile((scratch / "small" / name).string())))
                << name;
        }
    }
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(testsupport::ListDir((scratch / "small").string()), whole);
}

// Under a limit on the size of a file (ulimit -f), a write past it fails
// as any write does: each file too big for it is named and removed, the
// cut goes on with the next, every file that fits is whole, and the run
// fails.
TEST(Output, FileSizeLimitLeavesOnlyWholeFiles) {
    if (testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << "a limit on a file's size is a POSIX one";
    }
    constexpr long long LIMIT = 10240;
    const MasterDisk disk(35);
    MasterOutput output = FullOutput(disk);
    RunSetup setup = RunSetup().FileSizeLimit(LIMIT);
    for (const auto& [name, bytes] : disk.CutFiles()) {
        if (static_cast<long long>(bytes.size()) > LIMIT) {
            output.unwritable[name] = std::strerror(EFBIG);
            setup.Discarded(name);
        }
    }
    ASSERT_EQ(output.unwritable.count("DRIVER"), 1u);
    ASSERT_EQ(output.unwritable.count("EFFECT"), 0u);
    Expected expected;
    AddMaster(expected, output);
    ExpectRun(disk.ToImage().Serialize(), expected, setup);
}

// With both streams sent to one file, each line of the standard error
// stream stands where its event happened among the cutting lines.
TEST(Messages, MergedStreamsReadInTheOrderOfEvents) {
    MasterDisk disk(51);
    disk.SetItem(MasterDisk::MA, 5, {60000, 6000});  // MA006 is cut at its buffer's end
    DiskImage image = disk.ToImage();
    image.Remove(3, 3);  // DRIVER's seventh sector
    MasterOutput output = FullOutput(disk);
    output.driver = AreaBuffer(disk, MasterDisk::DRIVER, 6144, MasterDisk::DRIVER.length);
    output.shortReads["DRIVER"] = ShortRead(MasterDisk::DRIVER, 6144);
    output.delivered["DRIVER"] = 6144;
    output.unwritable["MA005"] = DirectoryInTheWay();
    Expected expected;
    AddMaster(expected, output);
    expected.Say(B_LINE);
    ExpectRun(testimage::Concat({image.Serialize(), LabelDisk(DATA_TEXT)}), expected,
              RunSetup()
                  .Prepare([](const fs::path& work) { fs::create_directory(work / "MA005"); })
                  .InTheWay("MA005")
                  .Output(testsupport::StandardOutput::MergedWithErrors));
}

// The files are cut as usual; the lost lines make the run a failure. A
// closed standard output must not hand its descriptor to an output file,
// where the cutting lines would land.
TEST(StandardOutput, ThatCannotBeWrittenIsAnError) {
    if (testsupport::FullDevice().empty()) {
        GTEST_SKIP() << "no device node may be made here";
    }
    const struct {
        const char* what;
        testsupport::StandardOutput output;
        std::string reason;
    } cases[] = {
        // The Windows C library gives no reason for a failed flush.
        {"a full device", testsupport::StandardOutput::DeviceFull,
         std::strerror(testsupport::ToolIsWindowsBuild() ? EIO : ENOSPC)},
        {"closed", testsupport::StandardOutput::Closed, std::strerror(EBADF)}};
    for (const auto& stream : cases) {
        SCOPED_TRACE(stream.what);
        Expected expected;
        const Bytes file = MasterWith(expected, MasterDisk(52));
        expected.Complain("d88cut: cannot write standard output: " + stream.reason + "\n");
        expected.status = 1;
        ExpectRun(file, expected, RunSetup().Output(stream.output));
    }
}

// A pipe whose reader has gone, as `d88cut disk.d88 | head -1` leaves it
// once head has its line: the cut goes on to its last file and then says
// that lines were lost. The short DRIVER area's line flushes the standard
// output part-way, where SIGPIPE would end the run with some files of
// this image in the folder and some of an earlier cut.
TEST(StandardOutput, PipeWhoseReaderHasGoneStillCutsEveryFile) {
    const MasterDisk disk(54);
    DiskImage image = disk.ToImage();
    image.Remove(3, 3);  // DRIVER's seventh sector
    MasterOutput output = FullOutput(disk);
    output.driver = AreaBuffer(disk, MasterDisk::DRIVER, 6144, MasterDisk::DRIVER.length);
    output.shortReads["DRIVER"] = ShortRead(MasterDisk::DRIVER, 6144);
    output.delivered["DRIVER"] = 6144;
    Expected expected;
    AddMaster(expected, output);
    // The Windows C library says EINVAL of a closed pipe.
    const int reason = testsupport::ToolIsWindowsBuild() ? EINVAL : EPIPE;
    expected.Complain("d88cut: cannot write standard output: " + std::string(std::strerror(reason)) + "\n");
    expected.status = 1;
    ExpectRun(image.Serialize(), expected, RunSetup().Prepare([](const fs::path& work) {
                                                         // An earlier cut of another image.
                                                         for (const auto& [name, bytes] : MasterDisk(55).CutFiles()) {
                                                             testimage::WriteFile((work / name).string(), bytes);
                                                         }
                                                     })
                                               .Output(testsupport::StandardOutput::ReaderGone));
}

// Image names in scripts that no Windows ANSI code page holds all of; in a
// line to a file, in Shift_JIS where it has the characters (the Greek
// letters but the accented iota and the final sigma), escaped where not.
TEST(CommandLine, ImageNamesInAnyScript) {
    const struct {
        const char* name;
        std::string shown;  // of ../missing-NAME
    } cases[] = {
        {u8"\u30c7\u30a3\u30b9\u30af.d88", "../missing-\x83\x66\x83\x42\x83\x58\x83\x4e.d88"},  // Japanese
        {u8"\u03b4\u03af\u03c3\u03ba\u03bf\u03c2.d88",                                          // Greek
         "'../missing-\x83\xc2'$'\\316\\257''\x83\xd0\x83\xc8\x83\xcd'$'\\317\\202''.d88'"},
        {u8"\ub514\uc2a4\ud06c.d88", "'../missing-'$'\\353\\224\\224\\354\\212\\244\\355\\201\\254''.d88'"},  // Korean
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Expected expected;
        ExpectRun(MasterWith(expected, MasterDisk(53)), expected, RunSetup().ImageName(c.name));
        const std::string path = std::string("../missing-") + c.name;
        const testsupport::RunResult missing = testsupport::RunTool({path}, WorkDir().string());
        EXPECT_EQ(missing.err, OPEN_FAILED + "d88cut: " + c.shown + ": " + std::strerror(ENOENT) + "\n");
        EXPECT_EQ(missing.status, 1);
    }
}

TEST(CommandLine, AnythingButOneArgumentGetsTheUsageLine) {
    const fs::path work = WorkDir();
    const std::vector<std::vector<std::string>> argumentLists = {{}, {"a.d88", "b.d88"}};
    for (const auto& args : argumentLists) {
        const testsupport::RunResult result = testsupport::RunTool(args, work.string());
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Usage: " + testsupport::ToolProgramName() +
                                  " [d88file]\nTry 'd88cut --help' for more information.\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_TRUE(fs::is_empty(work));
}

}  // namespace
