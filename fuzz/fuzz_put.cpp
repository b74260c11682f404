// The put, aware of the structure: a sound master disk does not fit in a
// small input, so the input is a recipe. It gives the seed of a master disk
// built with the image builder, changes to its item tables, a change to its
// structure (a sector removed or cut short, a track entry pointed
// elsewhere), and the files to change and how. The target cuts the image,
// puts the cut back unchanged (the copy must be byte-identical), puts the
// changed files back and cuts the result again (it must give them), and
// checks that the new image differs from the old one only inside sector
// data, never in a header, and that a put refused wrote nothing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "d88builder.h"
#include "fuzz_input.h"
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
MasterDisk DiskOf(ArgumentSource& recipe) {
    MasterDisk disk(static_cast<std::uint32_t>(recipe.Byte()));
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

// Every record of the image as the builder laid it out: its header is
// never to change, its data may.
std::vector<bool> HeaderBytes(const Bytes& image) {
    std::vector<bool> header(image.size(), false);
    std::fill(header.begin(), header.begin() + std::min<std::size_t>(image.size(), DiskImage::HEADER_SIZE), true);
    std::size_t at = DiskImage::HEADER_SIZE;
    while (at + 16 <= image.size()) {
        std::fill(header.begin() + static_cast<std::ptrdiff_t>(at), header.begin() + static_cast<std::ptrdiff_t>(at + 16), true);
        at += 16 + static_cast<std::size_t>(image[at + 14] | image[at + 15] << 8);
    }
    return header;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::WorkInScratchFolder("d88fuzz-put-");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ArgumentSource recipe(data, size);
    const MasterDisk disk = DiskOf(recipe);
    const Bytes image = ImageOf(recipe, disk);
    fuzzing::WriteWhole("image.d88", image);
    std::error_code ignored;
    for (const char* old : {"cut", "edit", "again", "same.d88", "new.d88"}) {
        fs::remove_all(old, ignored);
    }
    fs::create_directory("cut");
    fuzzing::StartAsAFreshProcess();
    fuzzing::RunCapturingStreams({"d88cut", "-d", "cut", "image.d88"});
    const Files cut = ReadFolder("cut");

    const fuzzing::Run same = Put("same.d88", "cut");
    if (same.status == 0) {
        Check(fuzzing::ReadWhole("same.d88") == image, "a cut put back unchanged gives a byte-identical copy");
        Check(same.out == "wrote same.d88: nothing changed\n",
              "an unchanged put says so");
    } else {
        CheckNothingWritten("same.d88");
    }

    Files edited = cut;
    Edit(recipe, edited);
    WriteFolder("edit", edited);
    if (Put("new.d88", "edit").status != 0) {
        CheckNothingWritten("new.d88");
        return 0;
    }
    const Bytes after = fuzzing::ReadWhole("new.d88");
    Check(after.size() == image.size(), "the new image is as long as the old");
    const std::vector<bool> header = HeaderBytes(image);
    for (std::size_t i = 0; i < image.size() && i < after.size(); ++i) {
        Check(image[i] == after[i] || !header[i], "only sector data changes");
    }
    fs::create_directory("again");
    fuzzing::StartAsAFreshProcess();
    fuzzing::RunCapturingStreams({"d88cut", "-d", "again", "new.d88"});
    const Files again = ReadFolder("again");
    for (const auto& [name, bytes] : edited) {
        const auto found = again.find(name);
        Check(found != again.end() && found->second == bytes, "a cut of the new image gives the files put back");
    }
    return 0;
}
