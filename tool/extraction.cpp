#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "item_table.h"
#include "messages.h"
#include "reader_and_buffers.h"

namespace {

constexpr bool EveryAreaFitsItsBuffer() {
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->length > AREA_BUFFER_SIZE) {
            return false;
        }
    }
    return true;
}
static_assert(EveryAreaFitsItsBuffer(), "every area is read whole into one buffer");

std::uint8_t* BufferOf(const MasterArea& area) {
    return area.buffer == AreaBuffer::Primary ? primaryBuffer : secondaryBuffer;
}

// Reads `length` bytes of a sector run to the start of `buffer`. The span is
// cleared first, so that whatever a short read leaves out is zero rather than
// the bytes of an earlier read.
int ReadArea(const char* area, std::uint8_t* buffer, const SectorAddress& start, int length) {
    std::fill(buffer, buffer + length, std::uint8_t{0});
    const int delivered =
        imageReader.ReadSectors(start.Track(), start.c, start.h, start.r, start.n, buffer, length);
    if (delivered < length) {
        ReportError("short read of %s area: %d of %d bytes\n", area, delivered, length);
    }
    return delivered;
}

bool ReportWriteFailure(const char* name, int reason) {
    ReportError("cannot write %s: %s\n", name, DescribeError(reason));
    return false;
}

bool WriteTableItem(const MasterArea& series, int index) {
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

AreaResult ExtractArea(const char* name, const SectorAddress& start, int offset, int length) {
    if (offset < 0 || length < 0 || offset > AREA_BUFFER_SIZE - length) {
        return AreaResult::NotRead;
    }
    if (ReadArea(name, primaryBuffer, start, offset + length) == 0) {
        return AreaResult::NotRead;
    }
    return WriteItem(name, primaryBuffer + offset, length) ? AreaResult::Written
                                                           : AreaResult::WriteFailed;
}

AreaResult ExtractArea(const MasterArea& area) { return ExtractArea(area.name, area.start, 0, area.length); }

bool WriteItem(const char* name, const std::uint8_t* data, int length) {
    std::fputs("cutting ... ", stdout);
    std::puts(name);
    errno = 0;
    std::FILE* out = std::fopen(name, "wb");
    if (out == nullptr) {
        return ReportWriteFailure(name, errno);
    }
    // The file is written in one call, so a stream buffer would only copy it.
    std::setvbuf(out, nullptr, _IONBF, 0);
    const auto size = static_cast<std::size_t>(length);
    const bool written = std::fwrite(data, 1, size, out) == size;
    const int writeError = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written) {
        return ReportWriteFailure(name, writeError);
    }
    if (!closed) {
        return ReportWriteFailure(name, errno);
    }
    return true;
}

MasterResult ExtractMasterDisk() {
    imageReader.SetSectorRange(MASTER_FIRST_SECTOR, MASTER_LAST_SECTOR);
    bool outputOk = true;
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->use == AreaUse::WholeFile) {
            outputOk &= ExtractArea(*area) != AreaResult::WriteFailed;
        }
    }
    for (const MasterArea* area : MASTER_AREAS) {
        if (area->use == AreaUse::ItemSeries &&
            ReadArea(area->name, BufferOf(*area), area->start, area->length) == 0) {
            return MasterResult::AreaUnreadable;
        }
    }
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        for (const MasterArea* area : MASTER_AREAS) {
            if (area->use == AreaUse::ItemSeries) {
                outputOk &= WriteTableItem(*area, j);
            }
        }
    }
    return outputOk ? MasterResult::Extracted : MasterResult::OutputFailed;
}
