// The list's one walk: each image's facts and problems, and a master disk's
// areas and files in cut order, told to the face that the options ask for.
#include "list/list.h"

#include "disk/master_model.h"
#include "list/json_face.h"
#include "list/list_face.h"
#include "list/record_face.h"
#include "text/messages.h"
#include "walk/dumps.h"
#include "walk/exit_status.h"
#include "walk/image_walk.h"

namespace {

const char* KindName(const Recognition& recognition) {
    if (recognition.label == nullptr) {
        return recognition.labelBytes == 0 ? "no-label-sector" : "other-label";
    }
    return recognition.label->listed;
}

void FindImageProblems(const D88Reader& reader, const SeenImage& image, std::int64_t fileSize, ListFace& face) {
    const int number = image.index + 1;
    const std::uint32_t size = reader.GetDiskSize();
    const std::int64_t held = fileSize - reader.GetDiskOffset();
    if (fileSize >= 0 && held < static_cast<std::int64_t>(size)) {
        face.Problem(number, ImageProblem{ProblemKind::SizePastFileEnd, held});
    }
    if (image.reachesPastLimit) {
        const std::int64_t read = d88::MAX_POSITION + 1 - reader.GetDiskOffset();
        face.Problem(number, ImageProblem{ProblemKind::PastLimit, read});
    }
}

// Each sector of the area whose bytes came from a dump after the first.
void TellSectorsFromOtherDumps(const MasterArea& area, const AreaHoles& holes, ListFace& face) {
    for (int i = 0; i < holes.sectorCount; ++i) {
        const SectorReading& taken = holes.sectors[i];
        if (taken.dump > 0 && taken.held > 0) {
            face.From(area, SectorLack{taken.at, taken.held, taken.needed, taken.copies, taken.copy, taken.status,
                                       taken.dump});
        }
    }
}

// The area just read, then each sector that it lacks, each read with
// errors and each held twice, then every sector where the face is told
// them.
void ListArea(MasterModel& model, int index, const AreaState& area, ListFace& face) {
    face.Area(area);
    const bool every = face.TellsEverySector();
    if (!every && model.SurelyWhole(index)) {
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
    for (int i = 0; i < survey.lackCount; ++i) {
        if (survey.lacks[i].ReadWithError()) {
            face.Error(*area.area, survey.lacks[i]);
        }
    }
    for (int i = 0; i < survey.lackCount; ++i) {
        if (survey.lacks[i].copies > 1) {
            face.Twice(*area.area, survey.lacks[i]);
        }
    }
    const bool severalDumps = model.Dumps() != nullptr && model.Dumps()->count > 1;
    if (severalDumps && area.holes != nullptr && area.holes->anyFromOtherDumps) {
        TellSectorsFromOtherDumps(*area.area, *area.holes, face);
    }
    for (int i = 0; every && i < survey.lackCount; ++i) {
        face.Sector(*area.area, survey.lacks[i]);
    }
}

// The list as a sink of the model's walk: each area and each file a cut
// would give told to the face, in cut order, and past where a cut stops,
// the items not reached.
class ListedFiles final : public FileSink {
public:
    ListedFiles(MasterModel& model, ListFace& face) : model_(model), face_(face) {}

    bool Area(int index, const AreaState& area) override {
        ListArea(model_, index, area, face_);
        return true;
    }
    bool Stopped() override { return true; }
    bool File(const CutFile& file, const std::uint8_t* /*bytes*/) override {
        face_.File(file);
        whole_ &= !file.Lacking();
        return true;
    }
    bool Whole() const { return whole_; }

private:
    MasterModel& model_;
    ListFace& face_;
    bool whole_ = true;
};

// The master disk's areas and the files a cut would give, in cut order;
// false when a cut would stop at an item series' area that delivers nothing,
// or a salvage would give a file with holes or none.
bool ListMasterDisk(MasterModel& model, ListFace& face) {
    ListedFiles listed(model, face);
    return model.ForEach(listed) == WalkEnd::EveryFile && listed.Whole();
}

void TellWhatLiesBeyond(FileBeyond beyond, ListFace& face) {
    switch (beyond) {
    case FileBeyond::MoreThanMaxImages: face.FileProblem(FileProblemKind::MoreThanMaxImages); break;
    case FileBeyond::ImagePastLimit: face.FileProblem(FileProblemKind::ImagePastLimit); break;
    case FileBeyond::NotAnImage: face.FileProblem(FileProblemKind::NotAnImage); break;
    case FileBeyond::Nothing: break;
    }
}

// The list over the walk: each image asked for told to the face, and the
// status of a cut of them.
class ListVisitor final : public ImageVisitor {
public:
    ListVisitor(const Request& request, const Workspace& workspace, ListFace& face)
        : request_(request), workspace_(workspace), face_(face) {}

    // A file of no image is listed too, its count before the line that says
    // so; what lies past the scan is told as records; no master disk's files
    // replace another's.
    WalkWays Ways() const override { return WalkWays{NoImageWay::Told, BeyondWay::Told, MasterWay::Each}; }

    bool Begin(const OpenedImages& opened) override {
        opened_ = opened;
        if (!OpenOtherDumps(request_, workspace_, dumps_)) {
            return false;
        }
        face_.Dumps(dumps_.count);
        face_.Images(opened.count, request_.imageNumber, request_.salvage);
        TellWhatLiesBeyond(opened.beyond, face_);
        return true;
    }

    bool Visit(const SeenImage& image) override {
        cutWouldWork_ &= ListImage(image);
        return true;
    }

    int End() override {
        const bool written = face_.Finish();
        return written && cutWouldWork_ ? EXIT_OK : EXIT_FAILED;
    }

private:
    // One image; false where a cut of it would fail.
    bool ListImage(const SeenImage& image) {
        D88Reader& reader = workspace_.reader;
        const int number = image.index + 1;
        if (!image.recognition.selected) {
            face_.Unreadable(number);
            return true;
        }
        const bool master = image.IsMaster();
        face_.Image(ListedImage{number, reader.GetMediaType(), reader.GetDiskSize(), KindName(image.recognition),
                                reader.GetDiskName(), master, &workspace_.layout});
        FindImageProblems(reader, image, opened_.size, face_);
        // As the cut, an image whose label may lie past the limit fails.
        bool cutWouldWork = !image.HiddenByLimit();
        std::uint8_t labelRoom[LABEL_LENGTH];
        // Dumps of another disk: said, and the disk's areas and files not told.
        const bool sameDisk = !master || SelectSameDisk(dumps_, workspace_.layout, image.index,
                                                        workspace_.areas.buffers[0], image.recognition.labelBytes,
                                                        labelRoom);
        if (master && sameDisk) {
            MasterModel model(reader, workspace_.layout, workspace_.areas, request_.salvage);
            model.UseDumps(&dumps_);
            cutWouldWork &= ListMasterDisk(model, face_);
        }
        cutWouldWork &= sameDisk;
        face_.EndImage();
        return cutWouldWork;
    }

    const Request& request_;
    const Workspace& workspace_;
    ListFace& face_;
    OpenedImages opened_{};
    DumpSet dumps_{};
    bool cutWouldWork_ = true;
};

int ListWith(const Request& request, const Workspace& workspace, ListFace& face) {
    ListVisitor list(request, workspace, face);
    return WalkImageFile(request, workspace, list);
}

}  // namespace

int ListImageFile(const Request& request, const Workspace& workspace) {
    if (request.json) {
        JsonFace face;
        return ListWith(request, workspace, face);
    }
    RecordFace face(OutputTakesUtf8()          ? NameForm::Utf8
                    : OutputAskedForShiftJis() ? NameForm::ShiftJis
                                               : NameForm::Ascii);
    return ListWith(request, workspace, face);
}
