// fuzz_put's master disk: the part of a recipe that says which disk to put
// into, and the image of it, made by the image builder or, much faster,
// from the builder's image of the seed with the changes made in place.
#ifndef D88CUT_FUZZ_PUT_RECIPE_H
#define D88CUT_FUZZ_PUT_RECIPE_H

#include <cstdint>

#include "d88builder.h"
#include "fuzz_input.h"

namespace fuzzing {

using testimage::Bytes;

// A change of one item's table entry.
struct ItemChange {
    const testimage::MasterDisk::Area* area;
    int item;
    testimage::MasterDisk::Item entry;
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

// Reads the disk's part of `recipe`, which comes first.
DiskRecipe ReadDiskRecipe(ArgumentSource& recipe);

// The image of the recipe as the builder makes it.
Bytes BuiltImage(const DiskRecipe& recipe);

// The image of the recipe into `image`, as the builder would make it, made
// from the kept image of its seed with the changes made in place.
void ImageMadeInPlace(const DiskRecipe& recipe, Bytes& image);

}  // namespace fuzzing

#endif
