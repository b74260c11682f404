// Reading the lines of d88cut --list back: one record a line, its words
// split at single spaces, an image line's name kept whole as its last field.
#ifndef D88CUT_TESTS_LIST_RECORDS_H
#define D88CUT_TESTS_LIST_RECORDS_H

#include <map>
#include <string>
#include <vector>

namespace listing {

using Record = std::vector<std::string>;

// The fields of each line; an "image" line has seven, the name last.
std::vector<Record> Records(const std::string& out);

// What the files of a cut of the same file would be, by name and size, as
// the list tells it: each master disk's files replace the earlier ones', a
// file the list gives no size makes none, and the cut ends with the first
// master disk whose items it would not reach.
std::map<std::string, long long> SizesOfACut(const std::vector<Record>& records);

// Whether every line is one of the documented records, with its fields.
::testing::AssertionResult FollowsTheFormat(const std::vector<Record>& records);

}  // namespace listing

#endif
