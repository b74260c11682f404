#include "cut/cut.h"

#include "cli/exit_status.h"
#include "cut/cut_master.h"
#include "disk/recognition.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

// What the reader's scan leaves out of the file, said once.
void SayWhatLiesBeyond(const OpenedImages& opened, const Options& options) {
    if (opened.beyond == FileBeyond::MoreThanMaxImages) {
        ReportError(Line::MoreThanMaxImages, ShownPath(options.image));
    } else if (opened.beyond == FileBeyond::ImagePastLimit) {
        ReportError(Line::ImagePastLimit, ShownPath(options.image));
    }
}

}  // namespace

int CutImageFile(const Options& options, const Workspace& workspace) {
    const OpenedImages opened = OpenWantedImages(workspace.reader, options);
    if (opened.count < 0 || SayIfNoImage(opened, options)) {
        return EXIT_FAILED;
    }
    SayWhatLiesBeyond(opened, options);
    OutputFolder folder(options.directory);
    ImageBeingCut image{workspace.reader.GetStream(), false, false, {}};
    bool failed = false;
    bool anyOfTheTitle = false;
    for (int i = 0; i < opened.count; ++i) {
        if (!ImageIsWanted(options, i)) {
            continue;
        }
        const Recognition recognition = RecognizeImage(workspace.reader, i, workspace.areas.buffers[0]);
        if (recognition.label == nullptr) {
            continue;
        }
        anyOfTheTitle = true;
        Say(recognition.label->message);
        if (recognition.label->kind != DiskKind::Master) {
            continue;
        }
        MasterModel model(workspace.reader, workspace.layout, workspace.areas, options.salvage);
        const MasterResult result = ExtractMasterDisk(model, image, folder);
        if (result == MasterResult::AreaUnreadable || result == MasterResult::DirectoryUnusable) {
            return EXIT_FAILED;
        }
        failed |= result == MasterResult::OutputFailed || result == MasterResult::Lacking;
    }
    // With -i the one image looked at may be any; the whole file is said
    // to hold nothing of the title only when the whole file was looked at.
    if (!anyOfTheTitle && options.imageNumber == 0) {
        ReportError(Line::NoDiskOfTitle, ShownPath(options.image), opened.count);
    }
    return failed ? EXIT_FAILED : EXIT_OK;
}
