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
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "d88builder.h"
#include "disk/master_model.h"
#include "disk/recognition.h"
#include "disk/salvage_record.h"
#include "fuzz_input.h"
#include "put/put.h"
#include "put_files.h"
#include "put_recipe.h"
#include "tool_run.h"

namespace fs = std::filesystem;
using fuzzing::ArgumentSource;
using fuzzing::Check;
using fuzzing::DiskRecipe;
using fuzzing::Files;
using testimage::Bytes;
using testimage::DiskImage;

namespace {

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

// Whether the file at `path` holds `bytes`, read through a block of the
// harness's own, which an image fits.
bool FileHolds(const std::string& path, const Bytes& bytes) {
    static std::uint8_t block[1 << 19];
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) {
        return false;
    }
    std::size_t held = 0;
    ssize_t got = 0;
    while (held < sizeof block && (got = ::read(file, block + held, sizeof block - held)) > 0) {
        held += static_cast<std::size_t>(got);
    }
    ::close(file);
    return got >= 0 && held == bytes.size() && held < sizeof block && std::equal(bytes.begin(), bytes.end(), block);
}

// Whether the files of `folder` are `files`, no more and no fewer.
bool FolderHolds(const fs::path& folder, const Files& files) {
    int count = 0;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        const Bytes* bytes = files.Find(Files::PlaceOf(entry.path().filename().string()));
        if (bytes == nullptr || !FileHolds(entry.path().string(), *bytes)) {
            return false;
        }
        ++count;
    }
    return count == files.Count();
}

// Makes `folder`, which holds the files `was`, hold `now`: only the files
// that differ are written or removed.
void Rewrite(const fs::path& folder, const Files& was, const Files& now) {
    for (int place = 0; place < Files::NAMES; ++place) {
        const Bytes* old = was.Find(place);
        const Bytes* bytes = now.Find(place);
        const std::string path = (folder / Files::NameAt(place)).string();
        if (bytes == nullptr && old != nullptr) {
            fs::remove(path);
        } else if (bytes != nullptr && (old == nullptr || *old != *bytes)) {
            fuzzing::WriteWhole(path, *bytes);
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
constexpr std::uint32_t FILE_SYSTEM_EVERY = 32;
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

// The edited files of a put, held in memory, and a salvage's record of
// their holes where there is one.
class MemoryFiles final : public EditedFiles {
public:
    MemoryFiles(const Files& edited, const Bytes* holes) : files(edited), record(holes) {}
    const char* PathOf(const char* name) override { return name; }
    FileRead Read(const char* path, std::uint8_t* bytes) override {
        const bool isRecord = std::strcmp(path, SALVAGE_RECORD_NAME) == 0;
        const Bytes* found = isRecord ? record : files.Find(Files::PlaceOf(path));
        if (found == nullptr) {
            return FileRead{false, 0, nullptr, 0};
        }
        const Bytes& content = *found;
        std::copy_n(content.begin(), std::min<std::size_t>(content.size(), AREA_BUFFER_SIZE), bytes);
        return FileRead{true, 0, nullptr, static_cast<long long>(content.size())};
    }

private:
    const Files& files;
    const Bytes* record;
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

// The files a cut writes, kept in memory, as a sink of the model's walk.
class FilesInMemory final : public FileSink {
public:
    explicit FilesInMemory(Files& files) : files_(files) {}

    bool File(const CutFile& file, const std::uint8_t* bytes) override {
        if (bytes != nullptr) {
            const int place = Files::PlaceOf(file.name.text);
            Check(place >= 0, "a cut gives only the title's files");
            files_.Put(place, bytes, static_cast<std::size_t>(file.size));
        }
        return true;
    }

private:
    Files& files_;
};

// The files a cut of the open master disk writes, in memory, into `files`.
void CutInMemory(Files& files) {
    MasterModel model = ModelOf();
    files.Clear();
    FilesInMemory cut(files);
    model.ForEach(cut);
}

// The put of `files` into the open master disk, planned in memory: false
// when the put is refused, the new image in `after` otherwise.
bool PutInMemory(const Bytes& image, const Files& files, Bytes& after, const Bytes* record = nullptr) {
    PutPlan& plan = memory.plan;
    plan.target = TargetFile{};
    plan.faults = 0;
    plan.imageCount = 1;
    plan.master = 0;
    plan.imagePath = "image.d88";
    plan.images[0] = ImageRange{memory.reader.GetDiskOffset(), memory.reader.GetDiskSize()};
    std::uint8_t* areas[TITLE_LAYOUT.areaCount];
    std::uint8_t* staging[TITLE_LAYOUT.areaCount];
    for (int k = 0; k < TITLE_LAYOUT.areaCount; ++k) {
        areas[k] = memory.areas[k];
        staging[k] = memory.staging[k];
    }
    MasterModel model = ModelOf();
    MemoryFiles source(files, record);
    PlanPut(model, source, PutStorage{areas, staging, memory.scratch, &plan, nullptr}, plan);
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
        Check(same != nullptr && FileHolds("same.d88", *same), "the tool's put writes the plan's image");
        Check(put.out == "wrote same.d88: nothing changed\n", "an unchanged put says so");
    } else {
        CheckNothingWritten("same.d88");
    }
    // The cut's folder, edited, is the folder of the edited files.
    fs::rename("cut", "edit");
    Rewrite("edit", cut, edited);
    if (Put("new.d88", "edit").status != 0) {
        Check(changed == nullptr, "the tool refuses a put that the plan refuses");
        CheckNothingWritten("new.d88");
        return;
    }
    Check(changed != nullptr && FileHolds("new.d88", *changed), "the tool's put writes the plan's image");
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

// What a record's lines are made of, for text that reads as far as a record.
constexpr char RECORD_WORDS[] = "file missing errors 0123456789abcdef MA001 \n";

// A salvage's record for the cut: one of its files cut with a hole of zeros
// and named, as a salvage names it, in `holed`; or text of the recipe's
// bytes, most of them after the record's first line. False for neither.
bool MakeRecord(ArgumentSource& recipe, const Files& cut, Files& holed, Bytes& record) {
    holed = cut;
    const int kind = recipe.Byte() % 3;
    if (kind == 0 || cut.Count() == 0) {
        return false;
    }
    std::string text = recipe.Byte() % 4 == 0 ? "" : "d88cut-salvage 1\n";
    if (kind == 2) {
        for (int i = recipe.Range(0, 200); i > 0; --i) {
            const bool word = recipe.Byte() % 3 == 0;
            text += static_cast<char>(word ? RECORD_WORDS[recipe.Range(0, sizeof RECORD_WORDS - 2)] : recipe.Byte());
        }
    } else {
        const int place = cut.NthPlace(recipe.Range(0, cut.Count() - 1));
        Bytes& bytes = holed.At(place);
        const int size = static_cast<int>(bytes.size());
        const int start = recipe.Range(0, size);
        const int length = recipe.Range(0, size - start);
        std::fill_n(bytes.begin() + start, length, std::uint8_t{0});
        char line[96];
        std::snprintf(line, sizeof line, "file %s %d %016llx\n", Files::NameAt(place).c_str(), size,
                      static_cast<unsigned long long>(Fnv1a64(bytes.data(), bytes.size())));
        text += line;
        if (length > 0) {
            text += "missing " + std::to_string(start) + " " + std::to_string(length) + "\n";
        }
    }
    record.assign(text.begin(), text.end());
    return true;
}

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
    Files holed;  // the cut with a salvage's hole in a file
    Bytes record;
    Bytes filled;  // `holed` put back with `record`
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Images images;
    ArgumentSource recipe(data, size);
    const DiskRecipe disk = ReadDiskRecipe(recipe);
    fuzzing::ImageMadeInPlace(disk, images.image);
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
    if (master && MakeRecord(recipe, cut, images.holed, images.record)) {
        // A record that cannot be used refuses the put; one that holds is
        // filled from the image, so the holed cut comes back unchanged.
        if (PutInMemory(image, images.holed, images.filled, &images.record) && same) {
            Check(images.filled == image, "a salvage's holes put back are taken from the image");
        }
    }
    memory.reader.Open(nullptr);
    if (OnFiles(data, size)) {
        Check(fuzzing::BuiltImage(disk) == image, "the image made in place is the builder's");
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
