// `d88cut --put --json`: one document on the standard output in place of
// the put's lines there, in the shape doc/put-json.md gives. Each row runs
// the put twice, with and without --json: the status and the lines on the
// standard error stream are the same, and each refusal's `text` is one of
// those lines, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "d88builder.h"
#include "testsupport.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;
using testsupport::Files;
using testsupport::Pattern;
using testsupport::RunResult;

namespace {

// Holds one put to run and the document it is to give. The test writes the image once, then for
// each of two runs builds a fresh folder from the sample files, lets `edit` change them, and runs
// the tool, the second time with --json. It then compares the runs with each other, the refusals'
// texts with the error lines, and the rest of the document with `document`. Rows fill the fields
// by position, so a new field belongs at the end with a default.
struct PutJsonCase {
    const char* what;
    // Called once for each run, before the map is written to disk, so it must do the same work
    // twice. The folder `files` already exists in the work folder by then, and a name erased from
    // the map is not written there.
    std::function<void(Files&, const fs::path&)> edit;  // the folder's files, and the work folder
    // The document but each refusal's `text`; "IMAGE" in a string for the
    // image's path.
    std::string document;
    // Placed before --json and `args` on the command line.
    std::vector<std::string> options = {};
    std::function<Bytes()> image = nullptr;  // none for the sample master disk
    // The refusals' texts where they are not the lines of the standard
    // error stream as written (which are Shift_JIS on a file).
    std::vector<std::string> texts = {};
    // The put option has to stay first in a row's own list: the test reads args[0] to tell whether
    // new.d88 is the file to look for.
    std::vector<std::string> args = {"--put=new.d88", "-d", "files", "IMAGE"};
    // Why the row cannot hold where the tool is a Windows build, or null.
    const char* notOnWindows = nullptr;
    // Words of the lines on the standard error stream that tell no refusal,
    // and so are in the document as no `text`; null where every line does.
    const char* note = nullptr;
};

// GoogleTest finds this by the argument's type and prints the row's name in a failure instead of a
// dump of the struct's bytes.
void PrintTo(const PutJsonCase& c, std::ostream* os) { *os << c.what; }

// Built on first use, so it is ready both for the rows, whose expected numbers come from it, and
// for the test body. Rows that need a faulty disk change the image that ToImage returns, not this
// disk.
const MasterDisk& Sample() {
    static const MasterDisk disk(101);
    return disk;
}

// Returns a new map on each call, so an edit made for one run does not reach the other run or
// another row.
Files SampleFiles() {
    Files files;
    for (const auto& [name, bytes] : Sample().CutFiles()) {
        files[name] = bytes;
    }
    return files;
}

// Sums the sizes of the unedited items of one series, for rows whose expected numbers depend on
// the sample. A missing item makes at() throw rather than count as 0 bytes.
long long ItemBytes(const char* series) {
    long long total = 0;
    const Files files = SampleFiles();
    for (int j = 0; j < MasterDisk::ITEMS; ++j) {
        total += static_cast<long long>(files.at(MasterDisk::ItemName(series, j)).size());
    }
    return total;
}

// The search goes on after the inserted text, so `to` may itself contain `from`: with "/x/IMAGE"
// put for "IMAGE", the new IMAGE is passed over and the loop ends. `from` must not be empty, as an
// empty string is found at each position and the loop would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A line counts once its '\n' is found: "a\n\n" gives "a" and "", empty text gives no lines, and
// "a\nb" gives "a" alone.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class PutJsonTest : public ::testing::TestWithParam<PutJsonCase> {};

TEST_P(PutJsonTest, TellsWhatThePutDidAsItsLinesDo) {
    const PutJsonCase& c = GetParam();
    if (c.notOnWindows != nullptr && testsupport::ToolIsWindowsBuild()) {
        GTEST_SKIP() << c.notOnWindows;
    }
    const std::string imagePath =
        testsupport::WriteScratchFile("image.d88", c.image ? c.image() : Sample().ToImage().Serialize());
    const fs::path scratch = testsupport::ScratchDir();
    RunResult runs[2];
    bool written[2] = {};
    // `json` is 0 for the run with plain lines and 1 for the run with --json, and indexes both
    // arrays. Inside this loop it hides the nlohmann type of that name. Each run has its own work
    // folder, so a new.d88 left by the first cannot be taken for the second's.
    for (int json = 0; json < 2; ++json) {
        const fs::path work = scratch / (json ? "json" : "lines");
        fs::create_directories(work / "files");
        Files files = SampleFiles();
        // Comes before the files are written, so that an edit can drop a file and put a folder at
        // its name.
        c.edit(files, work);
        for (const auto& [name, bytes] : files) {
            testimage::WriteFile((work / "files" / name).string(), bytes);
        }
        std::vector<std::string> args = c.options;
        if (json) {
            args.push_back("--json");
        }
        for (const std::string& arg : c.args) {
            args.push_back(Replaced(arg, "IMAGE", imagePath));
        }
        runs[json] = testsupport::RunTool(args, work.string());
        // A folder at new.d88, which one row makes, does not count as written.
        written[json] = fs::is_regular_file(work / "new.d88");
    }
    EXPECT_EQ(runs[1].status, runs[0].status);
    EXPECT_EQ(runs[1].err, runs[0].err) << "the lines on the standard error stream stay";
    // Throws on output that is not JSON, empty output included, which fails the row before back()
    // is called on an empty string.
    json document = json::parse(runs[1].out);
    EXPECT_EQ(runs[1].out.back(), '\n');
    EXPECT_EQ(runs[1].out.find('\n'), runs[1].out.size() - 1) << "one line";
    std::vector<std::string> texts;
    // Each text is taken out here and checked on its own, so that what is left can equal the row's
    // document, which has none. Were "refused" absent, [] would add a null: no turns here, but a
    // mismatch with the expected array further down.
    for (json& refusal : document["refused"]) {
        texts.push_back(refusal["text"].get<std::string>());
        refusal.erase("text");
    }
    std::vector<std::string> refusals;
    for (const std::string& line : LinesOf(runs[1].err)) {
        if (c.note == nullptr || line.find(c.note) == std::string::npos) {
            refusals.push_back(line);
        }
    }
    EXPECT_EQ(texts, c.texts.empty() ? refusals : c.texts);
    // At least one line must have been filtered out; otherwise a row would pass though its note
    // was never printed.
    if (c.note != nullptr) {
        EXPECT_NE(refusals.size(), LinesOf(runs[1].err).size()) << "a line of the note";
    }
    // Compared as parsed values: the order of keys in an object does not matter, the order of
    // refusals, files and areas does.
    EXPECT_EQ(document, json::parse(Replaced(c.document, "IMAGE", imagePath)));
    // The document's claim is held against the disk. "would-write" and "not-written" both call for
    // no new.d88, and so does a put to another name.
    EXPECT_EQ(written[1], document["target"]["result"] == "written" && c.args[0] == "--put=new.d88");
    EXPECT_EQ(written[1], written[0]);
}

void NoEdit(Files&, const fs::path&) {}

// The new bytes have the old length, which keeps the change "in-place"; a changed length has the
// series rebuilt.
void Ma007InPlace(Files& f, const fs::path&) { f["MA007"] = Pattern(f["MA007"].size(), 3); }

// The 100 and the 1 are the bytes by which the rows grow MA002 and MB030. A row that grows a
// series by another number cannot use these placeholders.
std::string Rebuilt(const char* change) {
    return Replaced(Replaced(change, "MA_USED", std::to_string(ItemBytes("MA") + 100)), "MB_USED",
                    std::to_string(ItemBytes("MB") + 1));
}

// Track 26 is C 13 H 0 (2 * 13 + 0). R 3 is gone and R 5 keeps 300 bytes, which the damaged-area
// row expects as "held" 0 and 300.
Bytes DamagedMa() {
    DiskImage image = Sample().ToImage();
    image.Remove(26, 3);
    image.Find(26, 5)->data.resize(300);
    return image.Serialize();
}

// The files and the record of holes that a salvage of the sample with MA's
// C 13 H 0 R 3 missing cuts, made in `work`.
void SalvagedFiles(Files& f, const fs::path& work) {
    const std::string damaged = (work / "damaged.d88").string();
    testimage::WriteFile(damaged, DamagedMa());
    fs::create_directories(work / "salvaged");
    ASSERT_EQ(testsupport::RunTool({"--salvage", "-d", "salvaged", damaged}, work.string()).status, 1);
    // Replaces the whole map, so the put sees the salvage's files and not the sample's.
    f = testsupport::ReadFolder((work / "salvaged").string());
    // Without the record the row would no longer test how a put fills holes.
    ASSERT_EQ(f.count(".d88cut-salvage"), 1U);
}

// The same disk twice in one file; images count from 1, hence the expected masters [1,2].
Bytes TwoMasterDisks() {
    const Bytes one = Sample().ToImage().Serialize();
    return testimage::Concat({one, one});
}

// The master disk comes second, so "-i 1" names the data disk and the refusal lists masters [2].
Bytes DataThenMaster() {
    return testimage::Concat({testimage::LabelDisk(testimage::DATA_LABEL_TEXT).Serialize(), Sample().ToImage().Serialize()});
}

// The image's size ends 600 bytes before MB's last sector does.
Bytes MbPastTheImage() {
    DiskImage image = Sample().ToImage();
    // The full size is measured by a first Serialize, before the field is lowered; the second one
    // gives the image with the smaller size in it.
    image.sizeField = static_cast<std::uint32_t>(image.Serialize().size() - 600);
    return image.Serialize();
}

// Starts with a comma and closes the outer brace, so it fits only straight after the "refused"
// array. The target is fixed as new.d88; a row with another target spells out its document.
const char* const NOTHING_WRITTEN = R"(,"files":[],"areas":[],"changed":false,"target":{"name":"new.d88","result":"not-written"}})";

// `refusals` is the objects joined by commas, without brackets. `dryRun` is pasted as a bare JSON
// word, so it must be "true" or "false". A refused dry run also ends in "not-written", not
// "would-write".
std::string Refused(const std::string& refusals, const char* dryRun = "false") {
    return std::string(R"({"format":1,"dry_run":)") + dryRun + R"(,"refused":[)" + refusals + "]" + NOTHING_WRITTEN;
}

// Test names are made from `what`, and GoogleTest requires them to be unique within the suite, so
// two rows may not come out of CaseName alike.
INSTANTIATE_TEST_SUITE_P(
    Put, PutJsonTest,
    ::testing::Values(
        PutJsonCase{"nothing changed", NoEdit,
                    R"({"format":1,"dry_run":false,"refused":[],"files":[],"areas":[],"changed":false,)"
                    R"("target":{"name":"new.d88","result":"written"}})"},
        PutJsonCase{"an item in place", Ma007InPlace,
                    R"({"format":1,"dry_run":false,"refused":[],"files":[{"name":"MA007","area":"MA"}],)"
                    R"("areas":[{"name":"MA","change":"in-place"}],"changed":true,"target":{"name":"new.d88","result":"written"}})"},
        PutJsonCase{"a dry run would write", Ma007InPlace, R"({"format":1,"dry_run":true,"refused":[],"files":[{"name":"MA007","area":"MA"}],)"
                                                           R"("areas":[{"name":"MA","change":"in-place"}],"changed":true,"target":{"name":"new.d88","result":"would-write"}})",
                    {"-n"}},
        PutJsonCase{"DRIVER whole, a series in place and one rebuilt, in cut order",
                    [](Files& f, const fs::path&) {
                        // One byte longer, which has MB rebuilt and matches the 1 added for
                        // MB_USED. The edits run MB, DRIVER, MA, while the document lists DRIVER,
                        // MA, MB: its order does not follow the edits.
                        f["MB030"] = Pattern(f["MB030"].size() + 1, 4);
                        // Flipping all eight bits makes the byte differ whatever it was.
                        f["DRIVER"][100] ^= 0xFF;
                        f["MA002"] = Pattern(f["MA002"].size(), 9);
                    },
                    Rebuilt(R"({"format":1,"dry_run":false,"refused":[],"files":[{"name":"DRIVER","area":"DRIVER"},)"
                            R"({"name":"MA002","area":"MA"},{"name":"MB030","area":"MB"}],)"
                            R"("areas":[{"name":"DRIVER","change":"whole"},{"name":"MA","change":"in-place"},)"
                            R"({"name":"MB","change":"rebuilt","used":MB_USED,"room":55688}],"changed":true,)"
                            R"("target":{"name":"new.d88","result":"written"}})")},
        PutJsonCase{"a grown item rebuilds its series", [](Files& f, const fs::path&) { f["MA002"] = Pattern(f["MA002"].size() + 100, 9); },
                    Rebuilt(R"({"format":1,"dry_run":false,"refused":[],"files":[{"name":"MA002","area":"MA"}],)"
                            R"("areas":[{"name":"MA","change":"rebuilt","used":MA_USED,"room":61064}],"changed":true,)"
                            R"("target":{"name":"new.d88","result":"written"}})")},
        PutJsonCase{"a salvage put into a whole copy takes its holes' bytes, which is no refusal",
                    SalvagedFiles,
                    R"({"format":1,"dry_run":false,"refused":[],"files":[],"areas":[],"changed":false,)"
                    R"("target":{"name":"new.d88","result":"written"}})",
                    {},
                    nullptr,
                    {},
                    {"--put=new.d88", "-d", "files", "IMAGE"},
                    nullptr,
                    "the salvage lacked taken from"},
        PutJsonCase{"a file of the wrong length", [](Files& f, const fs::path&) { f["EFFECT"].resize(1000); },
                    Refused(R"({"what":"wrong-length","file":"EFFECT","size":1000,"length":1280})")},
        PutJsonCase{"a refusal in Japanese, its text in UTF-8 from a stream of Shift_JIS",
                    [](Files& f, const fs::path&) { f["EFFECT"].resize(1000); },
                    Refused(R"({"what":"wrong-length","file":"EFFECT","size":1000,"length":1280})"),
                    {"--lang=ja"},
                    nullptr,
                    {"d88cut: EFFECT は 1000 バイトです. その領域はちょうど 1280 バイトです"}},
        PutJsonCase{"a refusal in a dry run, two faults in cut order",
                    [](Files& f, const fs::path&) {
                        // These two items alone take 40000 + 30000 = 70000 bytes, more than the
                        // room of 61064, so the series cannot fit whatever the others hold. The
                        // expected "needed" is the sample's total plus 70000 less the two old
                        // sizes.
                        f["MA001"] = Pattern(40000, 2);
                        f["MA003"] = Pattern(30000, 1);
                        // Changed last but expected first, 17000 bytes against 17408.
                        f["DRIVER"].resize(17000);
                    },
                    Refused(R"({"what":"wrong-length","file":"DRIVER","size":17000,"length":17408},)"
                            R"({"what":"items-do-not-fit","area":"MA","needed":)" +
                                std::to_string(ItemBytes("MA") + 70000 - static_cast<long long>(SampleFiles()["MA001"].size()) -
                                               static_cast<long long>(SampleFiles()["MA003"].size())) +
                                R"(,"room":61064,"grown":[{"file":"MA001","size":40000,"was":)" +
                                std::to_string(SampleFiles()["MA001"].size()) + R"(},{"file":"MA003","size":30000,"was":)" +
                                std::to_string(SampleFiles()["MA003"].size()) + "}]}",
                            "true"),
                    {"-n"}},
        PutJsonCase{"a damaged area", Ma007InPlace, Refused(R"({"what":"damaged-area","area":"MA","missing":[{"c":13,"h":0,"r":3,"held":0,"needed":1024},)"
                                                            R"({"c":13,"h":0,"r":5,"held":300,"needed":1024}]})"),
                    {},
                    DamagedMa},
        PutJsonCase{"bytes that would land outside the image",
                    [](Files& f, const fs::path&) { f["MB007"] = Pattern(f["MB007"].size(), 3); },
                    Refused(R"({"what":"unsafe","area":"MB","c":23,"h":0,"r":5,"lands_on":"outside-image"})"),
                    {},
                    MbPastTheImage},
        PutJsonCase{"the new file named as the image", NoEdit, R"({"format":1,"dry_run":false,"refused":[{"what":"target-is-image","target":"IMAGE"}],"files":[],"areas":[],)"
                                                               R"("changed":false,"target":{"name":"IMAGE","result":"not-written"}})",
                    {},
                    nullptr,
                    {},
                    {"--put=IMAGE", "-d", "files", "IMAGE"}},
        PutJsonCase{"a folder at the new file's name", [](Files&, const fs::path& work) { fs::create_directories(work / "new.d88"); },
                    Refused(R"({"what":"cannot-write-target","target":"new.d88","reason":"folder"})")},
        PutJsonCase{"two master disks", NoEdit, Refused(R"({"what":"many-master-disks","masters":[1,2]})"), {}, TwoMasterDisks},
        PutJsonCase{"-i naming a data disk", NoEdit, Refused(R"({"what":"not-master-disk","image":1,"masters":[2]})"), {"-i", "1"}, DataThenMaster},
        PutJsonCase{"no master disk", NoEdit, Refused(R"({"what":"no-master-disk","masters":[]})"), {}, [] { return testimage::LabelDisk(testimage::USER_LABEL_TEXT).Serialize(); }},
        PutJsonCase{"an item file that is a folder",
                    [](Files& f, const fs::path& work) {
                        // Erased first, or the test would go on to write a file at the folder's
                        // name.
                        f.erase("MA007");
                        fs::create_directories(work / "files" / "MA007");
                    },
                    Refused(R"({"what":"cannot-read","path":"files/MA007"})")},
        PutJsonCase{"a salvage record that cannot be read", [](Files& f, const fs::path&) { f[".d88cut-salvage"] = testsupport::ToBytes("nonsense\n"); },
                    Refused(R"({"what":"bad-salvage-record","path":"files/.d88cut-salvage","line":1,"reason":"bad-version"})")},
        PutJsonCase{"a file not named as the cut names it, and nothing else changed",
                    [](Files& f, const fs::path&) { f["ma007"] = f["MA007"]; f.erase("MA007"); },
                    R"({"format":1,"dry_run":false,"refused":[{"what":"not-a-cut-name","name":"ma007"}],"files":[],"areas":[],)"
                    R"("changed":false,"target":{"name":"new.d88","result":"written"}})",
                    {},
                    nullptr,
                    {},
                    {"--put=new.d88", "-d", "files", "IMAGE"},
                    "its file system opens ma007 by the name MA007"},
        PutJsonCase{"a folder that is not there, told as an error", NoEdit, R"({"format":1,"dry_run":false,"refused":[{"what":"error"}],"files":[],"areas":[],"changed":false,)"
                                                                            R"("target":{"name":"new.d88","result":"not-written"}})",
                    {},
                    nullptr,
                    {},
                    {"--put=new.d88", "-d", "nowhere", "IMAGE"}}),
    [](const auto& row) { return testsupport::CaseName(row.param.what); });

}  // namespace
