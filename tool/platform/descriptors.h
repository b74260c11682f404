// Reading, writing and closing a file that OpenInputFile, OpenOutputFile
// or CreateFileBeside opened, by its descriptor.
#ifndef D88CUT_TOOL_DESCRIPTORS_H
#define D88CUT_TOOL_DESCRIPTORS_H

#include <cstddef>
#include <cstdint>

// Reads at most `room` bytes into `bytes`: how many, 0 at the end of the
// file, or -1 with errno.
long long ReadFrom(int descriptor, std::uint8_t* bytes, std::size_t room);
// Writes all `size` bytes at `data` to `descriptor`; 0, or the errno value
// of the failure.
int WriteAll(int descriptor, const std::uint8_t* data, std::size_t size);
// Closes `descriptor`; 0, or the errno value of the failure.
int CloseFile(int descriptor);

#endif
