#include "cut.h"

#include "d88cut.h"
#include "extraction.h"
#include "messages.h"
#include "output_files.h"
#include "reader_and_buffers.h"
#include "recognition.h"

int OpenWantedImages(const Options& options) {
    if (!OpenImage(options.image)) {
        return -1;
    }
    const int diskCount = imageReader.GetDiskCount();
    if (options.imageNumber > diskCount) {
        ReportError("no image %d in %s: it holds %d\n", options.imageNumber, options.image, diskCount);
        return -1;
    }
    return diskCount;
}

bool ImageIsWanted(const Options& options, int index) {
    return options.imageNumber == 0 || options.imageNumber == index + 1;
}

int CutImageFile(const Options& options) {
    const int diskCount = OpenWantedImages(options);
    if (diskCount < 0) {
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
