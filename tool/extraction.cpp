/*
 * Reads the areas of the master disk into buffers and writes their bytes out as files.
 * ExtractMasterDisk cuts the whole-file areas first, reading each into the primary buffer and
 * writing it at once; then it reads every series' area, and only after that writes the items their
 * tables describe. Each file goes through WriteItem, which prepares the output folder first. A
 * failed write is remembered while the cut goes on, but an unusable folder or a series that
 * delivers nothing ends it.
 */
#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "areas.h"
#include "item_table.h"
#include "messages.h"
#include "output_files.h"
#include "platform.h"
#include "reader_and_buffers.h"

namespace {

// Evaluated at compile time, so a layout with too long an area does not build. The series reads in
// ExtractMasterDisk rely on this, as they pass the area's length on without a check.
constexpr bool EveryAreaFitsItsBuffer() {
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->length > AREA_BUFFER_SIZE) {
            return false;
        }
    }
    return true;
}
static_assert(EveryAreaFitsItsBuffer(), "every area is read whole into one buffer");

// Reads an area's span and says so when it comes up short.
int ReadArea(const MasterArea& area, std::uint8_t* buffer, int length) {
    const int delivered = LoadArea(area, buffer, length);
    if (delivered < length) {
        ReportError("short read of %s area: %d of %d bytes\n", area.name, delivered, length);
    }
    return delivered;
}

WriteResult ReportWriteFailure(const char* path, int reason) {
    ReportError("cannot write %s: %s\n", path, DescribeError(reason));
    return WriteResult::Failed;
}

// A file whose write or close failed holds a part of its bytes at best,
// which a later put would take for an edit; its name goes, so that only
// whole files stand in the folder.
WriteResult DiscardFailedFile(const char* path, int reason) {
    ReportWriteFailure(path, reason);
    const int removal = RemoveFile(path);
    if (removal != 0) {
        ReportError("cannot remove %s: %s\n", path, DescribeError(removal));
    }
    return WriteResult::Failed;
}

// The series' area must already be in its buffer: the table entry is read from the buffer's start,
// and the entry's offset counts from there too.
WriteResult WriteTableItem(const MasterArea& series, int index) {
    const std::uint8_t* area = BufferOf(series);
    const ItemEntry entry = ReadItemEntry(area, index);
    const ItemName name = NameOfItem(series, index);
    const int length = ItemBytesInBuffer(entry);
    if (length < entry.size) {
        ReportError("item %s cut to %d of %d bytes\n", name.text, length, entry.size);
    }
    return WriteItem(name.text, area + entry.offset, length);
}

}  // namespace

AreaResult ExtractArea(const MasterArea& area, int offset, int length) {
    // The signs are tested first, and length is subtracted rather than added to offset, so that no
    // large value can overflow the test.
    if (offset < 0 || length < 0 || offset > AREA_BUFFER_SIZE - length) {
        return AreaResult::NotRead;
    }
    // Only a read that gives nothing stops here; after a short one, which ReadArea has reported,
    // the file is still written at its full length.
    if (ReadArea(area, primaryBuffer, offset + length) == 0) {
        return AreaResult::NotRead;
    }
    switch (WriteItem(area.name, primaryBuffer + offset, length)) {
    case WriteResult::Written: return AreaResult::Written;
    case WriteResult::Failed: return AreaResult::WriteFailed;
    default: return AreaResult::DirectoryUnusable;
    }
}

AreaResult ExtractArea(const MasterArea& area) { return ExtractArea(area, 0, area.length); }

WriteResult WriteItem(const char* name, const std::uint8_t* data, int length) {
    if (!PrepareOutputDirectory()) {
        return WriteResult::DirectoryUnusable;
    }
    SayText("cutting ... ");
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
    // Saved before fclose, which may change errno, so that a failed write is reported with its own
    // reason.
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

MasterResult ExtractMasterDisk() {
    imageReader.SetSectorRange(MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
    bool outputOk = true;
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->use == AreaUse::WholeFile) {
            const AreaResult result = ExtractArea(*area);
            if (result == AreaResult::DirectoryUnusable) {
                return MasterResult::DirectoryUnusable;
            }
            // An area that delivered nothing has no file but does not count as failed output; only
            // a failed write does.
            outputOk &= result != AreaResult::WriteFailed;
        }
    }
    // All series are read before the first item is written, because the loop below takes items
    // from them in turn and needs their buffers filled together.
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->use == AreaUse::ItemSeries && ReadArea(*area, BufferOf(*area), area->length) == 0) {
            return MasterResult::AreaUnreadable;
        }
    }
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        for (const MasterArea* area : MASTER_AREAS) {
            if (area->use != AreaUse::ItemSeries) {
                continue;
            }
            const WriteResult result = WriteTableItem(*area, j);
            if (result == WriteResult::DirectoryUnusable) {
                return MasterResult::DirectoryUnusable;
            }
            outputOk &= result == WriteResult::Written;
        }
    }
    return outputOk ? MasterResult::Extracted : MasterResult::OutputFailed;
}
