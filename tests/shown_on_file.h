// A path as the tool's lines show it on a file or pipe, whose form is
// Shift_JIS: for the tests whose lines name a path in the scratch folder,
// which may hold letters beyond ASCII. What the form does to a path is
// tested on its own, byte for byte.
#ifndef D88CUT_TESTS_SHOWN_ON_FILE_H
#define D88CUT_TESTS_SHOWN_ON_FILE_H

#include <string>

#include "text/shown_path.h"

inline std::string ShownOnFile(const std::string& path) { return ShownPathIn(path.c_str(), ShownEncoding::ShiftJis); }

#endif
