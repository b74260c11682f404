// What the list's walk finds, as values a face writes whole: the image
// file's facts first, then one report for each image listed, filled while
// the walk reads that image and written when it is done with it.
#ifndef D88CUT_TOOL_IMAGE_REPORT_H
#define D88CUT_TOOL_IMAGE_REPORT_H

#include <cstdint>

#include "disk/master_model.h"
#include "walk/image_walk.h"

// The image file's own facts: the images it holds, N with -i N (else 0),
// whether the files are told as a salvage gives them, the dumps a salvage
// reads together, and what lies past the images listed.
struct FileReport {
    int imageCount;
    int only;
    bool salvage;
    int dumps;
    FileBeyond beyond;
};

// A size that cannot hold the header, or a track entry past the size, make
// a header that is no image's: the scan takes none.
enum class ImageProblemKind { SizePastFileEnd,
                              PastLimit };

// Something about an image that looks wrong, and its detail: the bytes held
// for SizePastFileEnd, the bytes of it before MAX_POSITION's end, which
// alone are read, for PastLimit.
struct ImageProblem {
    ImageProblemKind kind;
    std::int64_t value;
};

// One area of a master disk as its read found it. `survey` holds every
// sector of its run where the report asks for every sector, else those
// that lack bytes, are held twice or were read with errors (none where the
// area is surely whole). Of several dumps, `fromOtherDumps` holds each
// sector whose bytes came from a dump after the first.
struct AreaReport {
    const MasterArea* area;
    int index;        // in the layout
    int delivered;    // what its read delivered
    int filesBefore;  // the files of the cut that come before its read
    AreaSurvey survey;
    int fromCount;
    SectorLack fromOtherDumps[MAX_AREA_SECTORS];
};

// One image listed: its header's facts and problems, and a master disk's
// areas and the files its cut gives, each in cut order.
struct ImageReport {
    // The most files a master disk of any layout gives.
    static constexpr int MAX_FILES = MAX_AREAS * MAX_SERIES_ITEMS;
    static constexpr int MAX_PROBLEMS = 2;

    bool everySector;  // each area's survey holds every sector of its run
    int number;        // from 1
    bool readable;     // its header could be read; nothing more is told otherwise
    int mediaType;
    std::uint32_t size;
    const char* kind;                 // as the records name it
    char name[d88::NAME_LENGTH + 1];  // as stored, up to its first zero byte
    bool master;                      // its areas and files are told
    const MasterLayout* layout;       // a master disk's
    int problemCount;
    ImageProblem problems[MAX_PROBLEMS];
    int areaCount;
    AreaReport areas[MAX_AREAS];
    int fileCount;
    CutFile files[MAX_FILES];

    void StartUnreadable(int imageNumber);
    void Start(int imageNumber, const D88Reader& reader, const char* kindName, bool isMaster,
               const MasterLayout& masterLayout);
    void AddProblem(ImageProblemKind problemKind, std::int64_t value);
    // The area read last, its survey and sectors from other dumps to be
    // filled by the caller.
    AreaReport& AddArea(int layoutIndex, const AreaState& state);
    void AddFile(const CutFile& file);
};

#endif
