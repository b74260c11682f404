// What differs between Windows and the POSIX systems, in one place: the
// standard streams, the image file's name, and the process arguments.
#ifndef D88CUT_TOOL_PLATFORM_H
#define D88CUT_TOOL_PLATFORM_H

#include <cstdio>

// Makes the standard streams safe to use before anything else is opened:
// their bytes are written unchanged (Windows would turn each "\n" into
// "\r\n"), and a standard stream that was closed when the process started
// stays unusable rather than being handed out again, so that no output file
// can take its place and receive its lines.
void PrepareStandardStreams();

// The process arguments in UTF-8, which on Windows are taken from the
// UTF-16 command line so that names in any script arrive whole. Elsewhere
// they are `argv` as it is.
struct Arguments {
    int count;
    const char* const* values;
};
Arguments Utf8Arguments(int argc, char** argv);

// Opens the image file for binary reading; its name is UTF-8 on Windows.
std::FILE* OpenImageFile(const char* path);

#endif
