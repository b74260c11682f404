// Reading the lines of d88cut --list back, for the tests and the fuzz
// targets: one record a line, its words split at single spaces, an image
// line's name kept whole as its last field. The format is stated here on its
// own, apart from the tool's code that writes it.
#ifndef D88CUT_IMAGEBUILDER_LIST_RECORDS_H
#define D88CUT_IMAGEBUILDER_LIST_RECORDS_H

#include <map>
#include <string>
#include <vector>

namespace listing {

using Record = std::vector<std::string>;

// The lines of a stream, each with its "\n"; a last line without one stays
// as it is, and then matches no line of the tool's.
std::vector<std::string> Lines(const std::string& text);

// The fields of each line; an "image" line has seven, the name last.
std::vector<Record> Records(const std::string& out);

// What the files of a cut of the same file would be, by name and size, as
// the list tells it: each master disk's files replace the earlier ones', a
// file the list gives no size makes none, and the cut ends with the first
// master disk whose items it would not reach.
std::map<std::string, long long> SizesOfACut(const std::vector<Record>& records);

// Whether a cut of the same file would fail: a cut line of the list says
// "not-reached", or the file holds no image at all. Read from the records, so that a disk
// name that ends in those words is no such line.
bool CutStops(const std::vector<Record>& records);

// The first line that is not one of the documented records with its
// fields, or "" when every line is.
std::string FirstMalformed(const std::vector<Record>& records);

}  // namespace listing

#endif
