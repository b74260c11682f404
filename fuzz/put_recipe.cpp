/*
 * Reads a disk recipe from the fuzz input and makes its image in two ways that are meant to agree
 * byte for byte. BuiltImage changes the builder's objects and serializes them; ImageMadeInPlace
 * copies the seed's finished image and patches its bytes. Both start from DiskOfSeed, which keeps
 * disk and image for each seed, so neither may alter what it returns. The patching relies on the
 * fixed layout of an unchanged image, so table entries are written before the structure is
 * changed.
 */
#include "put_recipe.h"

#include <algorithm>
#include <map>

namespace fuzzing {

using testimage::DiskImage;
using testimage::MasterDisk;
using testimage::PutU16Le;
using testimage::PutU32Le;

namespace {

// The builder's master disk image lays its tracks end to end after the
// header, each of five whole records in R order.
constexpr std::size_t RECORD_SIZE = 16 + MasterDisk::SECTOR_SIZE;

// A track takes 5 * 1,040 = 5,200 bytes, so track 2 starts at 688 + 10,400 = 11,088. This holds
// for an image from which nothing has been taken out.
std::size_t TrackStart(int track) {
    return DiskImage::HEADER_SIZE + static_cast<std::size_t>(track) * MasterDisk::SECTORS_PER_TRACK * RECORD_SIZE;
}

std::size_t RecordStart(int track, int r) { return TrackStart(track) + static_cast<std::size_t>(r - 1) * RECORD_SIZE; }

// Where byte `offset` of the disk's flat run of sectors lies in its image.
std::size_t ImagePositionOf(int offset) {
    // Offset 1,030 is byte 6 of sector 1, which is track 0, R 2: 688 + 1,040 + 16 + 6 = 1,750.
    const int sector = offset / MasterDisk::SECTOR_SIZE;
    return RecordStart(sector / MasterDisk::SECTORS_PER_TRACK, sector % MasterDisk::SECTORS_PER_TRACK + 1) + 16 +
           static_cast<std::size_t>(offset % MasterDisk::SECTOR_SIZE);
}

// The top byte is made unsigned before its shift, since shifting it as an int could reach the sign
// bit.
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

// The reference stays good while other seeds are added, because a std::map does not move its
// elements.
const SeedDisk& DiskOfSeed(std::uint32_t seed) {
    static std::map<std::uint32_t, SeedDisk> bySeed;
    const auto found = bySeed.find(seed);
    if (found != bySeed.end()) {
        return found->second;
    }
    const MasterDisk disk(seed);
    SeedDisk& kept = bySeed.emplace(seed, SeedDisk{disk, disk.ToImage().Serialize()}).first->second;
    // Compares each sector with the place ImagePositionOf gives for it, so a change in the
    // builder's layout fails here and not as a puzzling difference between images later.
    for (int offset = 0; offset < static_cast<int>(disk.logical.size()); offset += MasterDisk::SECTOR_SIZE) {
        const auto sector = disk.logical.begin() + offset;
        Check(std::equal(sector, sector + MasterDisk::SECTOR_SIZE, kept.image.begin() + static_cast<std::ptrdiff_t>(ImagePositionOf(offset))),
              "the image lies as the harness expects");
    }
    return kept;
}

// Takes `count` bytes at `at`, inside track `track`, out of `image`: the
// tracks after it start that much sooner, and the image is that much
// shorter.
void TakeOut(Bytes& image, std::size_t at, std::size_t count, int track) {
    const auto from = image.begin() + static_cast<std::ptrdiff_t>(at);
    image.erase(from, from + static_cast<std::ptrdiff_t>(count));
    // Taking a record of 1,040 bytes out of track 3 moves the entry of track 4 from 21,488 to
    // 20,448. The entry of `track` itself stays, as its start does not move.
    for (int t = track + 1; t < MasterDisk::TRACK_COUNT; ++t) {
        const std::size_t entry = 32 + 4 * static_cast<std::size_t>(t);
        PutU32Le(&image[entry], U32At(image, entry) - static_cast<std::uint32_t>(count));
    }
    // The size field comes from the image after the erase.
    PutU32Le(&image[28], static_cast<std::uint32_t>(image.size()));
}

// The recipe's change of structure, made in place in the builder's image.
void ChangeStructure(const DiskRecipe& recipe, Bytes& image) {
    const int track = recipe.track;
    const std::size_t record = RecordStart(track, recipe.r);
    switch (recipe.structure) {
    case StructureChange::SectorRemoved:
        TakeOut(image, record, RECORD_SIZE, track);
        // The four records left have closed up, so they lie at the places of R 1 to 4 whatever
        // their own R is. Each stores the track's record count, which is now 4.
        for (int r = 1; r < MasterDisk::SECTORS_PER_TRACK; ++r) {
            PutU16Le(&image[RecordStart(track, r) + 4], MasterDisk::SECTORS_PER_TRACK - 1);
        }
        break;
    case StructureChange::SectorCut:
        // The record keeps its header and its first `amount` data bytes; with 0 just the header is
        // left.
        PutU16Le(&image[record + 14], static_cast<unsigned>(recipe.amount));
        TakeOut(image, record + 16 + static_cast<std::size_t>(recipe.amount),
                static_cast<std::size_t>(MasterDisk::SECTOR_SIZE - recipe.amount), track);
        break;
    case StructureChange::TrackElsewhere:
        // Just the table entry changes and no bytes move. An `amount` equal to `track` leaves the
        // image as it was.
        PutU32Le(&image[32 + 4 * static_cast<std::size_t>(track)], static_cast<std::uint32_t>(TrackStart(recipe.amount)));
        break;
    case StructureChange::TrackInside:
        PutU32Le(&image[32 + 4 * static_cast<std::size_t>(track)],
                 static_cast<std::uint32_t>(TrackStart(track)) + static_cast<std::uint32_t>(recipe.amount));
        break;
    case StructureChange::None: break;
    }
}

}  // namespace

// The order of the draws decides what a saved input means, so moving, adding or dropping one turns
// old inputs into other disks.
DiskRecipe ReadDiskRecipe(ArgumentSource& recipe) {
    DiskRecipe disk{};
    disk.seed = static_cast<std::uint32_t>(recipe.Byte());
    // The upper bound matches the length of DiskRecipe::changes.
    disk.changeCount = recipe.Range(0, 6);
    for (int i = 0; i < disk.changeCount; ++i) {
        const MasterDisk::Area& area = recipe.Byte() % 2 == 0 ? MasterDisk::MA : MasterDisk::MB;
        const int j = recipe.Range(0, MasterDisk::ITEMS - 1);
        const int offset = recipe.Byte() % 8 == 0 ? recipe.Range(0, 65535) : recipe.Range(0, area.length - 1);
        const int size = recipe.Range(0, recipe.Byte() % 4 == 0 ? 65535 : 3000);
        // The area is one of MasterDisk's static constants, so the pointer outlives the recipe.
        disk.changes[i] = {&area, j, {static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(size)}};
    }
    disk.track = recipe.Range(0, MasterDisk::TRACK_COUNT - 1);
    disk.r = recipe.Range(1, MasterDisk::SECTORS_PER_TRACK);
    // Half of the byte's values leave the structure alone. `amount` stays 0 where a case does not
    // draw it.
    switch (recipe.Byte() % 8) {
    case 0: disk.structure = StructureChange::SectorRemoved; break;
    case 1: disk.structure = StructureChange::SectorCut, disk.amount = recipe.Range(0, 1023); break;
    case 2: disk.structure = StructureChange::TrackElsewhere, disk.amount = recipe.Range(0, MasterDisk::TRACK_COUNT - 1); break;
    case 3: disk.structure = StructureChange::TrackInside, disk.amount = recipe.Range(1, 2000); break;
    default: disk.structure = StructureChange::None; break;
    }
    return disk;
}

Bytes BuiltImage(const DiskRecipe& recipe) {
    // A copy, so that the changes do not reach the kept disk.
    MasterDisk disk = DiskOfSeed(recipe.seed).disk;
    for (int i = 0; i < recipe.changeCount; ++i) {
        disk.SetItem(*recipe.changes[i].area, recipe.changes[i].item, recipe.changes[i].entry);
    }
    DiskImage image = disk.ToImage();
    const int track = recipe.track;
    switch (recipe.structure) {
    case StructureChange::SectorRemoved: image.Remove(track, recipe.r); break;
    // Serialize takes the stored length from the data, so shortening the data is enough.
    case StructureChange::SectorCut: image.Find(track, recipe.r)->data.resize(static_cast<std::size_t>(recipe.amount)); break;
    case StructureChange::TrackElsewhere: image.trackOffsetOverrides[track] = image.TrackStart(recipe.amount); break;
    case StructureChange::TrackInside: image.trackOffsetOverrides[track] = image.TrackStart(track) + static_cast<std::uint32_t>(recipe.amount); break;
    case StructureChange::None: break;
    }
    return image.Serialize();
}

void ImageMadeInPlace(const DiskRecipe& recipe, Bytes& image) {
    image = DiskOfSeed(recipe.seed).image;
    // Entries go in recipe order, as in BuiltImage, so the last change of an item wins in both.
    // Item 3 of MA lies at 122,880 + 12 in the flat run, which is byte 125,516 of the image.
    for (int i = 0; i < recipe.changeCount; ++i) {
        const ItemChange& change = recipe.changes[i];
        const int at = change.area->Start() + 4 * change.item;
        PutU16Le(&image[ImagePositionOf(at)], change.entry.offset);
        PutU16Le(&image[ImagePositionOf(at + 2)], change.entry.size);
    }
    ChangeStructure(recipe, image);
}

}  // namespace fuzzing
