#include "put/put.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/folder_files.h"
#include "files/image_input.h"
#include "files/output_files.h"
#include "platform/file_identity.h"
#include "platform/target.h"
#include "put/image_copy.h"
#include "put/misnamed_files.h"
#include "put/put_edits.h"
#include "put/put_safety.h"
#include "text/messages.h"
#include "text/shown_path.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"

namespace {

int RefuseTarget(const char* target, const char* reason) {
    ReportError(Line::CannotWrite, ShownPath(target), reason);
    return 1;
}

}  // namespace

int CheckNewImageTarget(const char* target, const char* image, TargetFile& found, char* room, std::size_t roomSize) {
    found = InspectTarget(target, room, roomSize);
    // Where nothing stands, it is not the image, which exists.
    if (std::strcmp(target, image) == 0 || (found.kind != TargetKind::Nothing && SameFile(target, image))) {
        ReportError(Line::TargetIsImage, ShownPath(target));
        return 1;
    }
    switch (found.kind) {
    case TargetKind::Nothing:
    case TargetKind::File: return 0;
    case TargetKind::ReadOnly: return RefuseTarget(target, ErrorText(Line::ReadOnly));
    case TargetKind::Folder: return RefuseTarget(target, DescribeError(EISDIR));
    case TargetKind::NotAFile: return RefuseTarget(target, ErrorText(Line::NotRegularFile));
    case TargetKind::LinkToNothing: return RefuseTarget(target, ErrorText(Line::LinkToNothing));
    case TargetKind::ForeignLink: return RefuseTarget(target, ErrorText(Line::ForeignLink));
    case TargetKind::ForeignFile: return RefuseTarget(target, ErrorText(Line::ForeignFile));
    case TargetKind::Unknown: break;
    }
    return RefuseTarget(target, DescribeError(found.error));
}

namespace {

// "putting ... NAME" for each file that differs from the image's, in cut
// order: with no faults, each is put.
void SayWhatIsPut(const PutPlan& plan) {
    for (int i = 0; i < plan.changedCount; ++i) {
        Say(Line::Putting, plan.changed[i].text);
    }
}

// "DRIVER, MA area in place, MB area rebuilt, 55000 of 55688 bytes used",
// or "nothing changed".
void SaySummary(const Request& request, const PutPlan& plan) {
    Say(request.dryRun ? Line::WouldWrite : Line::Wrote, ShownOutputPath(request.putTarget));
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

bool ChangesAnything(const PutPlan& plan) {
    for (int k = 0; k < plan.areaCount; ++k) {
        if (plan.areas[k].change != AreaChange::None) {
            return true;
        }
    }
    return false;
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

namespace {

// The put over the walk: every image's place noted, then the files put
// into the one master disk.
class PutVisitor final : public ImageVisitor {
public:
    PutVisitor(const Request& request, const Workspace& workspace, const PutStorage& storage, DiskFolder& folder)
        : request_(request), workspace_(workspace), storage_(storage), folder_(folder), plan_(*storage.plan) {}

    // The new file is a copy of the whole file, whatever lies past the scan.
    WalkWays Ways() const override { return WalkWays{NoImageWay::Refused, BeyondWay::Ignored, MasterWay::ChooseOne}; }

    bool Begin(const OpenedImages& opened) override {
        image_ = ImageSource{workspace_.reader.GetStream(), request_.image, false, {}};
        image_.known = IdentityOf(image_.stream, image_.identity);
        plan_.imageCount = opened.count;
        return true;
    }

    bool Visit(const SeenImage& image) override {
        const D88Reader& reader = workspace_.reader;
        plan_.images[image.index] = ImageRange{reader.GetDiskOffset(), reader.GetDiskSize()};
        return true;
    }

    bool VisitMaster(const SeenImage& image) override {
        plan_.master = image.index;
        return PutIntoMasterDisk();
    }

    int End() override { return EXIT_OK; }

private:
    bool PutIntoMasterDisk() {
        const int misnamed = ReportMisnamedFiles(folder_, workspace_.layout);
        MasterModel model(workspace_.reader, workspace_.layout,
                          AreaStorage{storage_.areaBytes, workspace_.layout.areaCount, true});
        FolderFiles files(folder_);
        plan_.imagePath = request_.image;
        PlanPut(model, files, storage_, plan_);
        if (plan_.faults > 0) {
            return false;
        }
        SayWhatIsPut(plan_);
        CopyRoom& room = *storage_.copy;
        const bool written = request_.dryRun ? CheckFileBeside(request_.putTarget, plan_.target, room)
                                             : WritePatchedCopy(image_, request_.putTarget, plan_.target,
                                                                plan_.patches, plan_.patchCount, room);
        if (written) {
            SaySummary(request_, plan_);
        }
        // Files meant for the put but not named for it, and nothing else
        // put: the put did not do what it was asked.
        return written && (misnamed == 0 || ChangesAnything(plan_));
    }

    const Request& request_;
    const Workspace& workspace_;
    const PutStorage& storage_;
    DiskFolder& folder_;
    PutPlan& plan_;
    ImageSource image_{};
};

// The put's rooms, its own: no other command reaches them.
PutRooms putRooms;

}  // namespace

int PutImageFile(const Request& request, const Workspace& workspace) {
    const PutStorage storage = putRooms.Storage();
    PutPlan& plan = *storage.plan;
    plan.faults = CheckNewImageTarget(request.putTarget, request.image, plan.target, plan.replacedFile,
                                      sizeof plan.replacedFile);
    DiskFolder folder(request.directory);
    if (!folder.UseExisting()) {
        CloseTarget(plan.target);
        return EXIT_FAILED;
    }
    // The new file is copied from the stream the walk reads, read again
    // from its start, and the image is compared by identity with the file
    // its path reaches, before and after the copy: the standard input has
    // no path (and the walk refuses a stream that can only be read in order).
    if (NamesStandardInput(request.image)) {
        ReportError(Line::PutFromStandardInput);
        CloseTarget(plan.target);
        return EXIT_FAILED;
    }
    PutVisitor put(request, workspace, storage, folder);
    const int status = WalkImageFile(request, workspace, put);
    CloseTarget(plan.target);
    return status;
}
