/*
 * Opens the further dumps of a disk beside the one the walk has open, then checks that a given
 * image is of the same disk in each. OpenOtherDumps fills the DumpSet, whose entry 0 is the
 * workspace's own reader. SelectSameDisk compares the later entries with entry 0, so it needs that
 * set filled and the image already selected in entry 0.
 */
#include "walk/dumps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "disk/master_model.h"
#include "disk/recognition.h"
#include "files/image_input.h"
#include "platform/paths.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

bool OpenDump(const char* path, D88Reader& reader, const Request& request, StreamCopyRoom& room) {
    const ImageInput input = OpenImageInput(path, room, ImageUse::ReadOnce);
    if (input.stream == nullptr) {
        reader.Open(nullptr);
        return false;
    }
    // Cleared so that a failure that sets no errno is not reported with an older one.
    errno = 0;
    if (!reader.OpenStream(input.stream)) {
        ReportOpenFailure(path, errno);
        return false;
    }
    if (request.imageNumber > reader.GetDiskCount()) {
        ReportError(Line::NoImageNumber, request.imageNumber, ShownPath(path), reader.GetDiskCount());
        return false;
    }
    return true;
}

}  // namespace

bool OpenOtherDumps(const Request& request, const Workspace& workspace, DumpSet& dumps) {
    dumps.count = 1;
    dumps.readers[0] = &workspace.reader;
    dumps.paths[0] = request.image;
    if (workspace.otherDumps == nullptr) {
        // Without spare readers only a request of one dump succeeds; a larger one fails with no
        // line said here.
        return request.dumpCount <= 1;
    }
    for (int d = 1; d < request.dumpCount && d < MAX_DUMPS; ++d) {
        D88Reader& reader = workspace.otherDumps->At(d - 1);
        dumps.readers[d] = &reader;
        dumps.paths[d] = request.dumps[d];
        if (!OpenDump(request.dumps[d], reader, request, *workspace.input)) {
            return false;
        }
        // Raised only after a dump opens, so on failure the set counts just the opened ones.
        dumps.count = d + 1;
    }
    return true;
}

int FirstDumpOfAnotherDisk(DumpSet& dumps, const MasterLayout& layout, int index, const std::uint8_t* label,
                           int labelBytes, std::uint8_t* room) {
    for (int d = 1; d < dumps.count; ++d) {
        D88Reader& reader = *dumps.readers[d];
        // With index 2, a dump of two images is already taken as another disk.
        if (index >= reader.GetDiskCount()) {
            return d;
        }
        const Recognition seen = RecognizeImage(reader, index, room);
        const bool sameLabel = seen.selected && seen.labelBytes == labelBytes && std::equal(room, room + labelBytes, label);
        reader.SetSectorRange(layout.sectors.first, layout.sectors.last);
        if (!sameLabel || !CompareDumps(*dumps.readers[0], reader, layout).SameDisk()) {
            return d;
        }
    }
    return 0;
}

bool RefuseDump(const DumpSet& dumps, int d) {
    // Two paths on one line: each shown in turn.
    char first[MAX_PATH_LENGTH + 64];
    const char* shown = ShownPath(dumps.paths[0]);
    // Copied out because ShownPath's static storage is reused by later calls.
    std::snprintf(first, sizeof first, "%s", shown);
    ReportError(Line::NotSameDisk, ShownPath(dumps.paths[d]), first);
    return false;
}

bool SelectSameDisk(DumpSet& dumps, const MasterLayout& layout, int index, const std::uint8_t* label, int labelBytes,
                    std::uint8_t* room) {
    const int other = FirstDumpOfAnotherDisk(dumps, layout, index, label, labelBytes, room);
    return other == 0 || RefuseDump(dumps, other);
}
