// Files that are no D88 image, built in memory: each one's first 688 bytes
// are what a person may hand the tool by mistake, and none of them is an
// image's header.
#ifndef D88CUT_TESTS_WRONG_FILES_H
#define D88CUT_TESTS_WRONG_FILES_H

#include <ostream>
#include <string>
#include <vector>

#include "d88builder.h"

namespace wrongfiles {

struct WrongFile {
    const char* what;
    testimage::Bytes bytes;
};

inline void PrintTo(const WrongFile& file, std::ostream* os) { *os << file.what; }

// Text, random bytes, zeros, a zip, a gzip file, a PNG picture and an
// image's header cut short.
std::vector<WrongFile> WrongFiles();
// The bytes of the one of them that `what` names.
testimage::Bytes WrongFileBytes(const std::string& what);

}  // namespace wrongfiles

#endif
