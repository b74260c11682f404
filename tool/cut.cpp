#include "cut.h"

#include "d88cut.h"
#include "extraction.h"
#include "messages.h"
#include "output_files.h"
#include "reader_and_buffers.h"
#include "recognition.h"

bool ImageNumberFits(const Options& options, int diskCount) {
    if (options.imageNumber > diskCount) {
        ReportError("no image %d in %s: it holds %d\n", options.imageNumber, options.image, diskCount);
        return false;
    }
    return true;
}

bool ImageIsWanted(const Options& options, int index) {
    return options.imageNumber == 0 || options.imageNumber == index + 1;
}

int CutImageFile(const Options& options) {
    if (!OpenImage(options.image)) {
        return EXIT_FAILED;
    }
    const int diskCount = imageReader.GetDiskCount();
    if (!ImageNumberFits(options, diskCount)) {
        return EXIT_FAILED;
    }
    SetOutputDirectory(options.directory);
    bool outputFailed = false;
    for (int i = 0; i < diskCount; ++i) {
        if (!ImageIsWanted(options, i)) {
            continue;
        }
        const Recognition recognition = RecognizeImage(i);
        if (recognition.label == nullptr) {
            continue;
        }
        SayJapanese(recognition.label->message);
        if (recognition.label->kind != DiskKind::Master) {
            continue;
        }
        const MasterResult result = ExtractMasterDisk();
        if (result == MasterResult::AreaUnreadable || result == MasterResult::DirectoryUnusable) {
            return EXIT_FAILED;
        }
        outputFailed |= result == MasterResult::OutputFailed;
    }
    return outputFailed ? EXIT_FAILED : EXIT_OK;
}
