// The cut: every image of the file recognised, and the files of each
// master disk written.
#ifndef D88CUT_TOOL_CUT_H
#define D88CUT_TOOL_CUT_H

#include "options.h"

// Returns the exit status.
int CutImageFile(const Options& options);

// Opens the image file and checks that -i names an image it holds: the
// count of its images, or -1 after the line that says why not.
int OpenWantedImages(const Options& options);

// Whether image `index` (from 0) is one that the options ask for.
bool ImageIsWanted(const Options& options, int index);

#endif
