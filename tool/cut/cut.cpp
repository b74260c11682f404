#include "cut.h"

#include "cut_master.h"
#include "exit_status.h"
#include "messages.h"
#include "output_files.h"
#include "recognition.h"

int CutImageFile(const Options& options, const Workspace& workspace) {
    const int diskCount = OpenWantedImages(workspace.reader, options);
    if (diskCount < 0) {
        return EXIT_FAILED;
    }
    SetOutputDirectory(options.directory);
    ImageBeingCut image{workspace.reader.GetStream(), false, false, {}};
    bool failed = false;
    for (int i = 0; i < diskCount; ++i) {
        if (!ImageIsWanted(options, i)) {
            continue;
        }
        const Recognition recognition = RecognizeImage(workspace.reader, i, workspace.areas.buffers[0]);
        if (recognition.label == nullptr) {
            continue;
        }
        SayJapanese(recognition.label->message);
        if (recognition.label->kind != DiskKind::Master) {
            continue;
        }
        MasterModel model(workspace.reader, workspace.layout, workspace.areas, options.salvage);
        const MasterResult result = ExtractMasterDisk(model, image);
        if (result == MasterResult::AreaUnreadable || result == MasterResult::DirectoryUnusable) {
            return EXIT_FAILED;
        }
        failed |= result == MasterResult::OutputFailed || result == MasterResult::Lacking;
    }
    return failed ? EXIT_FAILED : EXIT_OK;
}
