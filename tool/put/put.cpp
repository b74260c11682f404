#include "put/put.h"

#include <cerrno>
#include <cstring>

#include "files/folder_files.h"
#include "files/image_input.h"
#include "files/output_files.h"
#include "platform/file_identity.h"
#include "platform/target.h"
#include "put/image_copy.h"
#include "put/misnamed_files.h"
#include "put/put_document.h"
#include "put/put_edits.h"
#include "put/put_safety.h"
#include "text/messages.h"
#include "text/shown_path.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"

namespace {

// The refusal of the new file's name, and why in a word where the put
// gives one.
int TellTargetRefused(PutDocument* document, const char* what, const char* target, const char* reason) {
    if (JsonWriter* json = BeginRefusal(document, what)) {
        json->Key("target");
        json->String(target);
        if (reason != nullptr) {
            json->Key("reason");
            json->String(reason);
        }
        EndRefusal(*document);
    }
    return 1;
}

int RefuseTarget(PutDocument* document, const char* target, const char* word, const char* reason) {
    ReportError(Line::CannotWrite, ShownPath(target), reason);
    return TellTargetRefused(document, "cannot-write-target", target, word);
}

}  // namespace

int CheckNewImageTarget(const char* target, const char* image, TargetFile& found, char* room, std::size_t roomSize,
                        PutDocument* document) {
    found = InspectTarget(target, room, roomSize);
    // Where nothing stands, it is not the image, which exists.
    if (std::strcmp(target, image) == 0 || (found.kind != TargetKind::Nothing && SameFile(target, image))) {
        ReportError(Line::TargetIsImage, ShownPath(target));
        return TellTargetRefused(document, "target-is-image", target, nullptr);
    }
    switch (found.kind) {
    case TargetKind::Nothing:
    case TargetKind::File: return 0;
    case TargetKind::ReadOnly: return RefuseTarget(document, target, "read-only", ErrorText(Line::ReadOnly));
    case TargetKind::Folder: return RefuseTarget(document, target, "folder", DescribeError(EISDIR));
    case TargetKind::NotAFile:
        return RefuseTarget(document, target, "not-regular-file", ErrorText(Line::NotRegularFile));
    case TargetKind::LinkToNothing:
        return RefuseTarget(document, target, "link-to-nothing", ErrorText(Line::LinkToNothing));
    case TargetKind::ForeignLink: return RefuseTarget(document, target, "foreign-link", ErrorText(Line::ForeignLink));
    case TargetKind::ForeignFile: return RefuseTarget(document, target, "foreign-file", ErrorText(Line::ForeignFile));
    case TargetKind::Unknown: break;
    }
    return RefuseTarget(document, target, "error", DescribeError(found.error));
}

namespace {

// "putting ... NAME" for each file that differs from the image's, in cut
// order, or each told to the document: with no faults, each is put.
void SayWhatIsPut(const PutPlan& plan) {
    if (plan.document != nullptr) {
        TellChanges(*plan.document, plan);
        return;
    }
    for (int i = 0; i < plan.changedCount; ++i) {
        Say(Line::Putting, plan.changed[i].name.text);
    }
}

// "DRIVER, MA area in place, MB area rebuilt, 55000 of 55688 bytes used",
// or "nothing changed".
void SaySummary(const Request& request, const PutPlan& plan) {
    if (plan.document != nullptr) {
        TellWritten(*plan.document);
        return;
    }
    Say(Either(request.dryRun, Line::WouldWrite, Line::Wrote), ShownOutputPath(request.putTarget));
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

namespace {

// The walk's refusal to choose a master disk, in the words of its line: -i's
// image that is none, none at all, or more than one; with the images (from
// 1) that are master disks.
void RefuseChoice(const Request& request, PutDocument* document, NoMasterWhy why, const bool* isMaster, int count) {
    const char* what = "many-master-disks";
    switch (why) {
    case NoMasterWhy::NotMasterDisk: what = "not-master-disk"; break;
    case NoMasterWhy::NoMasterDisk: what = "no-master-disk"; break;
    case NoMasterWhy::ManyMasterDisks: break;
    }
    JsonWriter* json = BeginRefusal(document, what);
    if (json == nullptr) {
        return;
    }
    if (why == NoMasterWhy::NotMasterDisk) {
        json->Key("image");
        json->Integer(request.imageNumber);
    }
    json->Key("masters");
    json->BeginArray();
    for (int i = 0; i < count; ++i) {
        if (isMaster[i]) {
            json->Integer(i + 1);
        }
    }
    json->EndArray();
    EndRefusal(*document);
}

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

    void NoMasterChosen(NoMasterWhy why, const bool* isMaster, int count) override {
        RefuseChoice(request_, plan_.document, why, isMaster, count);
    }

    int End() override { return EXIT_OK; }

private:
    bool PutIntoMasterDisk() {
        const int misnamed = ReportMisnamedFiles(folder_, workspace_.layout, plan_.document);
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

int PutWithin(const Request& request, const Workspace& workspace) {
    const PutStorage storage = putRooms.Storage();
    PutPlan& plan = *storage.plan;
    plan.faults = CheckNewImageTarget(request.putTarget, request.image, plan.target, plan.replacedFile,
                                      sizeof plan.replacedFile, plan.document);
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
        if (BeginRefusal(plan.document, "image-from-standard-input") != nullptr) {
            EndRefusal(*plan.document);
        }
        CloseTarget(plan.target);
        return EXIT_FAILED;
    }
    PutVisitor put(request, workspace, storage, folder);
    const int status = WalkImageFile(request, workspace, put);
    CloseTarget(plan.target);
    return status;
}

}  // namespace

int PutImageFile(const Request& request, const Workspace& workspace) {
    PutDocument* document = BeginPutDocument(request, putRooms.document);
    putRooms.plan.document = document;
    return EndPutDocument(document, PutWithin(request, workspace));
}
