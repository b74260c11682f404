#include "cut/cut_master.h"

#include <algorithm>
#include <cerrno>

#include "disk/salvage_record.h"
#include "platform/platform.h"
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

// The step's area read; false when a cut stops there: a series' area that
// delivered nothing. A salvage tells of its holes file by file instead.
bool ReadStepArea(MasterModel& model, int index) {
    const AreaState& area = model.Read(index);
    if (model.Salvaging()) {
        return true;
    }
    SayIfShort(*area.area, area.delivered, area.area->length);
    return area.delivered > 0 || area.area->use == AreaUse::WholeFile;
}

WriteResult WriteFile(const MasterModel& model, const CutFile& file, ImageBeingCut& image, OutputFolder& folder) {
    switch (file.state) {
    case FileState::Cut: break;
    // The cut stops at the series' area before an item not reached.
    case FileState::NotCut:
    case FileState::NotReached: return WriteResult::Written;
    case FileState::NoTableEntry: ReportError(Line::SalvageNoTableEntry, file.name.text); return WriteResult::Written;
    }
    if ((file.problems & ITEM_CUT) != 0) {
        ReportError(Line::ItemCut, file.name.text, file.size, file.tableSize);
    }
    if (file.missing > 0) {
        ReportError(Line::SalvageMissing, file.name.text, file.missing, file.size);
    }
    return WriteItem(folder, file.name.text, model.Area(file.area).bytes + file.offset, file.size, image);
}

// The file's holes, counted from its start, into `recorded`, as many as it
// keeps; returns how many there are.
int FindFileHoles(const MasterModel& model, const CutFile& file, RecordedFile& recorded) {
    const AreaState& area = model.Area(file.area);
    const int end = std::min(file.offset + file.size, area.area->length);
    recorded.holeCount = 0;
    int found = 0;
    for (int i = 0; i < area.holes->count; ++i) {
        const ByteRange& span = area.holes->spans[i];
        const auto from = static_cast<int>(std::max<std::int64_t>(span.start, file.offset));
        const auto to = static_cast<int>(std::min<std::int64_t>(span.start + span.length, end));
        if (from >= to) {
            continue;
        }
        if (found++ < MAX_RECORDED_HOLES) {
            recorded.holes[recorded.holeCount++] = RecordedHole{from - file.offset, to - from, HoleKind::Missing};
        }
    }
    return found;
}

// A salvaged file with holes noted in `record`, with the checksum of its
// bytes as cut; one with more holes than a record keeps is left out, and
// said.
void NoteHoles(const MasterModel& model, const CutFile& file, SalvageRecord& record) {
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
    recorded.checksum = Fnv1a64(model.Area(file.area).bytes + file.offset, static_cast<std::size_t>(file.size));
    ++record.fileCount;
}

// A record that no file of the folder holes any longer would have a later
// put take bytes for files that now hold the disk's own: it goes.
void RemoveStaleRecord(OutputFolder& folder) {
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
WriteResult WriteSalvageRecord(OutputFolder& folder, const SalvageRecord& record, ImageBeingCut& image) {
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

}  // namespace

WriteResult WriteItem(OutputFolder& folder, const char* name, const std::uint8_t* data, int length,
                      ImageBeingCut& image) {
    if (!folder.Prepare()) {
        return WriteResult::DirectoryUnusable;
    }
    SayText(OutputText(Line::Cutting));
    SayLine(name);
    return WriteNamedFile(folder, name, data, length, image);
}

WriteResult WriteNamedFile(OutputFolder& folder, const char* name, const std::uint8_t* data, int length,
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

MasterResult ExtractMasterDisk(MasterModel& model, ImageBeingCut& image, OutputFolder& folder) {
    bool outputOk = true;
    bool whole = true;
    // Only a salvage's holes are noted; left uncleared past its count.
    SalvageRecord record;
    record.fileCount = 0;
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            if (!ReadStepArea(model, step.area)) {
                return MasterResult::AreaUnreadable;
            }
            continue;
        }
        const CutFile file = model.File(step);
        const WriteResult result = WriteFile(model, file, image, folder);
        if (result == WriteResult::DirectoryUnusable) {
            return MasterResult::DirectoryUnusable;
        }
        outputOk &= result == WriteResult::Written;
        whole &= !file.Lacking();
        if (model.Salvaging() && result == WriteResult::Written) {
            NoteHoles(model, file, record);
        }
    }
    if (model.Salvaging()) {
        const WriteResult written = WriteSalvageRecord(folder, record, image);
        if (written == WriteResult::DirectoryUnusable) {
            return MasterResult::DirectoryUnusable;
        }
        outputOk &= written == WriteResult::Written;
    }
    if (!outputOk) {
        return MasterResult::OutputFailed;
    }
    return whole ? MasterResult::Extracted : MasterResult::Lacking;
}
