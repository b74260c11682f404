// What a walk over the image file is asked to do, as the command line says
// it: the one part of the command line that the cut, the list and the put
// see.
#ifndef D88CUT_TOOL_WALK_REQUEST_H
#define D88CUT_TOOL_WALK_REQUEST_H

#include "disk/dump_set.h"

struct Request {
    const char* image = nullptr;      // the image file; "-" for the standard input
    const char* directory = nullptr;  // where the files go or come from; null for the current folder
    int imageNumber = 0;              // the one image looked at, from 1; 0 for every image
    const char* putTarget = nullptr;  // the new image file that edited files are put into
    bool dryRun = false;              // every check of the put, and nothing written
    bool json = false;                // the list as one JSON document, not as records
    bool salvage = false;             // every sector that is there read, no area stopping the cut
    // The image and the other dumps of the same disk read with it (a
    // salvage's or a merge's), in the order given: the first is `image`.
    const char* dumps[MAX_DUMPS] = {};
    int dumpCount = 1;
    const char* mergeTarget = nullptr;  // the new image file merged from the dumps
};

#endif
