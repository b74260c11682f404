// The one walk over an image file that every command takes: the file
// opened, the image number checked, and each image recognised by its label
// and handed to what the command does with it.
#ifndef D88CUT_TOOL_WALK_IMAGE_WALK_H
#define D88CUT_TOOL_WALK_IMAGE_WALK_H

#include <cstdint>

#include "disk/recognition.h"
#include "disk/workspace.h"
#include "walk/request.h"

// What the file holds past the reader's scan of it, as the list and the
// cut tell it.
enum class FileBeyond { Nothing,
                        MoreThanMaxImages,  // another image after the 64th
                        ImagePastLimit,     // an image header past MAX_POSITION
                        NotAnImage };       // a header that is no image's

struct OpenedImages {
    int count;          // of the images the file holds
    std::int64_t size;  // the file's bytes, or -1 where that cannot be told
    FileBeyond beyond;
};

// One image of the file, selected and recognised.
struct SeenImage {
    int index;  // from 0
    Recognition recognition;
    // Its size or a track entry takes it past MAX_POSITION, beyond which
    // the file holds bytes that are not read.
    bool reachesPastLimit;

    bool IsMaster() const {
        return recognition.label != nullptr && recognition.label->kind == DiskKind::Master;
    }
    // Whether the limit keeps the walk from telling whether it is a disk of
    // the title: its label may lie in what is not read.
    bool HiddenByLimit() const { return reachesPastLimit && recognition.label == nullptr; }
};

// Whether the selected image reaches past MAX_POSITION into bytes of the
// file (of `fileSize` bytes, -1 where that cannot be told): its size ends
// beyond it, or a track starts beyond it.
bool ReachesPastLimit(const D88Reader& reader, std::int64_t fileSize);

// What a command does over the walk. The walk calls Begin once the file is
// open and holds the image asked for, then Visit for each image that Wants,
// in order, then End; false from Begin or Visit ends the walk at once with
// status 1 (the command has said why).
class ImageVisitor {
public:
    virtual bool Begin(const OpenedImages& opened) = 0;
    virtual bool Wants(int index) const = 0;
    virtual bool Visit(const SeenImage& image) = 0;
    // The run's exit status.
    virtual int End() = 0;

protected:
    ~ImageVisitor() = default;
};

// Walks the image file of `request` through the workspace's reader, the
// label sector read into its first area buffer. Returns the exit status: 1
// without a call of `visitor` when the file cannot be opened or read, or
// holds no image of -i's number, after the lines that say why.
int WalkImageFile(const Request& request, const Workspace& workspace, ImageVisitor& visitor);

// Whether image `index` (from 0) is one that -i asks for.
bool ImageIsWanted(const Request& request, int index);

// When the file holds no image: says so and returns true.
bool SayIfNoImage(const OpenedImages& opened, const Request& request);

#endif
