// The list's one walk: each image's facts and problems, and a master disk's
// areas and files in cut order, filled into a report that the face the
// options ask for writes.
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

void FindImageProblems(const D88Reader& reader, const SeenImage& image, std::int64_t fileSize,
                       ImageReport& report) {
    const std::uint32_t size = reader.GetDiskSize();
    const std::int64_t held = fileSize - reader.GetDiskOffset();
    if (fileSize >= 0 && held < static_cast<std::int64_t>(size)) {
        report.AddProblem(ImageProblemKind::SizePastFileEnd, held);
    }
    if (image.reachesPastLimit) {
        report.AddProblem(ImageProblemKind::PastLimit, d88::MAX_POSITION + 1 - reader.GetDiskOffset());
    }
}

// Each sector of the area whose bytes came from a dump after the first.
void NoteSectorsFromOtherDumps(const AreaHoles& holes, AreaReport& area) {
    for (int i = 0; i < holes.sectorCount; ++i) {
        const SectorReading& taken = holes.sectors[i];
        if (taken.dump > 0 && taken.held > 0) {
            area.fromOtherDumps[area.fromCount++] = SectorLack{taken.at, taken.held, taken.needed, taken.copies,
                                                               taken.copy, taken.status, taken.dump};
        }
    }
}

// The area just read: the sectors that it lacks, read with errors or held
// twice, or every sector where the report asks for them.
void ListArea(MasterModel& model, int index, const AreaState& state, ImageReport& report) {
    AreaReport& area = report.AddArea(index, state);
    if (!report.everySector && model.SurelyWhole(index)) {
        return;
    }
    model.Survey(index, area.survey, report.everySector);
    const bool severalDumps = model.Dumps() != nullptr && model.Dumps()->count > 1;
    if (severalDumps && state.holes != nullptr && state.holes->anyFromOtherDumps) {
        NoteSectorsFromOtherDumps(*state.holes, area);
    }
}

// The list as a sink of the model's walk: each area and each file a cut
// would give noted in the report, in cut order, and past where a cut
// stops, the items not reached.
class ListedFiles final : public FileSink {
public:
    ListedFiles(MasterModel& model, ImageReport& report) : model_(model), report_(report) {}

    bool Area(int index, const AreaState& area) override {
        ListArea(model_, index, area, report_);
        return true;
    }
    bool Stopped() override { return true; }
    bool File(const CutFile& file, const std::uint8_t* /*bytes*/) override {
        report_.AddFile(file);
        whole_ &= !file.Lacking();
        return true;
    }
    bool Whole() const { return whole_; }

private:
    MasterModel& model_;
    ImageReport& report_;
    bool whole_ = true;
};

// The master disk's areas and the files a cut would give, in cut order;
// false when a cut would stop at an item series' area that delivers nothing,
// or a salvage would give a file with holes or none.
bool ListMasterDisk(MasterModel& model, ImageReport& report) {
    ListedFiles listed(model, report);
    return model.ForEach(listed) == WalkEnd::EveryFile && listed.Whole();
}

// The one report the list fills, an image at a time.
ImageReport theReport;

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
        face_.Begin(FileReport{opened.count, request_.imageNumber, request_.salvage, dumps_.count, opened.beyond});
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
        ImageReport& report = theReport;
        report.everySector = face_.TellsEverySector();
        int otherDisk = 0;
        const bool cutWouldWork = FillReport(image, report, otherDisk);
        face_.Write(report);
        // A dump of another disk is said after the image's lines, where the
        // records tell the disk.
        return cutWouldWork && (otherDisk == 0 || RefuseDump(dumps_, otherDisk));
    }

    // The image's report; `otherDisk` the first dump of another disk than
    // a master disk's, whose areas and files are then not told.
    bool FillReport(const SeenImage& image, ImageReport& report, int& otherDisk) {
        D88Reader& reader = workspace_.reader;
        const int number = image.index + 1;
        if (!image.recognition.selected) {
            report.StartUnreadable(number);
            return true;
        }
        const bool master = image.IsMaster();
        report.Start(number, reader, KindName(image.recognition), master, workspace_.layout);
        FindImageProblems(reader, image, opened_.size, report);
        // As the cut, an image whose label may lie past the limit fails.
        bool cutWouldWork = !image.HiddenByLimit();
        std::uint8_t labelRoom[LABEL_LENGTH];
        if (master) {
            otherDisk = FirstDumpOfAnotherDisk(dumps_, workspace_.layout, image.index, workspace_.areas.buffers[0],
                                               image.recognition.labelBytes, labelRoom);
        }
        if (master && otherDisk == 0) {
            MasterModel model(reader, workspace_.layout, workspace_.areas, request_.salvage);
            model.UseDumps(&dumps_);
            cutWouldWork &= ListMasterDisk(model, report);
        }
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
