// The streams the tool reads and writes through the C library: the
// standard ones, the image file, and a temporary file.
#ifndef D88CUT_TOOL_STREAMS_H
#define D88CUT_TOOL_STREAMS_H

#include <cstdint>
#include <cstdio>

// Makes the standard streams safe to use before anything else is opened:
// their bytes are written unchanged (Windows would turn each "\n" into
// "\r\n"), a standard stream that was closed when the process started
// stays unusable rather than being handed out again, so that no output file
// can take its place and receive its lines, and a write to a pipe whose
// reader has gone fails (EPIPE) rather than ending the process with
// SIGPIPE, so that the run finishes its files and says so. A write past
// the limit on a file's size (ulimit -f) fails too (EFBIG), rather than
// ending the process with SIGXFSZ.
void PrepareStandardStreams();

// Whether the C library asks the system what the standard output is
// before its first write unless the stream is given a buffer of the
// program's own (the POSIX systems' do; on Windows the stream is left as
// the C library makes it).
bool OwnOutputBufferSavesCalls();

// Opens the image file for binary reading; its name is UTF-8 on Windows.
// Null, with errno (FOREIGN_LINK too).
std::FILE* OpenImageFile(const char* path);

// A stream of its own on the standard input, for binary reading, which
// may be closed without closing the standard input; null, with errno.
std::FILE* OpenStandardInput();

// What an open stream reads from: a file that can be read at any position
// (a regular file or a block device; a disk file on Windows), whose size
// is then known (-1 where it cannot be told), a folder, or a stream that
// can only be read in order (a pipe, a FIFO, a terminal, a character
// device).
enum class StreamKind { Positioned,
                        Folder,
                        InOrder };
StreamKind KindOfStream(std::FILE* stream, std::int64_t& size);

// A new, empty file for reading and writing in binary mode, removed when
// it is closed (or the process ends) and seen by no other program: in the
// folder that TMPDIR names where it is set to an absolute path (elsewhere
// the system's folder for temporary files; on Windows where GetTempPath
// says, after TMP and TEMP); null, with errno.
std::FILE* OpenTemporaryFile();

#endif
