/*
 * Turns the record of a salvage into text and back. The text is a version line, then one line for
 * each file, followed by the lines of that file's holes. Parsing moves one cursor through the
 * text, splits a line into words and lets the first word choose the reader, which appends to the
 * record. A hole line names no file, so it belongs to the file added last, and the order of lines
 * carries meaning. Writer and parser must agree on words, field order and number formats.
 */
#include "disk/salvage_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* VERSION_WORD = "d88cut-salvage";

// ParseRecord and ReadHoleLine compare against these same two words, so a change here must be made
// there too.
const char* KindWord(HoleKind kind) { return kind == HoleKind::Missing ? "missing" : "errors"; }

// A cursor over the record's text, line by line, word by word; a word ends
// at a space or at the line's end.
class RecordText {
public:
    RecordText(const std::uint8_t* text, long long size) : at_(text), end_(text + size) {}

    bool AtEnd() const { return at_ == end_; }

    // The next word of the line, and whether it is the line's last.
    bool Word(const char*& word, std::size_t& length, bool& last) {
        const std::uint8_t* start = at_;
        while (at_ != end_ && *at_ != ' ' && *at_ != '\n') {
            ++at_;
        }
        // A word that runs into the end of the text is refused, so even the last line needs its
        // newline. An empty word is refused as well, which rules out blank lines, doubled spaces
        // and a space before the newline.
        if (at_ == end_ || at_ == start) {
            return false;
        }
        word = reinterpret_cast<const char*>(start);
        length = static_cast<std::size_t>(at_ - start);
        last = *at_ == '\n';
        ++at_;
        return true;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The words of one line, pointing into the record's text: they are not null-terminated and last
// only as long as that text does.
struct Words {
    const char* text[4];
    std::size_t length[4];
    int count;

    bool Is(int i, const char* word) const {
        return std::strlen(word) == length[i] && std::memcmp(text[i], word, length[i]) == 0;
    }
};

// The words of the next line, at most four; false where it has more, or
// is empty or not ended.
bool ReadLine(RecordText& text, Words& words) {
    words.count = 0;
    bool last = false;
    while (!last) {
        // The count is tested first, so a fifth word is refused before anything is stored past the
        // arrays.
        if (words.count == 4 || !text.Word(words.text[words.count], words.length[words.count], last)) {
            return false;
        }
        ++words.count;
    }
    return true;
}

// A count of bytes: decimal digits, at most the size of an area buffer.
bool ReadCount(const char* word, std::size_t length, int& value) {
    // Six digits keep the total at 999999 or less, so it cannot overflow before the limit is
    // checked below.
    if (length == 0 || length > 6) {
        return false;
    }
    long total = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (word[i] < '0' || word[i] > '9') {
            return false;
        }
        total = total * 10 + (word[i] - '0');
    }
    value = static_cast<int>(total);
    return total <= AREA_BUFFER_SIZE;
}

// Takes just what the writer's %016 format gives: sixteen digits, lower case, zero-padded. Each
// digit shifts the value by four bits, so a final "1f" adds 1 * 16 + 15 = 31.
bool ReadChecksum(const char* word, std::size_t length, std::uint64_t& value) {
    if (length != 16) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = word[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (c < 'a' || c > 'f')) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit ? c - '0' : c - 'a' + 10);
    }
    return true;
}

// The length must stay below the array's size to leave room for the terminator. Dots, slashes and
// other punctuation are refused.
bool ReadName(const char* word, std::size_t length, ItemName& name) {
    if (length >= sizeof name.text) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = word[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-')) {
            return false;
        }
    }
    std::memcpy(name.text, word, length);
    name.text[length] = '\0';
    return true;
}

// The entry is filled in place but counts only once fileCount is raised, so a bad line adds no
// file and Find, run after the name is read, cannot match the entry itself.
RecordFault ReadFileLine(const Words& words, SalvageRecord& record) {
    if (record.fileCount == MAX_RECORDED_FILES) {
        return RecordFault::TooMany;
    }
    RecordedFile& file = record.files[record.fileCount];
    file.holeCount = 0;
    if (words.count != 4 || !ReadName(words.text[1], words.length[1], file.name) ||
        !ReadCount(words.text[2], words.length[2], file.size) ||
        !ReadChecksum(words.text[3], words.length[3], file.checksum) || record.Find(file.name.text) != nullptr) {
        return RecordFault::BadLine;
    }
    ++record.fileCount;
    return RecordFault::None;
}

RecordFault ReadHoleLine(const Words& words, SalvageRecord& record) {
    RecordedHole hole{0, 0, words.Is(0, "missing") ? HoleKind::Missing : HoleKind::ReadWithErrors};
    if (record.fileCount == 0 || words.count != 3 || !ReadCount(words.text[1], words.length[1], hole.start) ||
        !ReadCount(words.text[2], words.length[2], hole.length) || hole.length == 0) {
        return RecordFault::BadLine;
    }
    RecordedFile& file = record.files[record.fileCount - 1];
    // In a file of 100 bytes, a hole at 90 of length 10 fits, and one at 91 does not.
    if (hole.start + hole.length > file.size) {
        return RecordFault::HolePastFile;
    }
    if (file.holeCount > 0) {
        const RecordedHole& before = file.holes[file.holeCount - 1];
        // Holes must ascend without overlapping, though they may touch: after one at 10 of length
        // 5, the next may start at 15 but not at 14.
        if (hole.start < before.start + before.length) {
            return RecordFault::BadLine;
        }
    }
    if (file.holeCount == MAX_RECORDED_HOLES) {
        return RecordFault::TooMany;
    }
    file.holes[file.holeCount++] = hole;
    return RecordFault::None;
}

RecordFault ReadVersionLine(RecordText& text) {
    Words words{};
    int version = 0;
    const bool read = ReadLine(text, words) && words.count == 2 && words.Is(0, VERSION_WORD) &&
                      ReadCount(words.text[1], words.length[1], version);
    return read && version == SALVAGE_RECORD_VERSION ? RecordFault::None : RecordFault::BadVersion;
}

}  // namespace

// Since parsed holes never overlap, their sum counts no byte twice.
int RecordedFile::HoleBytes() const {
    int total = 0;
    for (int i = 0; i < holeCount; ++i) {
        total += holes[i].length;
    }
    return total;
}

const RecordedFile* SalvageRecord::Find(const char* name) const {
    for (int i = 0; i < fileCount; ++i) {
        if (std::strcmp(files[i].name.text, name) == 0) {
            return &files[i];
        }
    }
    return nullptr;
}

std::uint64_t Fnv1a64(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ULL;
    }
    return hash;
}

// `text` needs room for MAX_RECORD_TEXT bytes. snprintf returns the length a line needed even when
// it was cut, so `used` can pass the limit; that ends both loops. A result of MAX_RECORD_TEXT
// therefore means the record did not fit.
std::size_t WriteRecordText(const SalvageRecord& record, char* text) {
    std::size_t used = 0;
    const auto add = [&](int written) { used += written > 0 ? static_cast<std::size_t>(written) : 0; };
    add(std::snprintf(text, MAX_RECORD_TEXT, "%s %d\n", VERSION_WORD, SALVAGE_RECORD_VERSION));
    for (int i = 0; i < record.fileCount && used < MAX_RECORD_TEXT; ++i) {
        const RecordedFile& file = record.files[i];
        add(std::snprintf(text + used, MAX_RECORD_TEXT - used, "file %s %d %016" PRIx64 "\n", file.name.text, file.size,
                          file.checksum));
        for (int h = 0; h < file.holeCount && used < MAX_RECORD_TEXT; ++h) {
            const RecordedHole& hole = file.holes[h];
            add(std::snprintf(text + used, MAX_RECORD_TEXT - used, "%s %d %d\n", KindWord(hole.kind), hole.start,
                              hole.length));
        }
    }
    return used < MAX_RECORD_TEXT ? used : MAX_RECORD_TEXT;
}

RecordFault ParseRecord(const std::uint8_t* text, long long size, SalvageRecord& record, int& line) {
    record.Clear();
    line = 1;
    if (size > static_cast<long long>(MAX_RECORD_TEXT)) {
        return RecordFault::TooLarge;
    }
    RecordText reading(text, size);
    RecordFault fault = ReadVersionLine(reading);
    while (fault == RecordFault::None && !reading.AtEnd()) {
        ++line;
        Words words{};
        if (!ReadLine(reading, words)) {
            return RecordFault::BadLine;
        }
        if (words.Is(0, "file")) {
            fault = ReadFileLine(words, record);
        } else if (words.Is(0, "missing") || words.Is(0, "errors")) {
            fault = ReadHoleLine(words, record);
        } else {
            fault = RecordFault::BadLine;
        }
    }
    return fault;
}
