// The put, aware of the structure: a sound master disk does not fit in a
// small input, so the input is a recipe. It gives the seed of a master disk
// built with the image builder, changes to its item tables, a change to its
// structure (a sector removed or cut short, a track entry pointed
// elsewhere), and the files to change and how. The target cuts the image,
// puts the cut back unchanged (the copy must be byte-identical), puts the
// changed files back and cuts the result again (it must give them), and
// checks that the new image differs from the old one only inside sector
// data, never in a header. All of that runs in memory, on the master disk
// model and the put's plan, and the image is made from the builder's image
// of the seed, kept, with the recipe's changes made in place. One input in
// FILE_SYSTEM_EVERY also runs the whole tool on files (a put refused writes
// nothing and leaves no temporary file, and a put done writes the image the
// plan gave) and checks the image made in place against the builder's.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "d88builder.h"
#include "fuzz_input.h"
#include "master_model.h"
#include "put.h"
#include "recognition.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using fuzzing::ArgumentSource;
using fuzzing::Check;
using testimage::Bytes;
using testimage::DiskImage;
using testimage::MasterDisk;
using testimage::PutU16Le;
using testimage::PutU32Le;

namespace {

// The files of a cut, or of a folder: for each name a cut of the title's
// master disk gives, whether there is such a file and its bytes. Kept from
// one input to the next, so that the bytes cost no allocation once grown.
class Files {
public:
    static constexpr int NAMES = 2 + 2 * MasterDisk::ITEMS;

    // The place of `name` among the names, or -1 when no cut gives it.
    static int PlaceOf(const std::string& name);
    static const std::string& NameAt(int place) { return Names()[static_cast<std::size_t>(place)]; }

    void Clear() { present.fill(false); }
    void Put(int place, const std::uint8_t* bytes, std::size_t size);
    void Remove(int place) { present[static_cast<std::size_t>(place)] = false; }
    const Bytes* Find(int place) const;
    Bytes& At(int place) { return bytes[static_cast<std::size_t>(place)]; }
    int Count() const { return static_cast<int>(std::count(present.begin(), present.end(), true)); }
    // The place of the file that `n` other files come before.
    int NthPlace(int n) const;
    bool operator==(const Files& other) const;

private:
    static const std::vector<std::string>& Names();

    std::array<bool, NAMES> present{};
    std::array<Bytes, NAMES> bytes;
};

// The names in cut order, from the builder's own statement of them.
const std::vector<std::string>& Files::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all = {"DRIVER", "EFFECT"};
        for (int j = 0; j < MasterDisk::ITEMS; ++j) {
            all.push_back(MasterDisk::ItemName(MasterDisk::MA.name, j));
            all.push_back(MasterDisk::ItemName(MasterDisk::MB.name, j));
        }
        return all;
    }();
    return names;
}

int Files::PlaceOf(const std::string& name) {
    static const std::unordered_map<std::string, int> places = [] {
        std::unordered_map<std::string, int> all;
        for (int place = 0; place < NAMES; ++place) {
            all.emplace(NameAt(place), place);
        }
        return all;
    }();
    const auto found = places.find(name);
    return found == places.end() ? -1 : found->second;
}

void Files::Put(int place, const std::uint8_t* from, std::size_t size) {
    present[static_cast<std::size_t>(place)] = true;
    bytes[static_cast<std::size_t>(place)].assign(from, from + size);
}

const Bytes* Files::Find(int place) const {
    const auto at = static_cast<std::size_t>(place);
    return place >= 0 && present[at] ? &bytes[at] : nullptr;
}

int Files::NthPlace(int n) const {
    for (int place = 0;; ++place) {
        if (present[static_cast<std::size_t>(place)] && n-- == 0) {
            return place;
        }
    }
}

bool Files::operator==(const Files& other) const {
    for (int place = 0; place < NAMES; ++place) {
        const Bytes* mine = Find(place);
        const Bytes* theirs = other.Find(place);
        if ((mine == nullptr) != (theirs == nullptr) || (mine != nullptr && *mine != *theirs)) {
            return false;
        }
    }
    return true;
}

// A change of one item's table entry.
struct ItemChange {
    const MasterDisk::Area* area;
    int item;
    MasterDisk::Item entry;
};

enum class StructureChange { None,
                             SectorRemoved,
                             SectorCut,
                             TrackElsewhere,
                             TrackInside };

// The master disk of a recipe: the seed of one built with the image builder,
// its tables changed a little (items within the area mostly, sometimes past
// it or overlapping), and at most one change of structure.
struct DiskRecipe {
    std::uint32_t seed;
    int changeCount;
    ItemChange changes[6];
    StructureChange structure;
    int track;
    int r;
    int amount;  // the sector's new length, the track pointed at, or how far inside
};

DiskRecipe ReadDiskRecipe(ArgumentSource& recipe) {
    DiskRecipe disk{};
    disk.seed = static_cast<std::uint32_t>(recipe.Byte());
    disk.changeCount = recipe.Range(0, 6);
    for (int i = 0; i < disk.changeCount; ++i) {
        const MasterDisk::Area& area = recipe.Byte() % 2 == 0 ? MasterDisk::MA : MasterDisk::MB;
        const int j = recipe.Range(0, MasterDisk::ITEMS - 1);
        const int offset = recipe.Byte() % 8 == 0 ? recipe.Range(0, 65535) : recipe.Range(0, area.length - 1);
        const int size = recipe.Range(0, recipe.Byte() % 4 == 0 ? 65535 : 3000);
        disk.changes[i] = {&area, j, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(size)}};
    }
    disk.track = recipe.Range(0, MasterDisk::TRACK_COUNT - 1);
    disk.r = recipe.Range(1, MasterDisk::SECTORS_PER_TRACK);
    switch (recipe.Byte() % 8) {
    case 0: disk.structure = StructureChange::SectorRemoved; break;
    case 1: disk.structure = StructureChange::SectorCut, disk.amount = recipe.Range(0, 1023); break;
    case 2: disk.structure = StructureChange::TrackElsewhere, disk.amount = recipe.Range(0, MasterDisk::TRACK_COUNT - 1); break;
    case 3: disk.structure = StructureChange::TrackInside, disk.amount = recipe.Range(1, 2000); break;
    default: disk.structure = StructureChange::None; break;
    }
    return disk;
}

// The builder's master disk image lays its tracks end to end after the
// header, each of five whole records in R order.
constexpr std::size_t RECORD_SIZE = 16 + MasterDisk::SECTOR_SIZE;

std::size_t TrackStart(int track) {
    return DiskImage::HEADER_SIZE + static_cast<std::size_t>(track) * MasterDisk::SECTORS_PER_TRACK * RECORD_SIZE;
}

std::size_t RecordStart(int track, int r) { return TrackStart(track) + static_cast<std::size_t>(r - 1) * RECORD_SIZE; }

// Where byte `offset` of the disk's flat run of sectors lies in its image.
std::size_t ImagePositionOf(int offset) {
    const int sector = offset / MasterDisk::SECTOR_SIZE;
    return RecordStart(sector / MasterDisk::SECTORS_PER_TRACK, sector % MasterDisk::SECTORS_PER_TRACK + 1) + 16 +
           static_cast<std::size_t>(offset % MasterDisk::SECTOR_SIZE);
}

std::uint32_t U32At(const Bytes& image, std::size_t at) {
    return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16) |
           static_cast<std::uint32_t>(image[at + 3]) << 24;
}

// A seed's disk from the builder, and its image, kept by seed, of which
// there are 256: building them costs more than all the checks of an input.
struct SeedDisk {
    MasterDisk disk;
    Bytes image;
};

const SeedDisk& DiskOfSeed(std::uint32_t seed) {
    static std::map<std::uint32_t, SeedDisk> bySeed;
    const auto found = bySeed.find(seed);
    if (found != bySeed.end()) {
        return found->second;
    }
    const MasterDisk disk(seed);
    SeedDisk& kept = bySeed.emplace(seed, SeedDisk{disk, disk.ToImage().Serialize()}).first->second;
    for (int offset = 0; offset < static_cast<int>(disk.logical.size()); ++offset) {
        Check(kept.image[ImagePositionOf(offset)] == disk.logical[static_cast<std::size_t>(offset)],
              "the image lies as the harness expects");
    }
    return kept;
}

// The image of the recipe as the builder makes it.
Bytes BuiltImage(const DiskRecipe& recipe) {
    MasterDisk disk = DiskOfSeed(recipe.seed).disk;
    for (int i = 0; i < recipe.changeCount; ++i) {
        disk.SetItem(*recipe.changes[i].area, recipe.changes[i].item, recipe.changes[i].entry);
    }
    DiskImage image = disk.ToImage();
    const int track = recipe.track;
    switch (recipe.structure) {
    case StructureChange::SectorRemoved: image.Remove(track, recipe.r); break;
    case StructureChange::SectorCut: image.Find(track, recipe.r)->data.resize(static_cast<std::size_t>(recipe.amount)); break;
    case StructureChange::TrackElsewhere: image.trackOffsetOverrides[track] = image.TrackStart(recipe.amount); break;
    case StructureChange::TrackInside: image.trackOffsetOverrides[track] = image.TrackStart(track) + static_cast<std::uint32_t>(recipe.amount); break;
    case StructureChange::None: break;
    }
    return image.Serialize();
}

// Takes `count` bytes at `at`, inside track `track`, out of `image`: the
// tracks after it start that much sooner, and the image is that much
// shorter.
void TakeOut(Bytes& image, std::size_t at, std::size_t count, int track) {
    const auto from = image.begin() + static_cast<std::ptrdiff_t>(at);
    image.erase(from, from + static_cast<std::ptrdiff_t>(count));
    for (int t = track + 1; t < MasterDisk::TRACK_COUNT; ++t) {
        const std::size_t entry = 32 + 4 * static_cast<std::size_t>(t);
        PutU32Le(&image[entry], U32At(image, entry) - static_cast<std::uint32_t>(count));
    }
    PutU32Le(&image[28], static_cast<std::uint32_t>(image.size()));
}

// The image of the recipe into `image`, as the builder would make it, made
// from the kept image of its seed with the changes made in place.
void EditedImage(const DiskRecipe& recipe, Bytes& image) {
    image = DiskOfSeed(recipe.seed).image;
    for (int i = 0; i < recipe.changeCount; ++i) {
        const ItemChange& change = recipe.changes[i];
        const int at = change.area->Start() + 4 * change.item;
        PutU16Le(&image[ImagePositionOf(at)], change.entry.offset);
        PutU16Le(&image[ImagePositionOf(at + 2)], change.entry.size);
    }
    const int track = recipe.track;
    const std::size_t record = RecordStart(track, recipe.r);
    switch (recipe.structure) {
    case StructureChange::SectorRemoved:
        TakeOut(image, record, RECORD_SIZE, track);
        for (int r = 1; r < MasterDisk::SECTORS_PER_TRACK; ++r) {
            PutU16Le(&image[RecordStart(track, r) + 4], MasterDisk::SECTORS_PER_TRACK - 1);
        }
        break;
    case StructureChange::SectorCut:
        PutU16Le(&image[record + 14], static_cast<unsigned>(recipe.amount));
        TakeOut(image, record + 16 + static_cast<std::size_t>(recipe.amount),
                static_cast<std::size_t>(MasterDisk::SECTOR_SIZE - recipe.amount), track);
        break;
    case StructureChange::TrackElsewhere:
        PutU32Le(&image[32 + 4 * static_cast<std::size_t>(track)], static_cast<std::uint32_t>(TrackStart(recipe.amount)));
        break;
    case StructureChange::TrackInside:
        PutU32Le(&image[32 + 4 * static_cast<std::size_t>(track)],
                 static_cast<std::uint32_t>(TrackStart(track)) + static_cast<std::uint32_t>(recipe.amount));
        break;
    case StructureChange::None: break;
    }
}

// The recipe's edits of the cut files: new contents, other sizes, files
// taken away.
void Edit(ArgumentSource& recipe, Files& files) {
    const int edits = recipe.Range(0, 5);
    for (int i = 0; i < edits && files.Count() > 0; ++i) {
        const int place = files.NthPlace(recipe.Range(0, files.Count() - 1));
        Bytes& bytes = files.At(place);
        switch (recipe.Byte() % 4) {
        case 0: files.Remove(place); break;
        case 1: bytes.resize(static_cast<std::size_t>(recipe.Range(0, 4000)), static_cast<std::uint8_t>(recipe.Byte())); break;
        default:
            if (!bytes.empty()) {
                bytes[static_cast<std::size_t>(recipe.Range(0, static_cast<int>(bytes.size()) - 1))] ^= 0x5A;
            }
        }
    }
}

// Whether the files of `folder` are `files`, no more and no fewer.
bool FolderHolds(const fs::path& folder, const Files& files) {
    static Files found;
    found.Clear();
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        const int place = Files::PlaceOf(entry.path().filename().string());
        if (place < 0) {
            return false;
        }
        const Bytes bytes = fuzzing::ReadWhole(entry.path().string());
        found.Put(place, bytes.data(), bytes.size());
    }
    return found == files;
}

void WriteFolder(const fs::path& folder, const Files& files) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (int place = 0; place < Files::NAMES; ++place) {
        if (const Bytes* bytes = files.Find(place)) {
            fuzzing::WriteWhole((folder / Files::NameAt(place)).string(), *bytes);
        }
    }
}

// Whether `length` bytes at `at` are the same in both images.
bool SameAt(const Bytes& image, const Bytes& after, std::size_t at, std::size_t length) {
    return std::memcmp(image.data() + at, after.data() + at, length) == 0;
}

// The image header and every record header of the image as the builder
// laid it out are never to change; sector data may.
void CheckOnlySectorDataChanges(const Bytes& image, const Bytes& after) {
    const std::size_t size = std::min(image.size(), after.size());
    Check(SameAt(image, after, 0, std::min<std::size_t>(size, DiskImage::HEADER_SIZE)), "only sector data changes");
    std::size_t at = DiskImage::HEADER_SIZE;
    while (at + 16 <= size) {
        Check(SameAt(image, after, at, 16), "only sector data changes");
        at += 16 + static_cast<std::size_t>(image[at + 14] | image[at + 15] << 8);
    }
}

fuzzing::Run Put(const char* target, const char* folder) {
    fuzzing::StartAsAFreshProcess();
    return fuzzing::RunCapturingStreams({"d88cut", "--put", target, "-d", folder, "image.d88"});
}

// A refused put leaves no file beside its target.
void CheckNothingWritten(const char* target) {
    Check(!fs::exists(target), "a refused put writes no file");
    for (const auto& entry : fs::directory_iterator(".")) {
        Check(entry.path().filename().string().rfind(std::string(target) + ".", 0) != 0,
              "a refused put leaves no temporary file");
    }
}

// The checks that need files run on one input in this many; a replay of
// the seeds runs them on every input.
#ifdef D88CUT_REPLAY
constexpr std::uint32_t FILE_SYSTEM_EVERY = 1;
#else
constexpr std::uint32_t FILE_SYSTEM_EVERY = 32;
#endif

// The reader and the put's storage of the checks in memory, static as the
// tool's are.
struct Memory {
    D88Reader reader;
    std::uint8_t label[AREA_BUFFER_SIZE];
    std::uint8_t areas[TITLE_LAYOUT.areaCount][AREA_BUFFER_SIZE];
    std::uint8_t staging[TITLE_LAYOUT.areaCount][AREA_BUFFER_SIZE];
    std::uint8_t scratch[AREA_BUFFER_SIZE];
    PutPlan plan;
};
Memory memory;

// The edited files of a put, held in memory.
class MemoryFiles final : public EditedFiles {
public:
    explicit MemoryFiles(const Files& files) : files(files) {}
    const char* PathOf(const char* name) override { return name; }
    FileRead Read(const char* path, std::uint8_t* bytes) override {
        const Bytes* found = files.Find(Files::PlaceOf(path));
        if (found == nullptr) {
            return FileRead{false, 0, 0};
        }
        const Bytes& content = *found;
        std::copy_n(content.begin(), std::min<std::size_t>(content.size(), AREA_BUFFER_SIZE), bytes);
        return FileRead{true, 0, static_cast<long long>(content.size())};
    }

private:
    const Files& files;
};

// A stream of `bytes` for the reader, from one file of the scratch folder
// kept open and written over in place: it lies on a memory file system
// where there is one, and its pages stay from one input to the next.
// (glibc's fmemopen reads an unbuffered stream, as the reader's is, a byte
// at a time.) The reader seeks before every read, so the descriptor's
// shared position does not matter.
std::FILE* StreamOf(const Bytes& bytes) {
    static const int kept = ::open("memory.d88", O_RDWR | O_CREAT | O_TRUNC, 0600);
    const auto size = static_cast<ssize_t>(bytes.size());
    Check(kept >= 0 && ::pwrite(kept, bytes.data(), bytes.size(), 0) == size && ::ftruncate(kept, size) == 0,
          "the reader's file is written");
    return ::fdopen(::dup(kept), "rb");
}

// Opens `image` in the reader; false when it is no master disk.
bool OpenMaster(const Bytes& image) {
    const Recognition recognition = memory.reader.OpenStream(StreamOf(image)) ? RecognizeImage(memory.reader, 0, memory.label)
                                                                              : Recognition{false, nullptr, 0};
    return recognition.label != nullptr && recognition.label->kind == DiskKind::Master;
}

MasterModel ModelOf() {
    std::uint8_t* buffers[TITLE_LAYOUT.areaCount];
    for (int k = 0; k < TITLE_LAYOUT.areaCount; ++k) {
        buffers[k] = memory.areas[k];
    }
    return MasterModel(memory.reader, TITLE_LAYOUT, AreaStorage{buffers, TITLE_LAYOUT.areaCount, true});
}

// The files a cut of the open master disk writes, in memory, into `files`.
void CutInMemory(Files& files) {
    MasterModel model = ModelOf();
    files.Clear();
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            const AreaState& area = model.Read(step.area);
            if (area.delivered == 0 && area.area->use == AreaUse::ItemSeries) {
                break;
            }
            continue;
        }
        const CutFile file = model.File(step);
        if ((file.problems & NOT_CUT) == 0) {
            const std::uint8_t* bytes = model.Area(file.area).bytes + file.offset;
            const int place = Files::PlaceOf(file.name.text);
            Check(place >= 0, "a cut gives only the title's files");
            files.Put(place, bytes, static_cast<std::size_t>(file.size));
        }
    }
}

// The put of `files` into the open master disk, planned in memory: false
// when the put is refused, the new image in `after` otherwise.
bool PutInMemory(const Bytes& image, const Files& files, Bytes& after) {
    PutPlan& plan = memory.plan;
    plan.replacedFile = nullptr;
    plan.faults = 0;
    plan.imageCount = 1;
    plan.master = 0;
    plan.images[0] = ImageRange{memory.reader.GetDiskOffset(), memory.reader.GetDiskSize()};
    std::uint8_t* areas[TITLE_LAYOUT.areaCount];
    std::uint8_t* staging[TITLE_LAYOUT.areaCount];
    for (int k = 0; k < TITLE_LAYOUT.areaCount; ++k) {
        areas[k] = memory.areas[k];
        staging[k] = memory.staging[k];
    }
    MasterModel model = ModelOf();
    MemoryFiles source(files);
    PlanPut(model, source, PutStorage{areas, staging, memory.scratch, &plan}, plan);
    if (plan.faults > 0) {
        return false;
    }
    after = image;
    for (int i = 0; i < plan.patchCount; ++i) {
        const Patch& patch = plan.patches[i];
        std::copy_n(patch.bytes, patch.length, after.begin() + patch.position);
    }
    return true;
}

bool Unchanged(const PutPlan& plan) {
    return std::all_of(plan.areas, plan.areas + plan.areaCount, [](const AreaPlan& area) { return area.change == AreaChange::None; });
}

// The whole tool on files: the cut, the put of it unchanged, the put of
// `edited`, each as in memory (`same` and `changed`, the images planned,
// null where the plan refused the put).
void CheckWithTheTool(const Bytes& image, const Files& cut, const Bytes* same, const Files& edited, const Bytes* changed) {
    fuzzing::WriteWhole("image.d88", image);
    std::error_code ignored;
    for (const char* old : {"cut", "edit", "same.d88", "new.d88"}) {
        fs::remove_all(old, ignored);
    }
    fs::create_directory("cut");
    fuzzing::StartAsAFreshProcess();
    fuzzing::RunCapturingStreams({"d88cut", "-d", "cut", "image.d88"});
    Check(FolderHolds("cut", cut), "the tool's cut gives the files of the model's");
    const fuzzing::Run put = Put("same.d88", "cut");
    if (put.status == 0) {
        Check(same != nullptr && fuzzing::ReadWhole("same.d88") == *same, "the tool's put writes the plan's image");
        Check(put.out == "wrote same.d88: nothing changed\n", "an unchanged put says so");
    } else {
        CheckNothingWritten("same.d88");
    }
    WriteFolder("edit", edited);
    if (Put("new.d88", "edit").status != 0) {
        Check(changed == nullptr, "the tool refuses a put that the plan refuses");
        CheckNothingWritten("new.d88");
        return;
    }
    Check(changed != nullptr && fuzzing::ReadWhole("new.d88") == *changed, "the tool's put writes the plan's image");
}

// Whether the checks on files run for this input: one in FILE_SYSTEM_EVERY,
// by the input's bytes.
bool OnFiles(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash % FILE_SYSTEM_EVERY == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::WorkInScratchFolder("d88fuzz-put-");
    return 0;
}

// The images of an input, kept from one input to the next, so that none
// costs an allocation of its size.
struct Images {
    Bytes image;    // the recipe's
    Bytes same;     // the cut put back unchanged
    Bytes changed;  // the edited files put back
    Files cut;
    Files edited;
    Files again;  // the cut of `changed`
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Images images;
    ArgumentSource recipe(data, size);
    const DiskRecipe disk = ReadDiskRecipe(recipe);
    EditedImage(disk, images.image);
    const Bytes& image = images.image;
    const bool master = OpenMaster(image);
    Files& cut = images.cut;
    if (master) {
        CutInMemory(cut);
    } else {
        cut.Clear();
    }
    const bool same = master && PutInMemory(image, cut, images.same);
    if (same) {
        Check(images.same == image, "a cut put back unchanged gives a byte-identical copy");
        Check(Unchanged(memory.plan), "an unchanged put changes no area");
    }
    Files& edited = images.edited;
    edited = cut;
    Edit(recipe, edited);
    const bool changed = master && PutInMemory(image, edited, images.changed);
    memory.reader.Open(nullptr);
    if (OnFiles(data, size)) {
        Check(BuiltImage(disk) == image, "the image made in place is the builder's");
        CheckWithTheTool(image, cut, same ? &images.same : nullptr, edited, changed ? &images.changed : nullptr);
    }
    if (!changed) {
        return 0;
    }
    const Bytes& after = images.changed;
    Check(after.size() == image.size(), "the new image is as long as the old");
    CheckOnlySectorDataChanges(image, after);
    Check(OpenMaster(after), "the new image is a master disk still");
    CutInMemory(images.again);
    memory.reader.Open(nullptr);
    for (int place = 0; place < Files::NAMES; ++place) {
        const Bytes* put = edited.Find(place);
        const Bytes* found = images.again.Find(place);
        Check(put == nullptr || (found != nullptr && *found == *put), "a cut of the new image gives the files put back");
    }
    return 0;
}
