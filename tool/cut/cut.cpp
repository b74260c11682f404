#include "cut/cut.h"

#include "cut/cut_master.h"
#include "files/output_files.h"
#include "text/messages.h"
#include "text/shown_path.h"
#include "walk/dumps.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"

PlainLine RecognisedLine(DiskKind kind) {
    switch (kind) {
    case DiskKind::Master: return Line::MasterRecognised;
    case DiskKind::Data: return Line::DataRecognised;
    case DiskKind::User: return Line::UserRecognised;
    }
    return Line::MasterRecognised;
}

namespace {

// The cut over the walk: each image of the title said, and each master
// disk's files written.
class CutVisitor final : public ImageVisitor {
public:
    CutVisitor(const Request& request, const Workspace& workspace)
        : request_(request), workspace_(workspace), folder_(request.directory), image_{nullptr, false, false, {}} {}

    bool Begin(const OpenedImages& opened) override {
        imageCount_ = opened.count;
        image_.stream = workspace_.reader.GetStream();
        return OpenOtherDumps(request_, workspace_, dumps_);
    }

    // Each disk of the title said; a master disk's dumps checked first.
    bool Visit(const SeenImage& image) override {
        const DiskLabel* label = image.recognition.label;
        if (label == nullptr) {
            return true;
        }
        anyOfTheTitle_ = true;
        // Dumps of another disk are refused before a line of this one.
        std::uint8_t labelRoom[LABEL_LENGTH];
        if (image.IsMaster() && !SelectSameDisk(dumps_, workspace_.layout, image.index, workspace_.areas.buffers[0],
                                                image.recognition.labelBytes, labelRoom)) {
            return false;
        }
        Say(RecognisedLine(label->kind));
        return true;
    }

    // Its files written.
    bool VisitMaster(const SeenImage& /*image*/) override {
        MasterModel model(workspace_.reader, workspace_.layout, workspace_.areas, request_.salvage);
        model.UseDumps(&dumps_);
        const MasterResult result = ExtractMasterDisk(model, image_, folder_);
        failed_ |= result == MasterResult::OutputFailed || result == MasterResult::Lacking;
        return result != MasterResult::AreaUnreadable && result != MasterResult::DirectoryUnusable;
    }

    int End() override {
        // With -i the one image looked at may be any; the whole file is
        // said to hold nothing of the title only when the whole file was
        // looked at.
        if (!anyOfTheTitle_ && request_.imageNumber == 0) {
            SayNoDiskOfTheTitle();
        }
        return failed_ ? EXIT_FAILED : EXIT_OK;
    }

private:
    void SayNoDiskOfTheTitle() const {
        if (imageCount_ == 1) {
            ReportError(Line::NoDiskOfTitleInOneImage, ShownPath(request_.image));
        } else {
            ReportError(Line::NoDiskOfTitle, ShownPath(request_.image), imageCount_);
        }
    }

    const Request& request_;
    const Workspace& workspace_;
    DiskFolder folder_;
    ImageBeingCut image_;
    DumpSet dumps_{};
    int imageCount_ = 0;
    bool anyOfTheTitle_ = false;
    bool failed_ = false;
};

}  // namespace

int CutImageFile(const Request& request, const Workspace& workspace) {
    CutVisitor cut(request, workspace);
    return WalkImageFile(request, workspace, cut);
}
