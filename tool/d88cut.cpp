#include "d88cut.h"

#include <cstdio>

#include "extraction.h"
#include "labels.h"
#include "master_layout.h"
#include "messages.h"
#include "platform.h"
#include "reader_and_buffers.h"

namespace {

// "ファイルをオープンできません.\n"
constexpr char OPEN_FAILED_MESSAGE[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab"
    "\x82\xdc\x82\xb9\x82\xf1.\n";

int ReadLabelSector() {
    const SectorAddress& label = LABEL_SECTOR;
    return imageReader.ReadSector(label.Track(), label.c, label.h, label.r, label.n, primaryBuffer,
                                  LABEL_LENGTH);
}

// Recognises every image of the file and cuts the files of each master
// disk; returns the exit status.
int CutImageFile(const char* path) {
    if (!imageReader.OpenStream(OpenImageFile(path))) {
        ReportError("%s", OPEN_FAILED_MESSAGE);
        return EXIT_FAILED;
    }
    bool outputFailed = false;
    const int diskCount = imageReader.GetDiskCount();
    for (int i = 0; i < diskCount; ++i) {
        // A failed selection leaves nothing readable, so the label read fails.
        imageReader.SelectDisk(i);
        imageReader.SetSectorRange(LABEL_FIRST_SECTOR, LABEL_LAST_SECTOR);
        const DiskLabel* label = RecognizeLabel(primaryBuffer, ReadLabelSector());
        if (label == nullptr) {
            continue;
        }
        std::fputs(label->message, stdout);
        if (label->kind != DiskKind::Master) {
            continue;
        }
        const MasterResult result = ExtractMasterDisk();
        if (result == MasterResult::AreaUnreadable) {
            return EXIT_FAILED;
        }
        outputFailed |= result == MasterResult::OutputFailed;
    }
    return outputFailed ? EXIT_FAILED : EXIT_OK;
}

}  // namespace

int RunD88Cut(int argc, const char* const* argv) {
    if (argc != 2) {
        const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "d88cut";
        ReportError("Usage: %s [d88file]\n", program);
        return EXIT_FAILED;
    }
    const int status = CutImageFile(argv[1]);
    // Lines lost on the way to the standard output are a failure too.
    return FinishStandardOutput() ? status : EXIT_FAILED;
}
