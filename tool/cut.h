// The cut: every image of the file recognised, and the files of each
// master disk written.
#ifndef D88CUT_TOOL_CUT_H
#define D88CUT_TOOL_CUT_H

#include "options.h"

// Returns the exit status.
int CutImageFile(const Options& options);

// Whether image `index` (from 0) is one that the options ask for; with -i
// past the images there are, says so and returns false for all.
bool ImageNumberFits(const Options& options, int diskCount);
bool ImageIsWanted(const Options& options, int index);

#endif
