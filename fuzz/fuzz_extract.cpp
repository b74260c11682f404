// Lists the input image and then runs the tool on it exactly as d88cut
// does, in a scratch folder of its own, each from the state a fresh process
// has, and checks what a fault would break: the list's format, the lines of
// both streams, the status, and the size of every file against the item
// tables read independently and against the list; then cuts and lists it
// with --salvage.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/run.h"
#include "cut/cut.h"
#include "d88builder.h"
#include "disk/labels.h"
#include "disk/master_layout.h"
#include "fuzz_input.h"
#include "list_records.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using fuzzing::Check;
using fuzzing::Fresh;
using fuzzing::RunCapturingStreams;
using listing::Lines;

namespace {

// The title's layout as the image builder states it, apart from the tool's.
using Layout = testimage::MasterDisk;
constexpr int ITEMS = Layout::ITEMS;

// The message that the tool writes for a disk of this kind.
std::string MessageFor(DiskKind kind) { return TextOf(RecognisedLine(kind)).japanese; }

std::set<std::string> OutputNames() {
    std::set<std::string> names = {"DRIVER", "EFFECT"};
    for (int j = 0; j < ITEMS; ++j) {
        names.insert(Layout::ItemName("MA", j));
        names.insert(Layout::ItemName("MB", j));
    }
    return names;
}

const std::set<std::string> OUTPUTS = OutputNames();

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Cutting(const std::string& name) { return "cutting ... " + name + "\n"; }

// The standard output is a sequence of recognitions; after the A line
// come DRIVER and EFFECT (each may be missing), then the sixty items in
// order, or nothing more at all when the MA or MB area was unreadable.
// Returns whether the output ended inside a master disk.
bool CheckStandardOutput(const std::vector<std::string>& out) {
    const std::string aLine = MessageFor(DiskKind::Master);
    std::size_t i = 0;
    while (i < out.size()) {
        const std::string& line = out[i++];
        if (line != aLine) {
            const bool isALabelLine = std::any_of(std::begin(DISK_LABELS), std::end(DISK_LABELS),
                                                  [&](const DiskLabel& label) { return line == MessageFor(label.kind); });
            Check(isALabelLine, "the standard output holds only the tool's lines");
            continue;
        }
        for (const char* area : {"DRIVER", "EFFECT"}) {
            if (i < out.size() && out[i] == Cutting(area)) {
                ++i;
            }
        }
        if (i == out.size() || out[i] != Cutting("MA001")) {
            Check(i == out.size(), "an extraction without items ends the run");
            return true;
        }
        for (int j = 0; j < ITEMS; ++j) {
            for (const char* series : {"MA", "MB"}) {
                Check(i < out.size() && out[i] == Cutting(Layout::ItemName(series, j)), "the items come in order");
                ++i;
            }
        }
    }
    return false;
}

void CheckStandardError(const std::vector<std::string>& err) {
    for (const std::string& line : err) {
        Check(StartsWith(line, "d88cut: short read of ") || StartsWith(line, "d88cut: item ") ||
                  StartsWith(line, "d88cut: cannot write ") || StartsWith(line, "d88cut: "),
              "the standard error stream holds only the tool's lines");
    }
}

std::string NothingRead(const Layout::Area& area) {
    return "d88cut: short read of " + std::string(area.name) + " area: 0 of " + std::to_string(area.length) + " bytes\n";
}

bool SaysWhyTheRunFailed(const std::vector<std::string>& err) {
    return HasLine(err, NothingRead(Layout::MA)) || HasLine(err, NothingRead(Layout::MB)) ||
           std::any_of(err.begin(), err.end(), [](const std::string& line) {
               return StartsWith(line, "d88cut: cannot write ") || line.find(" holds no D88 image") != std::string::npos;
           });
}

// The item tables that the files on disk were cut from: those of the last
// master disk whose MA and MB areas were read, found by a reader of our
// own as the tool finds them. False when no master got as far.
struct Tables {
    std::uint8_t ma[AREA_BUFFER_SIZE];
    std::uint8_t mb[AREA_BUFFER_SIZE];
};

// The run of sectors of `area`, read as the tool reads it.
int ReadRun(D88Reader& reader, const Layout::Area& area, std::uint8_t* buffer, int length) {
    return reader.ReadSectors(area.firstTrack, area.C(), area.H(), area.firstR, 3, buffer, length);
}

bool ReadTables(const char* path, Tables& tables) {
    static D88Reader reader;
    static std::uint8_t label[Layout::LABEL.length];
    static Tables read;
    Fresh(reader);
    Check(reader.Open(path), "the input opens");
    bool found = false;
    for (int i = 0; i < reader.GetDiskCount(); ++i) {
        reader.SelectDisk(i);
        const Layout::Area& labelSector = Layout::LABEL;
        const DiskLabel* disk = RecognizeLabel(
            label, reader.ReadSector(labelSector.firstTrack, labelSector.C(), labelSector.H(), labelSector.firstR,
                                     3, label, labelSector.length));
        if (disk == nullptr || disk->kind != DiskKind::Master) {
            continue;
        }
        reader.SetSectorRange(1, Layout::SECTORS_PER_TRACK);
        std::fill(std::begin(read.ma), std::end(read.ma), std::uint8_t{0});
        std::fill(std::begin(read.mb), std::end(read.mb), std::uint8_t{0});
        if (ReadRun(reader, Layout::MA, read.ma, Layout::MA.length) == 0 ||
            ReadRun(reader, Layout::MB, read.mb, Layout::MB.length) == 0) {
            break;
        }
        tables = read;
        found = true;
    }
    reader.Open(nullptr);
    return found;
}

// The tool's output files in the folder, by name, with their sizes: read
// once with one listing of the folder, rather than asking after every name.
using Outputs = std::map<std::string, std::uintmax_t>;

Outputs OutputsOnDisk() {
    Outputs outputs;
    for (const auto& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (OUTPUTS.count(name) == 1) {
            outputs[name] = entry.file_size();
        }
    }
    return outputs;
}

// Each item is its table entry's size, unless the entry reaches past the
// buffer: then it is cut to the buffer's end, and a line says so.
void CheckItems(const Outputs& outputs, const std::uint8_t* table, const char* series, const std::vector<std::string>& err) {
    for (int j = 0; j < ITEMS; ++j) {
        const std::string name = Layout::ItemName(series, j);
        const int offset = table[4 * j] | table[4 * j + 1] << 8;
        const int size = table[4 * j + 2] | table[4 * j + 3] << 8;
        const int room = AREA_BUFFER_SIZE - offset;
        const auto file = outputs.find(name);
        Check(file != outputs.end(), "every item of the last extraction is there");
        Check(file->second == static_cast<std::uintmax_t>(std::min(size, room)), "each item is cut as its entry says");
        if (size > room) {
            std::ostringstream line;
            line << "d88cut: item " << name << " cut to " << room << " of " << size << " bytes\n";
            Check(HasLine(err, line.str()), "a cut item is named");
        }
    }
}

void CheckFiles(const Outputs& outputs, const char* path, const std::vector<std::string>& err) {
    const auto whole = [&](const Layout::Area& area) {
        const auto file = outputs.find(area.name);
        return file == outputs.end() || file->second == static_cast<std::uintmax_t>(area.length);
    };
    Check(whole(Layout::DRIVER), "DRIVER is whole or absent");
    Check(whole(Layout::EFFECT), "EFFECT is whole or absent");
    static Tables tables;
    if (ReadTables(path, tables)) {
        CheckItems(outputs, tables.ma, "MA", err);
        CheckItems(outputs, tables.mb, "MB", err);
    } else {
        Check(outputs.count("MA001") == 0 && outputs.count("MB001") == 0, "no items without a master's tables");
    }
}

// The folder as a fresh run finds it: empty, with no file of an earlier
// input. Files are removed alone: remove_all would first try each as a
// folder.
void RemoveEveryFile() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.is_directory(ignored)) {
            fs::remove_all(entry.path(), ignored);
        } else {
            fs::remove(entry.path(), ignored);
        }
    }
}

// The list of the input, made in the empty folder before the cut: it
// follows its format, writes no file and says nothing on the standard
// error. Returns the size it gives each file that a cut would make.
std::map<std::string, long long> ListedSizes(const char* path) {
    fuzzing::StartAsAFreshProcess();
    const fuzzing::Run run = RunCapturingStreams({"d88cut", "--list", path});
    const std::vector<listing::Record> records = listing::Records(run.out);
    const bool noImage = !records.empty() && records[0] == listing::Record{"images", "0"};
    Check(run.err == (noImage ? "d88cut: " + std::string(path) + " holds no D88 image\n" : ""),
          "the list of an image file that opens says nothing on the standard error, or that it holds no image");
    Check(fs::is_empty("."), "the list writes no file");
    Check(listing::FirstMalformed(records).empty(), "every line of the list follows the format");
    Check(run.status == (listing::CutStops(records) ? EXIT_FAILED : EXIT_OK), "the list fails exactly where a cut would stop");
    return listing::SizesOfACut(records);
}

// The list gives every file that the cut made the size the cut gave it.
void CheckListedSizes(const std::map<std::string, long long>& sizes, const Outputs& outputs) {
    for (const std::string& name : OUTPUTS) {
        const auto cut = outputs.find(name);
        const auto listed = sizes.find(name);
        const bool missing = cut == outputs.end();
        Check(missing == (listed == sizes.end()), "the list gives a size to exactly the files the cut made");
        Check(missing || cut->second == static_cast<std::uintmax_t>(listed->second), "each size the list gives is the cut's");
    }
}

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A salvage's line of a file it gives less than whole: with holes, with
// bytes read with errors, past its area or cut to fit its buffer; or of an
// item it cannot place.
bool SaysAFileLacks(const std::string& line) {
    return EndsWith(line, " bytes missing, cut as zeros\n") || Holds(line, " bytes missing, cut as zeros (") ||
           Holds(line, " bytes read with errors (") || EndsWith(line, " area, cut as zeros\n") ||
           StartsWith(line, "d88cut: item ") || EndsWith(line, ": not cut, its table entry is missing\n");
}

// The input cut again with --salvage, after the plain cut's files are gone:
// only its own lines, status 1 exactly where a file lacks bytes or a write
// failed, and the same status as its list; DRIVER and EFFECT are cut whole
// for every master disk.
void CheckSalvage(const char* path) {
    RemoveEveryFile();
    fuzzing::StartAsAFreshProcess();
    const fuzzing::Run list = RunCapturingStreams({"d88cut", "--list", "--salvage", path});
    fuzzing::StartAsAFreshProcess();
    const fuzzing::Run run = RunCapturingStreams({"d88cut", "--salvage", path});
    const std::vector<std::string> err = Lines(run.err);
    bool lacking = false;
    bool writeFailed = false;
    for (const std::string& line : err) {
        // A file of no image at all fails, salvaged or not.
        lacking |= SaysAFileLacks(line) || EndsWith(line, " holds no D88 image\n");
        writeFailed |= StartsWith(line, "d88cut: cannot write ");
        Check(SaysAFileLacks(line) || StartsWith(line, "d88cut: item ") || StartsWith(line, "d88cut: cannot write ") ||
                  StartsWith(line, "d88cut: "),
              "a salvage's standard error holds only its lines");
    }
    Check(run.status == (lacking || writeFailed ? EXIT_FAILED : EXIT_OK), "a salvage fails exactly where a line says why");
    Check(writeFailed || list.status == run.status, "the salvage's list fails exactly where the salvage does");
    const Outputs outputs = OutputsOnDisk();
    const bool master = HasLine(Lines(run.out), MessageFor(DiskKind::Master));
    for (const Layout::Area* area : {&Layout::DRIVER, &Layout::EFFECT}) {
        const auto file = outputs.find(area->name);
        Check(writeFailed || master == (file != outputs.end()), "a salvage cuts DRIVER and EFFECT of every master disk");
        Check(file == outputs.end() || file->second == static_cast<std::uintmax_t>(area->length), "each whole");
    }
}

// The cut's files in the folder, by name, with their bytes.
std::map<std::string, std::string> FilesOnDisk() {
    std::map<std::string, std::string> files;
    for (const auto& [name, size] : OutputsOnDisk()) {
        std::ifstream in(name, std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// What a salvage of `dumps` gives, in an emptied folder.
struct Salvaged {
    fuzzing::Run run;
    std::map<std::string, std::string> files;
};

Salvaged SalvageOf(std::vector<const char*> dumps) {
    RemoveEveryFile();
    fuzzing::StartAsAFreshProcess();
    dumps.insert(dumps.begin(), {"d88cut", "--salvage"});
    const fuzzing::Run run = RunCapturingStreams(dumps);
    return Salvaged{run, FilesOnDisk()};
}

// The input read as two dumps of one disk: a salvage of it twice over is
// its salvage alone, lines, status and files; a merge of it with itself
// either fails with a line or writes an image whose salvage gives the
// files of the input's salvage.
void CheckSeveralDumps(const char* path, std::size_t size) {
    const Salvaged alone = SalvageOf({path});
    const Salvaged twice = SalvageOf({path, path});
    Check(twice.run.status == alone.run.status && twice.run.out == alone.run.out && twice.run.err == alone.run.err,
          "a salvage of one dump twice over says what its salvage alone says");
    Check(twice.files == alone.files, "and gives the same files");
    // A merge looks up every record of a track among the others: the long
    // tracks of the long corpus would take it minutes.
    if (size > 300000) {
        return;
    }
    RemoveEveryFile();
    fuzzing::StartAsAFreshProcess();
    const fuzzing::Run merge = RunCapturingStreams({"d88cut", "--merge=merged.d88", path, path});
    Check(merge.status == EXIT_OK || merge.status == EXIT_FAILED, "the merge's status is 0 or 1");
    Check(merge.status == EXIT_FAILED ? !merge.err.empty() : merge.err.empty(), "a merge fails exactly with a line");
    Check((merge.status == EXIT_OK) == fs::exists("merged.d88"), "a merge writes its image exactly when it succeeds");
    if (merge.status != EXIT_OK) {
        return;
    }
    // Out of the folder that the salvage empties, beside the input.
    const std::string image = (fuzzing::ScratchRoot() / ("d88fuzz-merged-" + std::to_string(::getpid()) + ".d88")).string();
    fs::rename("merged.d88", image);
    const Salvaged merged = SalvageOf({image.c_str()});
    fs::remove(image);
    Check(merged.files == alone.files, "the merged image's salvage gives the files of the dump's salvage");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::WorkInScratchFolder("d88fuzz-out-");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RemoveEveryFile();
    const fuzzing::InputFile input(data, size);
    const std::map<std::string, long long> listed = ListedSizes(input.Path());
    fuzzing::StartAsAFreshProcess();
    const fuzzing::Run run = RunCapturingStreams({"d88cut", input.Path()});
    const std::vector<std::string> out = Lines(run.out);
    const std::vector<std::string> err = Lines(run.err);
    Check(run.status == EXIT_OK || run.status == EXIT_FAILED, "the status is 0 or 1");
    CheckStandardError(err);
    const bool endedInsideAMaster = CheckStandardOutput(out);
    Check((run.status == EXIT_FAILED) == SaysWhyTheRunFailed(err), "status 1 exactly when a line says why");
    Check(!endedInsideAMaster || run.status == EXIT_FAILED, "a master without items fails the run");
    const Outputs outputs = OutputsOnDisk();
    CheckFiles(outputs, input.Path(), err);
    CheckListedSizes(listed, outputs);
    CheckSalvage(input.Path());
    CheckSeveralDumps(input.Path(), size);
    return 0;
}
