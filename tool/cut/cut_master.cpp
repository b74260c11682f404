#include "cut/cut_master.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "disk/salvage_record.h"
#include "platform/descriptors.h"
#include "platform/folders.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

void SayIfShort(const MasterArea& area, int delivered, int length) {
    if (delivered < length) {
        ReportError(Line::ShortRead, area.name, delivered, length);
    }
}

WriteResult ReportWriteFailure(const char* path, const char* why) {
    ReportError(Line::CannotWrite, ShownPath(path), why);
    return WriteResult::Failed;
}

WriteResult ReportWriteFailure(const char* path, int reason) { return ReportWriteFailure(path, DescribeError(reason)); }

// What stood at the name was left as it was.
WriteResult ReportUnopened(const char* path, const OutputFile& out) {
    switch (out.result) {
    case OutputOpen::NotAFile: return ReportWriteFailure(path, ErrorText(Line::NotRegularFile));
    case OutputOpen::IsTheImage: return ReportWriteFailure(path, ErrorText(Line::IsTheImageBeingCut));
    case OutputOpen::Opened:
    case OutputOpen::Failed: break;
    }
    return ReportWriteFailure(path, out.error);
}

// A file whose write or close failed holds a part of its bytes at best,
// which a later put would take for an edit; its name goes, so that only
// whole files stand in the folder.
WriteResult DiscardFailedFile(const NameInFolder& at, int reason) {
    ReportWriteFailure(at.path, reason);
    const int removal = RemoveFileAt(at);
    if (removal != 0) {
        ReportError(Line::CannotRemove, ShownPath(at.path), DescribeError(removal));
    }
    return WriteResult::Failed;
}

// "C 12 H 0 R 3 is held whole by A.d88 and B.d88, with different bytes".
void SayDumpsDiffer(const DumpSet& dumps, const SectorReading& sector) {
    // ShownPath keeps one path at a time.
    char first[MAX_PATH_LENGTH + 64];
    std::snprintf(first, sizeof first, "%s", ShownPath(dumps.paths[sector.dump]));
    ReportError(Line::DumpsDiffer, sector.at.c, sector.at.h, sector.at.r, first,
                ShownPath(dumps.paths[sector.differingDump]));
}

// Each sector of the area whose whole copies differ, on its track or
// among the dumps, said once as the area is read.
void SayCopiesThatDiffer(const AreaHoles& holes, const DumpSet* dumps) {
    const bool anyDiffer = holes.anyCopiesDiffer || (holes.anyDumpsDiffer && dumps != nullptr);
    for (int i = 0; anyDiffer && i < holes.sectorCount; ++i) {
        const SectorReading& sector = holes.sectors[i];
        if (sector.copiesDiffer) {
            ReportError(Line::HeldTwice, sector.at.c, sector.at.h, sector.at.r);
        }
        if (sector.differingDump > 0 && dumps != nullptr) {
            SayDumpsDiffer(*dumps, sector);
        }
    }
}

const char* StatusWords(std::uint8_t status) {
    switch (status) {
    case d88::STATUS_ID_CRC: return ErrorText(Line::StatusIdCrc);
    case d88::STATUS_DATA_CRC: return ErrorText(Line::StatusDataCrc);
    case d88::STATUS_NO_ADDRESS_MARK: return ErrorText(Line::StatusNoAddressMark);
    case d88::STATUS_NO_DATA_MARK: return ErrorText(Line::StatusNoDataMark);
    default: return nullptr;
    }
}

// "C 12 H 0 R 3: data CRC error, ...": the sectors of the file's bytes
// that the dump recorded as read badly, of one condition.
struct SectorNames {
    char text[MAX_AREA_SECTORS * 64];
    int count;
};

SectorNames NameDamagedSectors(const AreaHoles& holes, const CutFile& file, SectorCondition condition) {
    const SectorReading* found[MAX_AREA_SECTORS];
    const int total = holes.DamagedIn(file.offset, file.size, found, MAX_AREA_SECTORS);
    SectorNames names{{}, 0};
    std::size_t used = 0;
    for (int i = 0; i < total && i < MAX_AREA_SECTORS && used < sizeof names.text; ++i) {
        const SectorReading& sector = *found[i];
        if (sector.condition != condition) {
            continue;
        }
        char words[32];
        const char* known = StatusWords(sector.status);
        if (known != nullptr) {
            std::snprintf(words, sizeof words, "%s", known);
        } else {
            FormatErrorText(words, sizeof words, Line::StatusOther, static_cast<unsigned>(sector.status));
        }
        const int written = std::snprintf(names.text + used, sizeof names.text - used, "%s", names.count++ > 0 ? ", " : "");
        used += written > 0 ? static_cast<std::size_t>(written) : 0;
        const int named = FormatErrorText(names.text + used, sizeof names.text - used, Line::SectorStatus,
                                          sector.at.c, sector.at.h, sector.at.r, words);
        used += named > 0 ? static_cast<std::size_t>(named) : 0;
    }
    return names;
}

// "MA002: whole from 2 dumps": a whole file whose bytes came from more
// than one of several dumps.
void SayDumpsOfWholeFile(const MasterModel& model, const CutFile& file) {
    const AreaState& area = model.Area(file.area);
    const int inArea = std::min(file.offset + file.size, area.area->length) - file.offset;
    const int dumps = inArea > 0 ? area.holes->DumpsIn(file.offset, inArea) : 0;
    if (dumps > 1) {
        ReportError(Line::WholeFromDumps, file.name.text, dumps);
    }
}

// What a salvage gives less than whole of the file, said before it is cut.
void SaySalvageProblems(const MasterModel& model, const CutFile& file) {
    const AreaState& area = model.Area(file.area);
    if (file.pastArea > 0) {
        ReportError(Line::SalvagePastArea, file.name.text, file.pastArea, file.size, area.area->name);
    }
    if (file.missing > 0) {
        const SectorNames reasons = NameDamagedSectors(*area.holes, file, SectorCondition::Missing);
        if (reasons.count > 0) {
            ReportError(Line::SalvageMissingBecause, file.name.text, file.missing, file.size, reasons.text);
        } else {
            ReportError(Line::SalvageMissing, file.name.text, file.missing, file.size);
        }
    }
    if (file.withErrors > 0) {
        const SectorNames bad = NameDamagedSectors(*area.holes, file, SectorCondition::ReadWithErrors);
        ReportError(Line::SalvageReadErrors, file.name.text, file.withErrors, file.size, bad.text);
    }
}

// The file written from its `bytes`; NotWritten for one the cut does not
// give.
WriteResult WriteFile(const MasterModel& model, const CutFile& file, const std::uint8_t* bytes, ImageBeingCut& image,
                      DiskFolder& folder) {
    switch (file.state) {
    case FileState::Cut: break;
    // A plain cut stops at the series' area before an item not reached.
    case FileState::NotCut:
    case FileState::NotReached: return WriteResult::NotWritten;
    case FileState::NoTableEntry: ReportError(Line::SalvageNoTableEntry, file.name.text); return WriteResult::NotWritten;
    }
    if ((file.problems & ITEM_CUT) != 0) {
        ReportError(Line::ItemCut, file.name.text, file.size, file.tableSize);
    }
    if ((file.pastArea | file.missing | file.withErrors) != 0) {
        SaySalvageProblems(model, file);
    } else if (file.salvaged && model.Area(file.area).holes->anyFromOtherDumps) {
        SayDumpsOfWholeFile(model, file);
    }
    return WriteItem(folder, file.name.text, bytes, file.size, image);
}

// Gathers a file's holes, in order: each run of the area's holes or of its
// bytes read with errors that lies in the file, counted from its start, as
// many as a record keeps; `found` counts them all.
class FileHoles {
public:
    FileHoles(int offset, int end, RecordedFile& recorded) : offset_(offset), end_(end), recorded_(recorded) {
        recorded_.holeCount = 0;
    }

    void Add(std::int64_t start, std::int64_t length, HoleKind kind) {
        const auto from = static_cast<int>(std::max<std::int64_t>(start, offset_));
        const auto to = static_cast<int>(std::min<std::int64_t>(start + length, end_));
        if (from >= to) {
            return;
        }
        const RecordedHole hole{from - offset_, to - from, kind};
        if (recorded_.holeCount > 0 && found_ <= MAX_RECORDED_HOLES) {
            RecordedHole& last = recorded_.holes[recorded_.holeCount - 1];
            if (last.kind == kind && last.start + last.length == hole.start) {
                last.length += hole.length;
                return;
            }
        }
        if (found_++ < MAX_RECORDED_HOLES) {
            recorded_.holes[recorded_.holeCount++] = hole;
        }
    }

    int Found() const { return found_; }

private:
    int offset_;
    int end_;
    RecordedFile& recorded_;
    int found_ = 0;
};

// The file's holes into `recorded`, as many as it keeps; returns how many
// there are. The area's holes and its sectors read with errors are each in
// the order of its run, and share no byte.
int FindFileHoles(const MasterModel& model, const CutFile& file, RecordedFile& recorded) {
    const AreaHoles& holes = *model.Area(file.area).holes;
    FileHoles found(file.offset, std::min(file.offset + file.size, model.Area(file.area).area->length), recorded);
    int bad = 0;
    for (int i = 0; i < holes.count; ++i) {
        const ByteRange& span = holes.spans[i];
        for (; bad < holes.sectorCount && holes.sectors[bad].place < span.start; ++bad) {
            const SectorReading& sector = holes.sectors[bad];
            if (sector.condition == SectorCondition::ReadWithErrors) {
                found.Add(sector.place, sector.held, HoleKind::ReadWithErrors);
            }
        }
        found.Add(span.start, span.length, HoleKind::Missing);
    }
    for (; bad < holes.sectorCount; ++bad) {
        const SectorReading& sector = holes.sectors[bad];
        if (sector.condition == SectorCondition::ReadWithErrors) {
            found.Add(sector.place, sector.held, HoleKind::ReadWithErrors);
        }
    }
    return found.Found();
}

// A salvaged file with holes noted in `record`, with the checksum of its
// bytes as cut; one with more holes than a record keeps is left out, and
// said.
void NoteHoles(const MasterModel& model, const CutFile& file, const std::uint8_t* bytes, SalvageRecord& record) {
    if (!file.Lacking() || file.state != FileState::Cut || record.fileCount == MAX_RECORDED_FILES) {
        return;
    }
    RecordedFile& recorded = record.files[record.fileCount];
    const int holes = FindFileHoles(model, file, recorded);
    if (holes > MAX_RECORDED_HOLES) {
        ReportError(Line::SalvageTooManyHoles, file.name.text, holes, MAX_RECORDED_HOLES);
        return;
    }
    if (recorded.holeCount == 0) {
        return;
    }
    recorded.name = file.name;
    recorded.size = file.size;
    recorded.checksum = Fnv1a64(bytes, static_cast<std::size_t>(file.size));
    ++record.fileCount;
}

// A record that no file of the folder holes any longer would have a later
// put take bytes for files that now hold the disk's own: it goes.
void RemoveStaleRecord(DiskFolder& folder) {
    const NameInFolder at = folder.At(SALVAGE_RECORD_NAME);
    if (at.path == nullptr || !IsRegularFileAt(at)) {
        return;
    }
    const int removal = RemoveFileAt(at);
    if (removal != 0) {
        ReportError(Line::CannotRemove, ShownPath(at.path), DescribeError(removal));
    }
}

// The salvage's record beside its files, or none where every file is whole.
WriteResult WriteSalvageRecord(DiskFolder& folder, const SalvageRecord& record, ImageBeingCut& image) {
    if (!folder.Prepare()) {
        return WriteResult::DirectoryUnusable;
    }
    if (record.fileCount == 0) {
        RemoveStaleRecord(folder);
        return WriteResult::Written;
    }
    char text[MAX_RECORD_TEXT];
    const std::size_t length = WriteRecordText(record, text);
    return WriteNamedFile(folder, SALVAGE_RECORD_NAME, reinterpret_cast<const std::uint8_t*>(text),
                          static_cast<int>(length), image);
}
// The files of a plain cut that lie past what its reads delivered or hold
// bytes whose sectors have an error status, named once at the end of the
// disk, with the way to get out what is there.
class SalvageHint {
public:
    void Note(const MasterModel& model, const CutFile& file) {
        if (file.state != FileState::Cut || !LacksOnDisk(model, file)) {
            return;
        }
        const int written = std::snprintf(names_ + used_, sizeof names_ - used_, "%s%s", used_ > 0 ? ", " : "",
                                          file.name.text);
        used_ += written > 0 && static_cast<std::size_t>(written) < sizeof names_ - used_ ? static_cast<std::size_t>(written) : 0;
    }

    void Say(bool itemsNotReached) const {
        if (used_ > 0) {
            ReportError(Line::PointToSalvage, names_);
        }
        if (itemsNotReached) {
            ReportError(Line::PointToSalvageItems);
        }
    }

private:
    static bool LacksOnDisk(const MasterModel& model, const CutFile& file) {
        const AreaHoles* holes = model.Area(file.area).holes;
        const bool damaged =
            holes != nullptr && holes->damagedCount > 0 && holes->DamagedIn(file.offset, file.size, nullptr, 0) > 0;
        return (file.problems & AREA_SHORT) != 0 || damaged;
    }

    // Every name of a disk's files, each at most 15 bytes, and their commas.
    // Written only as far as `used_` (and its end), so left uncleared: the
    // room is 9 KiB.
    char names_[MAX_AREAS * (MAX_SERIES_ITEMS + 1) * 18];
    std::size_t used_ = 0;
};

// The cut as a sink of the model's walk: each area's short read or copies
// that differ said as it is read, each file written as it is given, and
// what a salvage leaves in holes noted for its record.
class FilesWritten final : public FileSink {
public:
    // The hint's room of names is written only as far as it is used.
    // cppcheck-suppress uninitMemberVar
    FilesWritten(const MasterModel& model, ImageBeingCut& image, DiskFolder& folder)
        : model_(model), image_(image), folder_(folder) {
        record_.fileCount = 0;
    }

    // A salvage tells of its holes file by file instead of a short read.
    bool Area(int /*index*/, const AreaState& area) override {
        if (model_.Salvaging()) {
            SayCopiesThatDiffer(*area.holes, model_.Dumps());
        } else {
            SayIfShort(*area.area, area.delivered, area.area->length);
        }
        return true;
    }

    bool Stopped() override {
        hint_.Say(true);
        return false;
    }

    // False where the output folder cannot be made.
    bool File(const CutFile& file, const std::uint8_t* bytes) override {
        const WriteResult result = WriteFile(model_, file, bytes, image_, folder_);
        if (result == WriteResult::DirectoryUnusable) {
            return false;
        }
        if (!model_.Salvaging()) {
            hint_.Note(model_, file);
        }
        outputOk_ &= result != WriteResult::Failed;
        whole_ &= !file.Lacking();
        if (model_.Salvaging() && result == WriteResult::Written) {
            NoteHoles(model_, file, bytes, record_);
        }
        return true;
    }

    // After every file: a salvage's record written, and the hint said.
    MasterResult Finish() {
        if (model_.Salvaging()) {
            const WriteResult written = WriteSalvageRecord(folder_, record_, image_);
            if (written == WriteResult::DirectoryUnusable) {
                return MasterResult::DirectoryUnusable;
            }
            outputOk_ &= written == WriteResult::Written;
        }
        hint_.Say(false);
        if (!outputOk_) {
            return MasterResult::OutputFailed;
        }
        return whole_ ? MasterResult::Extracted : MasterResult::Lacking;
    }

private:
    const MasterModel& model_;
    ImageBeingCut& image_;
    DiskFolder& folder_;
    bool outputOk_ = true;
    bool whole_ = true;
    // Only a salvage's holes are noted; left uncleared past its count.
    SalvageRecord record_;
    SalvageHint hint_;
};

}  // namespace

WriteResult WriteItem(DiskFolder& folder, const char* name, const std::uint8_t* data, int length,
                      ImageBeingCut& image) {
    if (!folder.Prepare()) {
        return WriteResult::DirectoryUnusable;
    }
    SayText(OutputText(Line::Cutting));
    SayLine(name);
    return WriteNamedFile(folder, name, data, length, image);
}

WriteResult WriteNamedFile(DiskFolder& folder, const char* name, const std::uint8_t* data, int length,
                           ImageBeingCut& image) {
    const NameInFolder at = folder.At(name);
    if (at.path == nullptr) {
        return ReportWriteFailure(name, ENAMETOOLONG);
    }
    const OutputFile out = OpenOutputFile(at, length, image);
    if (out.result != OutputOpen::Opened) {
        return ReportUnopened(at.path, out);
    }
    const int writeError = WriteAll(out.descriptor, data, static_cast<std::size_t>(length));
    const int closeError = CloseFile(out.descriptor);
    if (writeError != 0) {
        return DiscardFailedFile(at, writeError);
    }
    if (closeError != 0) {
        return DiscardFailedFile(at, closeError);
    }
    return WriteResult::Written;
}

MasterResult ExtractMasterDisk(MasterModel& model, ImageBeingCut& image, DiskFolder& folder) {
    FilesWritten cut(model, image, folder);
    switch (model.ForEach(cut)) {
    case WalkEnd::EveryFile: break;
    case WalkEnd::ItemsNotReached: return MasterResult::AreaUnreadable;
    case WalkEnd::EndedBySink: return MasterResult::DirectoryUnusable;
    }
    return cut.Finish();
}
