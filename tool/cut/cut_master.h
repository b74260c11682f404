// The cut as a sink of the model's walk over one master disk: each file it
// gives written, in cut order, into the output folder.
#ifndef D88CUT_TOOL_CUT_MASTER_H
#define D88CUT_TOOL_CUT_MASTER_H

#include <cstdint>

#include "disk/master_model.h"
#include "files/output_files.h"
#include "platform/output_file.h"

// NotWritten is a file that the cut does not give (none was meant to be
// written); Failed, one that could not be written.
enum class WriteResult { Written,
                         NotWritten,
                         Failed,
                         DirectoryUnusable };

// Creates or replaces the output file `name` in `folder` with `length` bytes
// of `data`;
// Failed, after saying why on the standard error stream, when that fails.
// A link at the name is replaced, and anything but a regular file there
// refused, as is the image `image` under any name. A file whose write or
// close failed is removed again.
// DirectoryUnusable when the output folder of -d cannot be made: nothing is
// written then, and the run is to end.
WriteResult WriteItem(DiskFolder& folder, const char* name, const std::uint8_t* data, int length,
                      ImageBeingCut& image);

// The same without the "cutting" line, into a folder already prepared.
WriteResult WriteNamedFile(DiskFolder& folder, const char* name, const std::uint8_t* data, int length,
                           ImageBeingCut& image);

enum class MasterResult { Extracted,
                          OutputFailed,
                          Lacking,
                          AreaUnreadable,
                          DirectoryUnusable };

// The whole cut of one master disk, in the model's order, into `folder`. Lacking means
// that a salvage gave a file with holes or could not place one (when no
// write failed, which OutputFailed says first); the run goes on with both.
// AreaUnreadable
// means that a series' area delivered nothing, and DirectoryUnusable that
// the output folder cannot be made: the run is to end at once.
MasterResult ExtractMasterDisk(MasterModel& model, ImageBeingCut& image, DiskFolder& folder);

#endif
