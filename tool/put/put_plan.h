// What a put (-p) decides, held in one value: for each area, its bytes as a
// cut reads them and then as they are to be, where each of its sectors' data
// lies in the image file, which of its files changed and their edited bytes;
// the file's images; the files changed, in cut order; the patches of the
// new file; and the faults found.
#ifndef D88CUT_TOOL_PUT_PLAN_H
#define D88CUT_TOOL_PUT_PLAN_H

#include <cstdint>

#include "disk/master_model.h"
#include "platform/paths.h"
#include "platform/target.h"
#include "put/image_copy.h"

enum class AreaChange { None,
                        Whole,
                        InPlace,
                        Rebuilt };

// A changed item: its file's size, and where its bytes are staged.
struct ItemEdit {
    long long size;
    int stagedAt;
    bool staged;  // all of its bytes are in the area's staging
};

struct AreaPlan {
    const MasterArea* area;
    std::uint8_t* bytes;  // the area, AREA_BUFFER_SIZE bytes: as read, then as it is to be
    int delivered;        // what the cut's read of it delivers
    int sectorCount;      // the sectors the cut reads, up to the first that fails
    SectorSpan sectors[MAX_AREA_SECTORS];
    bool overHeader[MAX_AREA_SECTORS];  // the sector's bytes would land on a record header
    AreaChange change;
    int itemBytes;  // of a rebuilt series: the bytes of its items
    bool itemChanged[MAX_SERIES_ITEMS];
    ItemEdit edits[MAX_SERIES_ITEMS];
    // The edited bytes of the area's files, for a series laid end to end in
    // the order read; a file that holds what the cut gives takes no room.
    std::uint8_t* staging;
    int stagedBytes;
};

// A file that differs from the image's, and its area (from 0).
struct ChangedFile {
    ItemName name;
    int area;
};

// The file's images: where each begins and how long its size says it is.
struct ImageRange {
    std::int64_t offset;
    std::int64_t size;
};

struct PutPlan {
    // What stands at NEW.d88: its `file` is the one the new image replaces,
    // NEW.d88 or the file that a link there finally names, which is then
    // replaced in its own folder.
    TargetFile target;
    // Room for the path of the file that a link there finally names.
    char replacedFile[MAX_PATH_LENGTH + 1];
    // The image file put into, as the put's lines name it.
    const char* imagePath;
    int areaCount;
    int itemsPerSeries;
    AreaPlan areas[MAX_AREAS];
    int imageCount;
    int master;  // the image put into, from 0
    ImageRange images[d88::MAX_DISKS];
    int patchCount;
    Patch patches[MAX_AREAS * MAX_AREA_SECTORS];
    // The files that differ from the image's, in cut order; an area holds
    // at most one whole file or MAX_SERIES_ITEMS items.
    int changedCount;
    ChangedFile changed[MAX_AREAS * MAX_SERIES_ITEMS];
    int faults;

    // The bytes of each series' item table.
    int ItemTableSize() const { return itemsPerSeries * static_cast<int>(ITEM_ENTRY_SIZE); }
};

// Starts `plan` for the master disk of `model`, whose storage holds one
// buffer for each area, with staging buffers `staging`: every area read as a
// cut reads it, and the sectors a cut reads of each located; no file yet
// changed. The images and faults are left as they are.
void StartPlan(MasterModel& model, std::uint8_t* const* staging, PutPlan& plan);

// The patches of the new file: every sector of each changed area, from the
// area's new bytes.
void CollectPatches(PutPlan& plan);

// Whether any area of the plan changes.
bool ChangesAnything(const PutPlan& plan);

#endif
