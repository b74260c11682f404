#include "cut_master.h"

#include <cerrno>
#include <cstdio>

#include "messages.h"
#include "output_files.h"
#include "platform.h"

namespace {

void SayIfShort(const MasterArea& area, int delivered, int length) {
    if (delivered < length) {
        ReportError(Line::ShortRead, area.name, delivered, length);
    }
}

WriteResult ReportWriteFailure(const char* path, int reason) {
    ReportError(Line::CannotWrite, path, DescribeError(reason));
    return WriteResult::Failed;
}

// A file whose write or close failed holds a part of its bytes at best,
// which a later put would take for an edit; its name goes, so that only
// whole files stand in the folder.
WriteResult DiscardFailedFile(const char* path, int reason) {
    ReportWriteFailure(path, reason);
    const int removal = RemoveFile(path);
    if (removal != 0) {
        ReportError(Line::CannotRemove, path, DescribeError(removal));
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

WriteResult WriteFile(const MasterModel& model, const CutFile& file) {
    if ((file.problems & NOT_CUT) != 0) {
        return WriteResult::Written;
    }
    if ((file.problems & NO_TABLE_ENTRY) != 0) {
        ReportError(Line::SalvageNoTableEntry, file.name.text);
        return WriteResult::Written;
    }
    if ((file.problems & ITEM_CUT) != 0) {
        ReportError(Line::ItemCut, file.name.text, file.size, file.tableSize);
    }
    if (file.missing > 0) {
        ReportError(Line::SalvageMissing, file.name.text, file.missing, file.size);
    }
    return WriteItem(file.name.text, model.Area(file.area).bytes + file.offset, file.size);
}

}  // namespace

WriteResult WriteItem(const char* name, const std::uint8_t* data, int length) {
    if (!PrepareOutputDirectory()) {
        return WriteResult::DirectoryUnusable;
    }
    SayText(OutputText(Line::Cutting));
    SayLine(name);
    const char* path = OutputPath(name);
    errno = 0;
    std::FILE* out = OpenOutputFile(path);
    if (out == nullptr) {
        return ReportWriteFailure(path, errno);
    }
    // The file is written in one call, so a stream buffer would only copy it.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const auto size = static_cast<std::size_t>(length);
    const bool written = std::fwrite(data, 1, size, out) == size;
    const int writeError = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written) {
        return DiscardFailedFile(path, writeError);
    }
    if (!closed) {
        return DiscardFailedFile(path, errno);
    }
    return WriteResult::Written;
}

MasterResult ExtractMasterDisk(MasterModel& model) {
    bool outputOk = true;
    bool whole = true;
    for (int i = 0; i < model.StepCount(); ++i) {
        const CutStep step = model.Step(i);
        if (step.read) {
            if (!ReadStepArea(model, step.area)) {
                return MasterResult::AreaUnreadable;
            }
            continue;
        }
        const CutFile file = model.File(step);
        const WriteResult result = WriteFile(model, file);
        if (result == WriteResult::DirectoryUnusable) {
            return MasterResult::DirectoryUnusable;
        }
        outputOk &= result == WriteResult::Written;
        whole &= !file.Lacking();
    }
    if (!outputOk) {
        return MasterResult::OutputFailed;
    }
    return whole ? MasterResult::Extracted : MasterResult::Lacking;
}
