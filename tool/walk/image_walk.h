// The one walk over an image file that every command takes: the file
// opened, the image number checked, and each image recognised by its label
// and handed to what the command does with it.
#ifndef D88CUT_TOOL_WALK_IMAGE_WALK_H
#define D88CUT_TOOL_WALK_IMAGE_WALK_H

#include <cstdint>

#include "disk/recognition.h"
#include "walk/request.h"
#include "walk/workspace.h"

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

// How the walk treats what every command meets; each command states which
// of the walk's ways it takes, and the walk keeps them all.
enum class NoImageWay {
    Refused,  // a file of no image: the line that says so, status 1, and no call of the visitor
    Told,     // walked as any other file (Begin, then End), then the line and status 1 if End found no fault
};
enum class BeyondWay {
    Said,     // what lies past the scan, and each image that reaches past MAX_POSITION, said in lines by the
              // walk; an image whose label may lie past it fails the run
    Told,     // the command tells it its own way, from OpenedImages::beyond and SeenImage
    Ignored,  // the command copies the file as it is, whatever lies there
};
enum class MasterWay {
    EachReplacingEarlier,  // each image -i asks for visited; a master disk after another is said to replace
                           // its files, before VisitMaster
    Each,                  // each image -i asks for visited, a master disk as any other
    ChooseOne,             // every image visited, whatever -i says, then the one master disk (-i's, or the
                           // file's only one) handed to VisitMaster; status 1 after the line that says why none
};

// Why a walk that chooses one master disk chose none.
enum class NoMasterWhy {
    NotMasterDisk,  // -i's image is none
    NoMasterDisk,   // the file holds none
    ManyMasterDisks,
};

struct WalkWays {
    NoImageWay noImage = NoImageWay::Refused;
    BeyondWay beyond = BeyondWay::Said;
    MasterWay masters = MasterWay::EachReplacingEarlier;
};

// What a command does over the walk. The walk calls Begin once the file is
// open and holds the image asked for, then Visit for each image that the
// ways look at, in order, VisitMaster for a master disk as the ways say,
// then End; false from Begin, Visit or VisitMaster ends the walk at once
// with status 1 (the command has said why).
class ImageVisitor {
public:
    // The walk's ways that the command takes: by default the cut's.
    virtual WalkWays Ways() const { return WalkWays{}; }
    virtual bool Begin(const OpenedImages& opened) = 0;
    virtual bool Visit(const SeenImage& image) = 0;
    // With MasterWay::EachReplacingEarlier, after Visit of a master disk;
    // with MasterWay::ChooseOne, once, after every Visit.
    virtual bool VisitMaster(const SeenImage& /*image*/) { return true; }
    // With MasterWay::ChooseOne, in place of VisitMaster, right after the
    // walk's line that says why none was chosen; `isMaster` marks the
    // master disks among the file's `count` images.
    virtual void NoMasterChosen(NoMasterWhy /*why*/, const bool* /*isMaster*/, int /*count*/) {}
    // The run's exit status.
    virtual int End() = 0;

protected:
    ~ImageVisitor() = default;
};

// Walks the image file of `request` through the workspace's reader, the
// label sector read into its first area buffer, in the visitor's ways.
// Returns the exit status: 1 without a call of `visitor` when the file
// cannot be opened or read, or holds no image of -i's number, after the
// lines that say why.
int WalkImageFile(const Request& request, const Workspace& workspace, ImageVisitor& visitor);

#endif
