// Several dumps of one disk, read together: each sector is taken from the
// first dump that holds it whole. The first dump is the walk's own reader;
// the others are read with it, the same image selected in each.
#ifndef D88CUT_TOOL_DUMP_SET_H
#define D88CUT_TOOL_DUMP_SET_H

#include "d88reader.h"

// The most dump files one run reads together.
constexpr int MAX_DUMPS = 8;

struct DumpSet {
    int count;  // 1 where there is only the walk's own dump
    D88Reader* readers[MAX_DUMPS];
    const char* paths[MAX_DUMPS];  // as given, for the lines
};

#endif
