// The files of the put's folder that look like one of the cut's files but
// are not named as one, and so are not put: each is said, so that a file
// copied in under a near name ("MA007.bin", "ma008", "MA31") is not passed
// over as though the folder held nothing new.
#ifndef D88CUT_TOOL_MISNAMED_FILES_H
#define D88CUT_TOOL_MISNAMED_FILES_H

#include "disk/master_layout.h"
#include "files/output_files.h"

// Says on the standard error stream each regular file of `folder` whose
// name is one of `layout`'s but for case, an extension or a copy suffix,
// or a series' number written another way (see KindOfName), in the order
// the folder lists them; a name that differs only in case is said only
// where the cut's name does not open the same file. Other files pass
// without a word, and so does the whole folder where it cannot be listed.
// Returns how many were said.
int ReportMisnamedFiles(const DiskFolder& folder, const MasterLayout& layout);

#endif
