// Several dumps of one disk, read together: each sector is taken from the
// first dump that holds it whole. The first dump is the walk's own reader;
// the others are read with it, the same image selected in each.
#ifndef D88CUT_TOOL_DUMP_SET_H
#define D88CUT_TOOL_DUMP_SET_H

#include "d88reader.h"

// The most dump files one run reads together.
constexpr int MAX_DUMPS = 8;

// Readers for the dumps after the first, each made where a run first asks
// for it, so that a run of one dump pays nothing for them. Static storage
// only: its zero start is its empty state, and it is never destroyed (the
// run resets it, which closes their files).
class DumpReaders {
public:
    static constexpr int COUNT = MAX_DUMPS - 1;

    // Reader k, from 0, made when it is first asked for.
    D88Reader& At(int k);
    // Each reader made, its file closed and the reader gone again, as at
    // the start of a process: the one way a run leaves them.
    void Reset();

private:
    alignas(D88Reader) unsigned char room_[COUNT][sizeof(D88Reader)];
    D88Reader* made_[COUNT];
};

struct DumpSet {
    int count;  // 1 where there is only the walk's own dump
    D88Reader* readers[MAX_DUMPS];
    const char* paths[MAX_DUMPS];  // as given, for the lines
};

#endif
