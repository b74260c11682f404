// The image file as a stream that the reader can read at any position: the
// file named, or the standard input for "-"; what can only be read in
// order (a pipe, a FIFO, a terminal) is first copied into a temporary file.
#ifndef D88CUT_TOOL_IMAGE_INPUT_H
#define D88CUT_TOOL_IMAGE_INPUT_H

#include <cstdint>
#include <cstdio>

// The name that stands for the standard input.
bool NamesStandardInput(const char* name);

struct ImageInput {
    std::FILE* stream;  // null after the lines that say why
    std::int64_t size;  // the bytes it holds, or -1 where that cannot be told
};

// Where a stream that can only be read in order is copied into its
// temporary file, a block at a time.
struct StreamCopyRoom {
    std::uint8_t block[65536];
};

// What the caller does with the image file besides the reader's reads.
enum class ImageUse { ReadOnce,
                      ReadAgain };  // the put copies it again from its stream

// Opens the image file `name` for the reader, which takes over the stream,
// copying it through `room` where it must be copied. When it cannot be
// opened or read: the open-failure line, then "d88cut: NAME: REASON". The
// standard input on a terminal is refused with a line of its own. For
// a use that reads it again, a stream that can only be read in order is
// refused with a line before a byte of it is read.
ImageInput OpenImageInput(const char* name, StreamCopyRoom& room, ImageUse use);

// The two lines of an image file that cannot be opened or not read at all.
void ReportOpenFailure(const char* name, int error);

#endif
