// Writing the new image file: a copy of the image, byte for byte, but for
// the sector data that changes, written beside the target and then put in
// its place, so that an existing file of that name is replaced whole or
// not at all.
#ifndef D88CUT_TOOL_IMAGE_COPY_H
#define D88CUT_TOOL_IMAGE_COPY_H

#include <cstdint>
#include <cstdio>

#include "platform/file_identity.h"
#include "platform/target.h"

// `length` bytes at `bytes` to stand at file position `position`.
struct Patch {
    std::int64_t position;
    int length;
    const std::uint8_t* bytes;
};

// The image as the put's plan read it: the stream it read, and the file's
// identity when the put opened it.
struct ImageSource {
    std::FILE* stream;
    const char* path;
    bool known;
    FileIdentity identity;
};

// Where the copy works: the image a block at a time, and the new file
// beside the target.
struct CopyRoom {
    std::uint8_t block[65536];
    FileBeside beside;
};

// Copies the image to `file` (the file that `target` names, or where a
// link there leads) with the patches applied, from the stream the plan
// read, through a new file beside it that no other user can open, flushed
// to the device and renamed over `file`. An image that is no longer the
// file the plan read (replaced, or changed in place) is refused before a
// byte is copied, and again once the copy is whole, before the rename. On
// any failure, says why, removes that file (or says that it cannot) and
// leaves `file` as it was, and returns false. The copy works in `room`.
bool WritePatchedCopy(const ImageSource& image, const char* target, const TargetFile& file, const Patch* patches,
                      int patchCount, CopyRoom& room);

// What writes a new file's bytes to `descriptor`: 0, or the errno value
// of the failure.
using FillNewFile = int (*)(int descriptor, void* context);

// Makes `file` (as WritePatchedCopy does: beside `target`, private while it
// fills, flushed, then renamed over it) of what `fill` writes, with
// `permissions` where it replaces nothing. False after saying why, with
// the new file removed and `file` left as it was.
bool WriteNewFile(const char* target, const TargetFile& file, unsigned permissions, FillNewFile fill, void* context,
                  CopyRoom& room);

// For --dry-run: makes the new file as the copy would, and removes it;
// false, after saying why of `target`, where it cannot be made or removed.
// It is made in `room`.
bool CheckFileBeside(const char* target, const TargetFile& file, CopyRoom& room);

#endif
