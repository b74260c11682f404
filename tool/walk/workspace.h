// What the run hands to each walk over the image file: the reader, the
// master disk's layout, where the areas are held, and where the file is
// copied when it can only be read in order. The walks reach no state but
// this, what they make themselves (an output folder, a list's face) and a
// command's own rooms (the put's, the merge's), apart from the standard
// streams' and the shown paths' own (text/).
#ifndef D88CUT_TOOL_WALK_WORKSPACE_H
#define D88CUT_TOOL_WALK_WORKSPACE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "d88reader.h"
#include "disk/area_holes.h"
#include "disk/dump_set.h"
#include "disk/master_layout.h"
#include "disk/master_model.h"
#include "files/image_input.h"

struct Workspace {
    D88Reader& reader;
    const MasterLayout& layout;
    // The cut's and the list's buffers; the label sector is read into the
    // first.
    AreaStorage areas;
    StreamCopyRoom* input;
    // Readers for the dumps read with the first; null where a walk reads
    // one dump only.
    DumpReaders* otherDumps = nullptr;
};

// The item series of `layout`.
constexpr int SeriesIn(const MasterLayout& layout) {
    int count = 0;
    for (int k = 0; k < layout.areaCount; ++k) {
        count += layout.areas[k].use == AreaUse::ItemSeries ? 1 : 0;
    }
    return count;
}

// The shared buffers that the cut and the list need for `layout`: every
// series at once, each in a buffer of its own; the first also holds the
// label sector and the whole-file areas.
constexpr int SharedBuffersFor(const MasterLayout& layout) { return SeriesIn(layout) > 0 ? SeriesIn(layout) : 1; }

// Each of N area buffers, as AreaStorage and PutStorage take them.
template <int N>
struct AreaBufferList {
    std::uint8_t* at[N];

    std::uint8_t* const* Over(std::uint8_t (&rooms)[N][AREA_BUFFER_SIZE]) {
        for (int k = 0; k < N; ++k) {
            at[k] = rooms[k];
        }
        return at;
    }
};

// The walk's rooms for a layout of at most BUFFERS shared buffers, static
// as a process's: the reader and the other dumps' readers, the shared area
// buffers with the holes of a salvage's reads, and the block that an image
// read only in order is copied through. Zero at start, and never
// constructed again: a fresh start is Restart.
template <int BUFFERS>
struct WalkRooms {
    D88Reader reader;
    // The other dumps of a salvage or a merge, made only where a run reads
    // them.
    DumpReaders otherDumps;
    std::uint8_t shared[BUFFERS][AREA_BUFFER_SIZE];
    // What a salvage's reads into each of them lack.
    AreaHoles holes[BUFFERS];
    StreamCopyRoom input;
    AreaBufferList<BUFFERS> buffers;

    // Whether the rooms hold `layout`: it fits the tool, and needs no more
    // than BUFFERS shared buffers.
    static constexpr bool Hold(const MasterLayout& layout) {
        return LayoutFits(layout) && SharedBuffersFor(layout) <= BUFFERS;
    }

    // The workspace over these rooms for `layout`, which they must hold: one
    // that they do not is a fault of the caller's, and stops the process.
    Workspace Over(const MasterLayout& layout) {
        if (!Hold(layout)) {
            std::abort();
        }
        return Workspace{reader, layout, AreaStorage{buffers.Over(shared), BUFFERS, false, holes}, &input, &otherDumps};
    }

    // As a fresh process finds them: the reader just made, no other dump's
    // reader made, the buffers zeroed.
    void Restart();
};

// Closes the image files that a walk over `workspace` opened, the reader
// made anew as a process starts it: the one way the run leaves its reader.
void CloseImageFiles(const Workspace& workspace);

// The reader closed and made anew in place.
void RemakeReader(D88Reader& reader);

template <int BUFFERS>
void WalkRooms<BUFFERS>::Restart() {
    RemakeReader(reader);
    otherDumps.Reset();
    for (auto& buffer : shared) {
        std::fill(std::begin(buffer), std::end(buffer), std::uint8_t{0});
    }
}

#endif
