#include "put/put.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/exit_status.h"
#include "disk/recognition.h"
#include "files/folder_files.h"
#include "files/image_input.h"
#include "files/output_files.h"
#include "platform/platform.h"
#include "put/image_copy.h"
#include "put/put_edits.h"
#include "put/put_safety.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// "1, 3": the images (from 1) that are master disks.
void ListMasters(const bool* isMaster, int count, char* text, std::size_t room) {
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < count && used < room; ++i) {
        if (isMaster[i]) {
            const int written = std::snprintf(text + used, room - used, "%s%d", used > 0 ? ", " : "", i + 1);
            used += written > 0 ? static_cast<std::size_t>(written) : 0;
        }
    }
}

// Recognises every image, marking the master disks in `isMaster` and
// noting each image's place in `plan`; returns how many are master disks,
// and the last of them in `last`.
int FindMasterDisks(const Workspace& workspace, int diskCount, PutPlan& plan, bool* isMaster, int& last) {
    D88Reader& reader = workspace.reader;
    int masters = 0;
    plan.imageCount = diskCount;
    for (int i = 0; i < diskCount; ++i) {
        const Recognition recognition = RecognizeImage(reader, i, workspace.areas.buffers[0]);
        plan.images[i] = ImageRange{reader.GetDiskOffset(), reader.GetDiskSize()};
        isMaster[i] = recognition.label != nullptr && recognition.label->kind == DiskKind::Master;
        if (isMaster[i]) {
            ++masters;
            last = i;
        }
    }
    return masters;
}

// The image (from 0) to put the files into, or -1 after saying why none.
int ChooseMasterDisk(const Options& options, const Workspace& workspace, int diskCount, PutPlan& plan) {
    bool isMaster[d88::MAX_DISKS] = {};
    int last = -1;
    const int masters = FindMasterDisks(workspace, diskCount, plan, isMaster, last);
    char list[d88::MAX_DISKS * 4];
    ListMasters(isMaster, diskCount, list, sizeof list);
    if (options.imageNumber > 0) {
        const int wanted = options.imageNumber - 1;
        if (isMaster[wanted]) {
            return wanted;
        }
        ReportError(Line::NotMasterDisk, options.imageNumber, ShownPath(options.image),
                    ErrorText(masters > 0 ? Line::ItsMasterDisks : Line::ItHoldsNone), list);
        return -1;
    }
    if (masters == 1) {
        return last;
    }
    if (masters == 0) {
        ReportError(Line::NoMasterDisk, ShownPath(options.image));
    } else {
        ReportError(Line::ManyMasterDisks, ShownPath(options.image), list);
    }
    return -1;
}

int RefuseTarget(const char* target, const char* reason) {
    ReportError(Line::CannotWrite, ShownPath(target), reason);
    return 1;
}

// A new file's folder: all up to the last separator, or the current one.
int CheckFolderOf(const char* target) {
    static char folder[MAX_PATH_LENGTH + 1];
    const std::size_t length = std::min(std::strlen(target), sizeof folder - 1);
    std::size_t end = length;
    while (end > 0 && !IsPathSeparator(target[end - 1])) {
        --end;
    }
    if (end > 0) {
        std::memcpy(folder, target, end);
        folder[end] = '\0';
        const int reason = FolderError(folder);
        if (reason != 0) {
            return RefuseTarget(target, DescribeError(reason));
        }
    }
    return 0;
}

// The faults of what stands at the new file's name, told before anything
// is written: only nothing, or a regular file that may be written, is
// replaced; never the image, by whatever path.
int CheckTarget(const Options& options, TargetFile& found) {
    const char* target = options.putTarget;
    found = InspectTarget(target);
    // Where nothing stands, it is not the image, which exists.
    if (std::strcmp(target, options.image) == 0 ||
        (found.kind != TargetKind::Nothing && SameFile(target, options.image))) {
        ReportError(Line::TargetIsImage, ShownPath(target));
        return 1;
    }
    switch (found.kind) {
    case TargetKind::Nothing: return CheckFolderOf(target);
    case TargetKind::File: return 0;
    case TargetKind::ReadOnly: return RefuseTarget(target, ErrorText(Line::ReadOnly));
    case TargetKind::Folder: return RefuseTarget(target, DescribeError(EISDIR));
    case TargetKind::NotAFile: return RefuseTarget(target, ErrorText(Line::NotRegularFile));
    case TargetKind::LinkToNothing: return RefuseTarget(target, ErrorText(Line::LinkToNothing));
    case TargetKind::ForeignLink: return RefuseTarget(target, ErrorText(Line::ForeignLink));
    case TargetKind::Unknown: break;
    }
    return RefuseTarget(target, DescribeError(found.error));
}

// "putting ... NAME" for each file that differs from the image's, in cut
// order.
void SayWhatIsPut(const MasterModel& model, const PutPlan& plan) {
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        const AreaPlan& area = plan.areas[step.area];
        const bool put = step.item < 0 ? area.change == AreaChange::Whole
                                       : area.itemChanged[step.item] && area.change != AreaChange::None;
        if (!step.read && put) {
            Say(Line::Putting, model.File(step).name.text);
        }
    }
}

// "DRIVER, MA area in place, MB area rebuilt, 55000 of 55688 bytes used",
// or "nothing changed".
void SaySummary(const Options& options, const PutPlan& plan) {
    Say(options.dryRun ? Line::WouldWrite : Line::Wrote, options.putTarget);
    bool any = false;
    for (int k = 0; k < plan.areaCount; ++k) {
        const AreaPlan& area = plan.areas[k];
        const char* separator = any ? "," : "";
        switch (area.change) {
        case AreaChange::Whole: Say(Line::WroteWhole, separator, area.area->name); break;
        case AreaChange::InPlace: Say(Line::WroteInPlace, separator, area.area->name); break;
        case AreaChange::Rebuilt:
            Say(Line::WroteRebuilt, separator, area.area->name, area.itemBytes,
                area.area->length - plan.ItemTableSize());
            break;
        case AreaChange::None: continue;
        }
        any = true;
    }
    SayText(any ? "\n" : OutputText(Line::WroteNothing));
}

}  // namespace

void PlanPut(MasterModel& model, EditedFiles& files, const PutStorage& storage, PutPlan& plan) {
    StartPlan(model, storage.staging, plan);
    PlanEdits(model, files, plan, storage.scratch);
    CheckWhereBytesLand(model, plan);
    if (plan.faults == 0) {
        CollectPatches(plan);
    }
}

int PutImageFile(const Options& options, const Workspace& workspace) {
    PutPlan& plan = *workspace.put.plan;
    plan.faults = CheckTarget(options, plan.target);
    SetOutputDirectory(options.directory);
    if (!UseExistingDirectory()) {
        return EXIT_FAILED;
    }
    // The new file is copied from the image file, read again by its name.
    if (NamesStandardInput(options.image)) {
        ReportError(Line::PutFromStandardInput);
        return EXIT_FAILED;
    }
    const OpenedImages opened = OpenWantedImages(workspace.reader, options);
    if (opened.count < 0 || SayIfNoImage(opened, options)) {
        return EXIT_FAILED;
    }
    ImageSource image{workspace.reader.GetStream(), options.image, false, {}};
    image.known = IdentityOf(image.stream, image.identity);
    plan.master = ChooseMasterDisk(options, workspace, opened.count, plan);
    if (plan.master < 0) {
        return EXIT_FAILED;
    }
    RecognizeImage(workspace.reader, plan.master, workspace.areas.buffers[0]);
    MasterModel model(workspace.reader, workspace.layout, AreaStorage{workspace.put.areaBytes, workspace.layout.areaCount, true});
    FolderFiles files;
    PlanPut(model, files, workspace.put, plan);
    if (plan.faults > 0) {
        return EXIT_FAILED;
    }
    SayWhatIsPut(model, plan);
    const bool written = options.dryRun ? CheckFileBeside(options.putTarget, plan.target)
                                        : WritePatchedCopy(image, options.putTarget, plan.target, plan.patches,
                                                           plan.patchCount);
    if (!written) {
        return EXIT_FAILED;
    }
    SaySummary(options, plan);
    return EXIT_OK;
}
