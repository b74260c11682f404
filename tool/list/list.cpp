// The list's one walk: each image's facts and problems, and a master disk's
// areas and files in cut order, told to the face that the options ask for.
#include "list/list.h"

#include "cli/exit_status.h"
#include "disk/master_model.h"
#include "disk/recognition.h"
#include "list/json_face.h"
#include "list/list_face.h"
#include "list/record_face.h"
#include "text/messages.h"

namespace {

const char* KindName(const Recognition& recognition) {
    if (recognition.label == nullptr) {
        return recognition.labelBytes == 0 ? "no-label-sector" : "other-label";
    }
    return recognition.label->listed;
}

void FindImageProblems(const D88Reader& reader, int number, std::int64_t fileSize, ListFace& face) {
    const std::uint32_t size = reader.GetDiskSize();
    if (size < static_cast<std::uint32_t>(d88::D88_HEADER_SIZE)) {
        face.Problem(number, ImageProblem{ProblemKind::SizeBelowHeader, size, nullptr, 0});
    }
    const std::int64_t held = fileSize - reader.GetDiskOffset();
    if (fileSize >= 0 && held < static_cast<std::int64_t>(size)) {
        face.Problem(number, ImageProblem{ProblemKind::SizePastFileEnd, held, nullptr, 0});
    }
    int tracks[d88::MAX_TRACKS];
    int count = 0;
    for (int track = 0; track < d88::MAX_TRACKS; ++track) {
        if (reader.GetTrackOffset(track) > size) {
            tracks[count++] = track;
        }
    }
    if (count > 0) {
        face.Problem(number, ImageProblem{ProblemKind::TracksPastSize, 0, tracks, count});
    }
}

// The area, then each sector that it lacks, then every sector where the
// face is told them.
void ListArea(MasterModel& model, int index, ListFace& face) {
    const AreaState& area = model.Read(index);
    face.Area(area);
    const bool every = face.TellsEverySector();
    if (!every && area.delivered == area.area->length) {
        return;
    }
    AreaSurvey survey;
    model.Survey(index, survey, every);
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& sector = survey.lacks[i];
        if (sector.held < sector.needed) {
            face.Missing(*area.area, sector);
        }
    }
    for (int i = 0; every && i < survey.lackCount; ++i) {
        face.Sector(*area.area, survey.lacks[i]);
    }
}

// The master disk's areas and the files a cut would give, in cut order;
// false when a cut would stop at an item series' area that delivers nothing,
// or a salvage would give a file with holes or none.
bool ListMasterDisk(MasterModel& model, ListFace& face) {
    bool whole = true;
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            ListArea(model, step.area, face);
        } else {
            const CutFile file = model.File(step);
            face.File(file);
            whole &= !file.Lacking();
        }
    }
    return model.ItemsReached() && whole;
}

// One image; false where a cut of it would fail.
bool ListImage(const Workspace& workspace, const Options& options, int index, std::int64_t fileSize, ListFace& face) {
    D88Reader& reader = workspace.reader;
    const int number = index + 1;
    const Recognition recognition = RecognizeImage(reader, index, workspace.areas.buffers[0]);
    if (!recognition.selected) {
        face.Unreadable(number);
        return true;
    }
    const bool master = recognition.label != nullptr && recognition.label->kind == DiskKind::Master;
    face.Image(ListedImage{number, reader.GetMediaType(), reader.GetDiskSize(), KindName(recognition),
                           reader.GetDiskName(), master});
    FindImageProblems(reader, number, fileSize, face);
    bool cutWouldWork = true;
    if (master) {
        MasterModel model(reader, workspace.layout, workspace.areas, options.salvage);
        cutWouldWork = ListMasterDisk(model, face);
    }
    face.EndImage();
    return cutWouldWork;
}

void TellWhatLiesBeyond(FileBeyond beyond, ListFace& face) {
    if (beyond == FileBeyond::MoreThanMaxImages) {
        face.FileProblem(FileProblemKind::MoreThanMaxImages);
    } else if (beyond == FileBeyond::ImagePastLimit) {
        face.FileProblem(FileProblemKind::ImagePastLimit);
    }
}

int ListImages(const Options& options, const Workspace& workspace, const OpenedImages& opened, ListFace& face) {
    face.Images(opened.count, options.imageNumber, options.salvage);
    TellWhatLiesBeyond(opened.beyond, face);
    bool cutWouldWork = true;
    for (int i = 0; i < opened.count; ++i) {
        if (ImageIsWanted(options, i)) {
            cutWouldWork &= ListImage(workspace, options, i, opened.size, face);
        }
    }
    const bool written = face.Finish();
    // As the cut, a file of no image at all fails, after its count.
    return written && cutWouldWork && !SayIfNoImage(opened, options) ? EXIT_OK : EXIT_FAILED;
}

}  // namespace

int ListImageFile(const Options& options, const Workspace& workspace) {
    const OpenedImages opened = OpenWantedImages(workspace.reader, options);
    if (opened.count < 0) {
        return EXIT_FAILED;
    }
    if (options.json) {
        JsonFace face;
        return ListImages(options, workspace, opened, face);
    }
    RecordFace face(OutputTakesUtf8()    ? NameForm::Utf8
                    : OutputIsTerminal() ? NameForm::Escaped
                                         : NameForm::Stored);
    return ListImages(options, workspace, opened, face);
}
