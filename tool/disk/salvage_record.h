// The record a salvage leaves beside its files of the bytes it could not
// give as the disk holds them, so that a put from the folder can take
// those bytes from the image it puts into instead of the salvage's zeros.
//
// It is a text file, `.d88cut-salvage`, of lines that each end in LF:
//   d88cut-salvage 1
//   file MA002 1114 0f3c2a9b81d4e677
//   missing 751 363
// A `file` line gives a file's name, its size and the FNV-1a 64 checksum
// of its bytes as cut, in 16 lowercase hex digits; the lines after it give
// its holes, in order and apart: `missing START LENGTH` for bytes no sector
// gave, `errors START LENGTH` for bytes read with errors. The version on the
// first line lets the record grow; a reader refuses one it does not know.
#ifndef D88CUT_TOOL_SALVAGE_RECORD_H
#define D88CUT_TOOL_SALVAGE_RECORD_H

#include <cstddef>
#include <cstdint>

#include "disk/item_table.h"
#include "disk/master_layout.h"

constexpr const char* SALVAGE_RECORD_NAME = ".d88cut-salvage";
constexpr int SALVAGE_RECORD_VERSION = 1;
// Every file a cut gives: the whole-file areas and every item.
constexpr int MAX_RECORDED_FILES = 62;
constexpr int MAX_RECORDED_HOLES = 32;

enum class HoleKind : std::uint8_t { Missing,
                                     ReadWithErrors };

struct RecordedHole {
    int start;  // in the file
    int length;
    HoleKind kind;
};

struct RecordedFile {
    ItemName name;
    int size;
    std::uint64_t checksum;
    int holeCount;
    RecordedHole holes[MAX_RECORDED_HOLES];

    // The bytes of its holes.
    int HoleBytes() const;
};

// What is wrong with a record's text, for the line that refuses it.
enum class RecordFault { None,
                         TooLarge,
                         BadVersion,
                         BadLine,
                         TooMany,
                         HolePastFile };

struct SalvageRecord {
    int fileCount;
    RecordedFile files[MAX_RECORDED_FILES];

    void Clear() { fileCount = 0; }
    // The file of that name, or null.
    const RecordedFile* Find(const char* name) const;
};

// The longest text a full record takes; it fits an area buffer, as the put
// reads it into one.
constexpr std::size_t MAX_RECORD_TEXT = 32 + MAX_RECORDED_FILES * (48 + MAX_RECORDED_HOLES * 24);
static_assert(MAX_RECORD_TEXT <= AREA_BUFFER_SIZE, "a record is read into an area buffer");

std::uint64_t Fnv1a64(const std::uint8_t* bytes, std::size_t size);

// The record as text into `text` (room for MAX_RECORD_TEXT bytes); returns
// its length.
std::size_t WriteRecordText(const SalvageRecord& record, char* text);

// Reads the `size` bytes of `text` into `record`; on a fault, `line` is
// the line (from 1) that holds it.
RecordFault ParseRecord(const std::uint8_t* text, long long size, SalvageRecord& record, int& line);

#endif
