/*
 * Splits listing text into records of fields, then answers questions from those records alone.
 * Records does the splitting; SizesOfACut and CutStops draw the outcome of a cut from the "cut"
 * and "images" records, and FirstMalformed checks the grammar through IsWellFormed, which picks a
 * checker by the first word. No state is shared apart from constant word sets.
 */
#include "list_records.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace listing {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // Without a further newline, find gives npos; the clamp to size() - 1 makes end equal
        // size(), where npos + 1 would wrap to 0 and loop for ever.
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.emplace_back(text, start, end - start);
        start = end;
    }
    return lines;
}

// An empty line still yields one empty field, so record[0] exists in every record made here. A
// final newline adds no record.
std::vector<Record> Records(const std::string& out) {
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = std::min(out.find('\n', start), out.size());
        Record fields;
        fields.reserve(7);
        std::size_t at = start;
        while (true) {
            // Once six fields are in, the rest of an image line is taken whole, so a name such as
            // "DISK A 1" stays one field.
            const bool nameField = fields.size() == 6 && fields[0] == "image";
            // The search for a space can run into later lines; the clamp keeps the field within
            // this one.
            const std::size_t space = nameField ? end : std::min(out.find(' ', at), end);
            fields.emplace_back(out, at, space - at);
            if (space == end) {
                break;
            }
            at = space + 1;
        }
        records.push_back(std::move(fields));
        start = end + 1;
    }
    return records;
}

// Indexes cut records up to field 3 without a size check, and std::stoll throws on a word, so the
// records should already satisfy FirstMalformed.
std::map<std::string, long long> SizesOfACut(const std::vector<Record>& records) {
    std::map<std::string, long long> sizes;
    bool stopped = false;
    for (const Record& record : records) {
        // The stop takes effect only at the next image record, so the other cut lines of the
        // stopping disk still count.
        if (stopped && record[0] == "image") {
            break;
        }
        if (record[0] != "cut") {
            continue;
        }
        if (record[3] == "not-reached") {
            stopped = true;
        } else if (record[2] != "-") {
            sizes[record[1]] = std::stoll(record[2]);
        }
    }
    return sizes;
}

bool CutStops(const std::vector<Record>& records) {
    return std::any_of(records.begin(), records.end(), [](const Record& record) {
        return (record.size() == 4 && record[0] == "cut" && record[3] == "not-reached") ||
               (record.size() == 2 && record[0] == "images" && record[1] == "0");
    });
}

namespace {

// The cast matters: isdigit is undefined for a negative char.
bool IsNumber(const std::string& field) {
    return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Two lower-case hex digits.
bool IsStatusByte(const std::string& field) {
    return field.size() == 2 && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Takes the words in any order, repeats included. In "area-short,item-cut" the comma is at 10, so
// the second word starts at 11. An empty field or a trailing comma leaves an empty word, which
// fails.
bool IsProblemList(const std::string& field) {
    static const std::set<std::string> words = {"area-short", "past-area", "item-cut", "read-errors"};
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = field.find(',', at);
        if (words.count(field.substr(at, comma == std::string::npos ? std::string::npos : comma - at)) == 0) {
            return false;
        }
        if (comma == std::string::npos) {
            return true;
        }
        at = comma + 1;
    }
}

bool IsImage(const Record& r) {
    // An unreadable image has dashes for its details, which the number and word checks below would
    // reject.
    if (r.size() == 7 && r[2] == "-" && r[3] == "-" && r[4] == "-" && r[5] == "unreadable" && r[6] == "-") {
        return IsNumber(r[1]);
    }
    static const std::set<std::string> media = {"2D", "2DD", "2HD", "1D", "1DD", "unknown"};
    static const std::set<std::string> kinds = {"master", "data", "user", "no-label-sector", "other-label"};
    return r.size() == 7 && IsNumber(r[1]) && IsNumber(r[2]) && media.count(r[3]) == 1 && IsNumber(r[4]) &&
           kinds.count(r[5]) == 1 && !r[6].empty();
}

bool IsProblem(const Record& r) {
    if (r.size() != 4 || !IsNumber(r[1])) {
        return false;
    }
    // A file may end before an image's header does: a negative count.
    const std::string held = !r[3].empty() && r[3][0] == '-' ? r[3].substr(1) : r[3];
    return (r[2] == "size-past-file-end" || r[2] == "past-2gib") && IsNumber(held);
}

bool IsCut(const Record& r) {
    if (r.size() != 4) {
        return false;
    }
    // The size decides which states may follow: "-" goes only with a file not made, a number only
    // with "ok" or a problem list.
    if (r[2] == "-") {
        return r[3] == "not-cut" || r[3] == "not-reached";
    }
    return IsNumber(r[2]) && (r[3] == "ok" || IsProblemList(r[3]));
}

// Needs at least one field. The size tests come first in each condition, since they guard the
// indexing and iterator offsets after them. Field 1 of area, missing, error, twice and cut records
// is not checked.
bool IsWellFormed(const Record& r) {
    if (r[0] == "images") {
        return r.size() == 2 && IsNumber(r[1]);
    }
    if (r[0] == "image") {
        return IsImage(r);
    }
    // The three-field form about the whole file is tried first; a longer record with "file" there
    // falls through to IsProblem, which wants a number.
    if (r[0] == "problem" && r.size() == 3 && r[1] == "file") {
        return r[2] == "more-than-64-images" || r[2] == "past-2gib" || r[2] == "not-an-image";
    }
    if (r[0] == "problem") {
        return IsProblem(r);
    }
    if (r[0] == "area") {
        return r.size() == 4 && IsNumber(r[2]) && IsNumber(r[3]);
    }
    if (r[0] == "missing") {
        return r.size() == 7 && std::all_of(r.begin() + 2, r.end(), IsNumber);
    }
    if (r[0] == "error") {
        return r.size() == 7 && std::all_of(r.begin() + 2, r.begin() + 6, IsNumber) && IsStatusByte(r[6]);
    }
    if (r[0] == "twice") {
        return r.size() == 6 && std::all_of(r.begin() + 2, r.end(), IsNumber);
    }
    return r[0] == "cut" && IsCut(r);
}

}  // namespace

std::string FirstMalformed(const std::vector<Record>& records) {
    for (const Record& record : records) {
        if (!IsWellFormed(record)) {
            std::string line;
            for (const std::string& field : record) {
                line += (line.empty() ? "" : " ") + field;
            }
            // An empty line needs a text of its own, because "" tells the caller that every record
            // is well formed.
            return line.empty() ? "(an empty line)" : line;
        }
    }
    return "";
}

}  // namespace listing
