// The put, aware of the structure: a sound master disk does not fit in a
// small input, so the input is a recipe. It gives the seed of a master disk
// built with the image builder, changes to its item tables, a change to its
// structure (a sector removed or cut short, a track entry pointed
// elsewhere), and the files to change and how. The target cuts the image,
// puts the cut back unchanged (the copy must be byte-identical), puts the
// changed files back and cuts the result again (it must give them), and
// checks that the new image differs from the old one only inside sector
// data, never in a header. All of that runs in memory, on the master disk
// model and the put's plan. One input in FILE_SYSTEM_EVERY also runs the
// whole tool on files: a put refused writes nothing and leaves no temporary
// file, and a put done writes the image the plan gave.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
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

namespace {

using Files = std::map<std::string, Bytes>;

// The disk of the recipe: tables changed a little, items within the area
// mostly, sometimes past it or overlapping.
// The builder's disks are kept by seed, of which there are 256: filling a
// disk's bytes from its seed costs more than all the checks of an input.
MasterDisk DiskOf(ArgumentSource& recipe) {
    static std::map<std::uint32_t, MasterDisk> bySeed;
    const auto seed = static_cast<std::uint32_t>(recipe.Byte());
    MasterDisk disk = bySeed.try_emplace(seed, seed).first->second;
    const int changes = recipe.Range(0, 6);
    for (int i = 0; i < changes; ++i) {
        const MasterDisk::Area& area = recipe.Byte() % 2 == 0 ? MasterDisk::MA : MasterDisk::MB;
        const int j = recipe.Range(0, MasterDisk::ITEMS - 1);
        const int offset = recipe.Byte() % 8 == 0 ? recipe.Range(0, 65535) : recipe.Range(0, area.length - 1);
        const int size = recipe.Range(0, recipe.Byte() % 4 == 0 ? 65535 : 3000);
        disk.SetItem(area, j, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(size)});
    }
    return disk;
}

// The image of the recipe: the disk, and at most one change of structure.
Bytes ImageOf(ArgumentSource& recipe, const MasterDisk& disk) {
    DiskImage image = disk.ToImage();
    const int track = recipe.Range(0, MasterDisk::TRACK_COUNT - 1);
    const int r = recipe.Range(1, MasterDisk::SECTORS_PER_TRACK);
    switch (recipe.Byte() % 8) {
    case 0: image.Remove(track, r); break;
    case 1: image.Find(track, r)->data.resize(static_cast<std::size_t>(recipe.Range(0, 1023))); break;
    case 2: image.trackOffsetOverrides[track] = image.TrackStart(recipe.Range(0, MasterDisk::TRACK_COUNT - 1)); break;
    case 3: image.trackOffsetOverrides[track] = image.TrackStart(track) + static_cast<std::uint32_t>(recipe.Range(1, 2000)); break;
    default: break;
    }
    return image.Serialize();
}

// The recipe's edits of the cut files: new contents, other sizes, files
// taken away.
void Edit(ArgumentSource& recipe, Files& files) {
    const int edits = recipe.Range(0, 5);
    for (int i = 0; i < edits && !files.empty(); ++i) {
        auto it = files.begin();
        std::advance(it, recipe.Range(0, static_cast<int>(files.size()) - 1));
        Bytes& bytes = it->second;
        switch (recipe.Byte() % 4) {
        case 0: files.erase(it); break;
        case 1: bytes.resize(static_cast<std::size_t>(recipe.Range(0, 4000)), static_cast<std::uint8_t>(recipe.Byte())); break;
        default:
            if (!bytes.empty()) {
                bytes[static_cast<std::size_t>(recipe.Range(0, static_cast<int>(bytes.size()) - 1))] ^= 0x5A;
            }
        }
    }
}

Files ReadFolder(const fs::path& folder) {
    Files files;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        files[entry.path().filename().string()] = fuzzing::ReadWhole(entry.path().string());
    }
    return files;
}

void WriteFolder(const fs::path& folder, const Files& files) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        fuzzing::WriteWhole((folder / name).string(), bytes);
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
        const auto found = files.find(path);
        if (found == files.end()) {
            return FileRead{false, 0, 0};
        }
        const Bytes& content = found->second;
        std::copy_n(content.begin(), std::min<std::size_t>(content.size(), AREA_BUFFER_SIZE), bytes);
        return FileRead{true, 0, static_cast<long long>(content.size())};
    }

private:
    const Files& files;
};

// Opens `image` in the reader, from a file of the scratch folder, which
// lies on a memory file system where there is one (glibc's fmemopen reads
// an unbuffered stream a byte at a time); false when it is no master disk.
bool OpenMaster(const Bytes& image) {
    fuzzing::WriteWhole("memory.d88", image);
    const Recognition recognition = memory.reader.Open("memory.d88") ? RecognizeImage(memory.reader, 0, memory.label)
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

// The files a cut of the open master disk writes, in memory.
Files CutInMemory() {
    MasterModel model = ModelOf();
    Files files;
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
            files[file.name.text] = Bytes(bytes, bytes + file.size);
        }
    }
    return files;
}

// The put of `files` into the open master disk, planned in memory: the new
// image, or nothing when the put is refused.
std::optional<Bytes> PutInMemory(const Bytes& image, const Files& files) {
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
        return std::nullopt;
    }
    Bytes after = image;
    for (int i = 0; i < plan.patchCount; ++i) {
        const Patch& patch = plan.patches[i];
        std::copy_n(patch.bytes, patch.length, after.begin() + patch.position);
    }
    return after;
}

bool Unchanged(const PutPlan& plan) {
    return std::all_of(plan.areas, plan.areas + plan.areaCount, [](const AreaPlan& area) { return area.change == AreaChange::None; });
}

// The whole tool on files: the cut, the put of it unchanged, the put of
// `edited`, each as in memory (`same` and `changed`, the images planned).
void CheckWithTheTool(const Bytes& image, const Files& cut, const std::optional<Bytes>& same, const Files& edited,
                      const std::optional<Bytes>& changed) {
    fuzzing::WriteWhole("image.d88", image);
    std::error_code ignored;
    for (const char* old : {"cut", "edit", "same.d88", "new.d88"}) {
        fs::remove_all(old, ignored);
    }
    fs::create_directory("cut");
    fuzzing::StartAsAFreshProcess();
    fuzzing::RunCapturingStreams({"d88cut", "-d", "cut", "image.d88"});
    Check(ReadFolder("cut") == cut, "the tool's cut gives the files of the model's");
    const fuzzing::Run put = Put("same.d88", "cut");
    if (put.status == 0) {
        Check(same.has_value() && fuzzing::ReadWhole("same.d88") == *same, "the tool's put writes the plan's image");
        Check(put.out == "wrote same.d88: nothing changed\n", "an unchanged put says so");
    } else {
        CheckNothingWritten("same.d88");
    }
    WriteFolder("edit", edited);
    if (Put("new.d88", "edit").status != 0) {
        Check(!changed.has_value(), "the tool refuses a put that the plan refuses");
        CheckNothingWritten("new.d88");
        return;
    }
    Check(changed.has_value() && fuzzing::ReadWhole("new.d88") == *changed, "the tool's put writes the plan's image");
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArgumentSource recipe(data, size);
    const MasterDisk disk = DiskOf(recipe);
    const Bytes image = ImageOf(recipe, disk);
    const bool master = OpenMaster(image);
    const Files cut = master ? CutInMemory() : Files{};
    const std::optional<Bytes> same = master ? PutInMemory(image, cut) : std::nullopt;
    if (same.has_value()) {
        Check(*same == image, "a cut put back unchanged gives a byte-identical copy");
        Check(Unchanged(memory.plan), "an unchanged put changes no area");
    }
    Files edited = cut;
    Edit(recipe, edited);
    const std::optional<Bytes> changed = master ? PutInMemory(image, edited) : std::nullopt;
    memory.reader.Open(nullptr);
    if (OnFiles(data, size)) {
        CheckWithTheTool(image, cut, same, edited, changed);
    }
    if (!changed.has_value()) {
        return 0;
    }
    const Bytes& after = *changed;
    Check(after.size() == image.size(), "the new image is as long as the old");
    CheckOnlySectorDataChanges(image, after);
    Check(OpenMaster(after), "the new image is a master disk still");
    const Files again = CutInMemory();
    memory.reader.Open(nullptr);
    for (const auto& [name, bytes] : edited) {
        const auto found = again.find(name);
        Check(found != again.end() && found->second == bytes, "a cut of the new image gives the files put back");
    }
    return 0;
}
