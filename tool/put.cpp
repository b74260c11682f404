/*
 * Puts changed files into one master disk of an image and writes the result as a new file. The
 * target is checked first, then the master disk is chosen, its areas are loaded into the shared
 * plan, and the edits are planned and checked against the images' ranges. Faults are counted in
 * the plan, and only a count of zero lets the changed areas become patches for WritePatchedCopy. A
 * dry run takes the same path but leaves out the copy. Plan, buffers and patches are static, so
 * one put runs at a time.
 */
#include "put.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "areas.h"
#include "cut.h"
#include "d88cut.h"
#include "image_copy.h"
#include "item_table.h"
#include "messages.h"
#include "output_files.h"
#include "platform.h"
#include "put_edits.h"
#include "put_safety.h"
#include "reader_and_buffers.h"
#include "recognition.h"

namespace {

// Each area as a cut reads it, then as it is to be written.
std::uint8_t areaBytes[AREA_COUNT][AREA_BUFFER_SIZE];
// Its areas point into areaBytes, and the patches point there too, so those buffers must stay
// untouched until the copy is written.
PutPlan plan;
// Where each image lies in the file: filled by ChooseMasterDisk, read by CheckWhereBytesLand.
ImageRange images[d88::MAX_DISKS];
// Room for one patch per sector, which holds as long as no area has more than MAX_AREA_SECTORS.
Patch patches[AREA_COUNT * MAX_AREA_SECTORS];

// "1, 3": the images (from 1) that are master disks.
void ListMasters(const bool* isMaster, int count, char* text, std::size_t room) {
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used < room; ++i) {
        if (isMaster[i]) {
            // snprintf returns the length it wanted, so `used` may pass `room`; the loop condition
            // then stops before `room - used` could wrap. Flags set at 0 and 2 give "1", then ",
            // 3".
            const int written = std::snprintf(text + used, room - used, "%s%d", used > 0 ? ", " : "", i + 1);
            used += written > 0 ? static_cast<std::size_t>(written) : 0;
        }
    }
}

// The image (from 0) to put the files into, or -1 after saying why none.
int ChooseMasterDisk(const Options& options, int diskCount) {
    bool isMaster[d88::MAX_DISKS] = {};
    int masters = 0;
    int last = -1;
    for (int i = 0; i < diskCount; ++i) {
        const Recognition recognition = RecognizeImage(i);
        // Read right after RecognizeImage, while the reader still stands on image i.
        images[i] = ImageRange{imageReader.GetDiskOffset(), imageReader.GetDiskSize()};
        isMaster[i] = recognition.label != nullptr && recognition.label->kind == DiskKind::Master;
        if (isMaster[i]) {
            ++masters;
            last = i;
        }
    }
    char list[d88::MAX_DISKS * 4];
    ListMasters(isMaster, diskCount, list, sizeof list);
    // Numbers given with -i count from 1, and 0 or less means that none was given. A chosen image
    // must still be a master disk.
    if (options.imageNumber > 0) {
        const int wanted = options.imageNumber - 1;
        if (isMaster[wanted]) {
            return wanted;
        }
        // With no masters `list` is empty, so the message ends at "it holds none".
        ReportError("image %d of %s is not a master disk; %s%s\n", options.imageNumber, options.image,
                    masters > 0 ? "its master disks: " : "it holds none", list);
        return -1;
    }
    // Without a choice, only a single master disk is taken. Images 1 and 3 both being masters is
    // an error that lists "1, 3".
    if (masters == 1) {
        return last;
    }
    if (masters == 0) {
        ReportError("no master disk in %s\n", options.image);
    } else {
        ReportError("%s holds more than one master disk (images %s): choose one with -i\n", options.image, list);
    }
    return -1;
}

// The file the new image replaces: NEW.d88, or the file that a link there
// finally names, which is then replaced in its own folder.
const char* replacedFile = nullptr;

// Returns 1, a count of faults, so that CheckTarget can hand it straight on.
int RefuseTarget(const char* target, const char* reason) {
    ReportError("cannot write %s: %s\n", target, reason);
    return 1;
}

// A new file's folder: all up to the last separator, or the current one.
int CheckFolderOf(const char* target) {
    static char folder[4096 + 1];
    const std::size_t length = std::min(std::strlen(target), sizeof folder - 1);
    std::size_t end = length;
    // The separator stays with the folder: "out/new.d88" gives "out/", and a name at the root
    // keeps its "/". A bare name leaves `end` at 0, and the current folder is not checked.
    while (end > 0 && !IsPathSeparator(target[end - 1])) {
        --end;
    }
    if (end > 0) {
        std::memcpy(folder, target, end);
        folder[end] = '\0';
        if (!IsDirectory(folder)) {
            return RefuseTarget(target, DescribeError(ENOENT));
        }
    }
    return 0;
}

// The faults of what stands at the new file's name, told before anything
// is written: only nothing, or a regular file that may be written, is
// replaced; never the image, by whatever path.
int CheckTarget(const Options& options) {
    const char* target = options.putTarget;
    // The comparison of names works even when the files cannot be opened; SameFile finds the image
    // under another path or through a link.
    if (std::strcmp(target, options.image) == 0 || SameFile(target, options.image)) {
        ReportError("%s is the image itself; put writes a new file\n", target);
        return 1;
    }
    const TargetFile found = InspectTarget(target);
    // Kept for WritePatchedCopy. It stays null when the target is the image, but that fault ends
    // the put before the copy.
    replacedFile = found.file;
    switch (found.kind) {
    case TargetKind::Nothing: return CheckFolderOf(target);
    case TargetKind::File: return 0;
    case TargetKind::ReadOnly: return RefuseTarget(target, "it is read-only");
    case TargetKind::Folder: return RefuseTarget(target, DescribeError(EISDIR));
    case TargetKind::NotAFile: return RefuseTarget(target, "not a regular file");
    case TargetKind::LinkToNothing: return RefuseTarget(target, "the link names nothing");
    default: return RefuseTarget(target, DescribeError(found.error));
    }
}

// Needs the reader to stand on the chosen master disk. Each buffer is zeroed before loading, so no
// bytes of an earlier use remain, and sectors are located once all areas are filled.
void LoadAreas() {
    imageReader.SetSectorRange(MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
    for (int k = 0; k < AREA_COUNT; ++k) {
        AreaPlan& area = plan.areas[k];
        area = AreaPlan{};
        area.area = &AreaAt(k);
        area.bytes = areaBytes[k];
        std::fill(area.bytes, area.bytes + AREA_BUFFER_SIZE, std::uint8_t{0});
        area.delivered = LoadArea(*area.area, area.bytes, area.area->length);
    }
    LocateSectors(plan);
}

// "putting ... NAME" for each file that differs from the image's, in cut
// order.
void SayWhatIsPut() {
    for (const AreaPlan& area : plan.areas) {
        if (area.change == AreaChange::Whole) {
            Say("putting ... %s\n", area.area->name);
        }
    }
    // Items on the outside, areas on the inside: item 0 of each series area comes before item 1 of
    // the first.
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        for (const AreaPlan& area : plan.areas) {
            if (area.area->use == AreaUse::ItemSeries && area.itemChanged[j] && area.change != AreaChange::None) {
                Say("putting ... %s\n", NameOfItem(*area.area, j).text);
            }
        }
    }
}

// "DRIVER, MA area in place, MB area rebuilt, 58220 of 61064 bytes used",
// or "nothing changed".
void SaySummary(const Options& options) {
    Say("%s %s:", options.dryRun ? "would write" : "wrote", options.putTarget);
    bool any = false;
    for (const AreaPlan& area : plan.areas) {
        const char* separator = any ? "," : "";
        switch (area.change) {
        case AreaChange::Whole: Say("%s %s", separator, area.area->name); break;
        case AreaChange::InPlace: Say("%s %s area in place", separator, area.area->name); break;
        case AreaChange::Rebuilt:
            Say("%s %s area rebuilt, %d of %d bytes used", separator, area.area->name, area.itemBytes,
                area.area->length - ITEM_TABLE_SIZE);
            break;
        // Goes on with the next area, past `any = true`, so an unchanged area neither brings a
        // comma nor hides "nothing changed".
        default: continue;
        }
        any = true;
    }
    SayText(any ? "\n" : " nothing changed\n");
}

// Takes every located sector of a changed area, even those whose bytes stay the same. With
// 256-byte sectors, sector 3 takes its bytes from offset 768 of the area's buffer.
int CollectPatches() {
    int count = 0;
    for (const AreaPlan& area : plan.areas) {
        if (area.change == AreaChange::None) {
            continue;
        }
        const int size = area.area->start.SectorSize();
        for (int i = 0; i < area.sectorCount; ++i) {
            const SectorSpan& span = area.sectors[i];
            patches[count++] = Patch{span.data, span.length, area.bytes + static_cast<std::ptrdiff_t>(i) * size};
        }
    }
    return count;
}

}  // namespace

int PutImageFile(const Options& options) {
    // A bad target does not end the put here, so that faults in the image or the edits can be told
    // in the same run.
    int faults = CheckTarget(options);
    SetOutputDirectory(options.directory);
    if (!UseExistingDirectory()) {
        return EXIT_FAILED;
    }
    const int diskCount = OpenWantedImages(options);
    if (diskCount < 0) {
        return EXIT_FAILED;
    }
    const int master = ChooseMasterDisk(options, diskCount);
    if (master < 0) {
        return EXIT_FAILED;
    }
    // Choosing went through all the images and left the reader on the last, so the master is
    // recognized again before its areas are read.
    RecognizeImage(master);
    LoadAreas();
    // Set before planning, so that the target's fault is in the count tested below.
    plan.faults = faults;
    PlanEdits(plan);
    CheckWhereBytesLand(plan, images, diskCount, master);
    if (plan.faults > 0) {
        return EXIT_FAILED;
    }
    SayWhatIsPut();
    // The dry-run test comes first, so neither the patches nor the copy are made then.
    if (!options.dryRun && !WritePatchedCopy(options.image, options.putTarget, replacedFile, patches, CollectPatches())) {
        return EXIT_FAILED;
    }
    SaySummary(options);
    return EXIT_OK;
}
