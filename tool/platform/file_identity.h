// How the tool tells one file from another, and whether a file changed.
#ifndef D88CUT_TOOL_FILE_IDENTITY_H
#define D88CUT_TOOL_FILE_IDENTITY_H

#include <cstdint>
#include <cstdio>

// A file as the system tells files apart (device and file number; the
// volume and file index on Windows), with its size and the times of the
// last change of its bytes and of the file (in nanoseconds where the
// system keeps them), which tell whether it was changed meanwhile, even
// where its time of modification was set back; and its permission bits.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t file;
    std::int64_t size;
    std::int64_t modified;
    std::int64_t changed;
    unsigned permissions;
};
bool SameIdentity(const FileIdentity& a, const FileIdentity& b);
// The identity of the open `stream`'s file, or of the file at `path`
// (through any link); false when it cannot be told.
bool IdentityOf(std::FILE* stream, FileIdentity& identity);
bool IdentityOfPath(const char* path, FileIdentity& identity);

// Whether the two paths name one file: the same device and file number
// (the same volume and file index on Windows). False when either is missing.
bool SameFile(const char* first, const char* second);

#endif
