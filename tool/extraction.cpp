#include "extraction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "messages.h"
#include "reader_and_buffers.h"

namespace {

constexpr int ITEMS_PER_SERIES = 30;
constexpr std::ptrdiff_t ITEM_ENTRY_SIZE = 4;
constexpr int DRIVER_LENGTH = 0x4400;
constexpr int EFFECT_LENGTH = 0x500;
constexpr int MA_AREA_LENGTH = 0xEF00;
constexpr int MB_AREA_LENGTH = 0xDA00;
static_assert(DRIVER_LENGTH <= AREA_BUFFER_SIZE && EFFECT_LENGTH <= AREA_BUFFER_SIZE &&
                  MA_AREA_LENGTH <= AREA_BUFFER_SIZE && MB_AREA_LENGTH <= AREA_BUFFER_SIZE,
              "every area is read whole into one buffer");

// Reads `length` bytes of a sector run to the start of `buffer`. The span is
// cleared first, so that whatever a short read leaves out is zero rather than
// the bytes of an earlier read.
int ReadArea(const char* area, std::uint8_t* buffer, int track, int c, int h, int r, int n,
             int length) {
    std::fill(buffer, buffer + length, std::uint8_t{0});
    const int delivered = imageReader.ReadSectors(track, c, h, r, n, buffer, length);
    if (delivered < length) {
        ReportError("short read of %s area: %d of %d bytes\n", area, delivered, length);
    }
    return delivered;
}

bool ReportWriteFailure(const char* name, int reason) {
    ReportError("cannot write %s: %s\n", name, DescribeError(reason));
    return false;
}

// Entry `index` of the table at the start of `area`: the item's offset in
// the area and its size, each 16-bit little-endian.
bool WriteTableItem(const char* nameFormat, const std::uint8_t* area, int index) {
    char name[16];
    std::snprintf(name, sizeof name, nameFormat, index + 1);
    const std::uint8_t* entry = area + ITEM_ENTRY_SIZE * index;
    const int offset = d88::GetU16Le(entry);
    const int size = d88::GetU16Le(entry + 2);
    const int room = AREA_BUFFER_SIZE - offset;
    if (size > room) {
        ReportError("item %s cut to %d of %d bytes\n", name, room, size);
    }
    return WriteItem(name, area + offset, std::min(size, room));
}

}  // namespace

AreaResult ExtractArea(const char* name, int track, int c, int h, int r, int n, int offset,
                       int length) {
    if (offset < 0 || length < 0 || offset > AREA_BUFFER_SIZE - length) {
        return AreaResult::NotRead;
    }
    if (ReadArea(name, primaryBuffer, track, c, h, r, n, offset + length) == 0) {
        return AreaResult::NotRead;
    }
    return WriteItem(name, primaryBuffer + offset, length) ? AreaResult::Written
                                                           : AreaResult::WriteFailed;
}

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
    imageReader.SetSectorRange(1, 5);
    bool outputOk = ExtractArea("DRIVER", 2, 1, 0, 2, 3, 0, DRIVER_LENGTH) != AreaResult::WriteFailed;
    outputOk &= ExtractArea("EFFECT", 13, 6, 1, 3, 3, 0, EFFECT_LENGTH) != AreaResult::WriteFailed;
    if (ReadArea("MA", primaryBuffer, 24, 12, 0, 1, 3, MA_AREA_LENGTH) == 0 ||
        ReadArea("MB", secondaryBuffer, 36, 18, 0, 1, 3, MB_AREA_LENGTH) == 0) {
        return MasterResult::AreaUnreadable;
    }
    for (int j = 0; j < ITEMS_PER_SERIES; ++j) {
        outputOk &= WriteTableItem("MA%03d", primaryBuffer, j);
        // "%003d" is "%03d" written with a redundant zero flag: MB001 to MB030.
        outputOk &= WriteTableItem("MB%003d", secondaryBuffer, j);
    }
    return outputOk ? MasterResult::Extracted : MasterResult::OutputFailed;
}
