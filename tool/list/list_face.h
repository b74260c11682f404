// What the list's one walk over the image file finds, told to a face that
// writes it: the record lines, or the JSON document. The walk alone reads
// the file and the master disk model; a face only writes.
#ifndef D88CUT_TOOL_LIST_FACE_H
#define D88CUT_TOOL_LIST_FACE_H

#include <cstdint>

#include "disk/master_model.h"

// An image whose header could be read.
struct ListedImage {
    int number;  // from 1
    int mediaType;
    std::uint32_t size;
    const char* kind;                      // as the records name it
    const char* name;                      // as stored, up to its first zero byte
    bool master;                           // its areas and files follow
    const MasterLayout* layout = nullptr;  // a master disk's
};

// A size that cannot hold the header, or a track entry past the size, make
// a header that is no image's: the scan takes none.
enum class ProblemKind { SizePastFileEnd,
                         PastLimit };

// Something about an image that looks wrong, and its detail: the bytes held
// for SizePastFileEnd, the bytes of it before MAX_POSITION's end, which
// alone are read, for PastLimit.
struct ImageProblem {
    ProblemKind kind;
    std::int64_t value;
};

// What the file holds past the images listed.
enum class FileProblemKind { MoreThanMaxImages,
                             ImagePastLimit,
                             NotAnImage };

class ListFace {
public:
    // First: the images the file holds, N with -i N (else 0), and whether
    // the files are told as a salvage gives them; then what lies past the
    // images, if anything.
    virtual void Images(int count, int only, bool salvage) = 0;
    // Before Images: the dumps a salvage reads together, more than one.
    virtual void Dumps(int count) = 0;
    virtual void FileProblem(FileProblemKind kind) = 0;
    virtual void Unreadable(int number) = 0;
    // An image's facts; its problems, areas and files follow, then EndImage.
    virtual void Image(const ListedImage& image) = 0;
    virtual void Problem(int number, const ImageProblem& problem) = 0;
    virtual void Area(const AreaState& area) = 0;
    // A sector of the area given last that lacks bytes.
    virtual void Missing(const MasterArea& area, const SectorLack& lack) = 0;
    // A sector of that area whose copy the read takes has a status that is
    // not whole; one whose track holds more than one record of its ID.
    virtual void Error(const MasterArea& area, const SectorLack& sector) = 0;
    virtual void Twice(const MasterArea& area, const SectorLack& sector) = 0;
    // Of several dumps: a sector whose bytes came from a dump after the first.
    virtual void From(const MasterArea& area, const SectorLack& sector) = 0;
    // Whether the face is told every sector of each area, whole or not:
    // after the area's Missing, each in the order of the area's run.
    virtual bool TellsEverySector() const = 0;
    virtual void Sector(const MasterArea& area, const SectorLack& sector) = 0;
    virtual void File(const CutFile& file) = 0;
    virtual void EndImage() = 0;
    // Last; false when the face could not write what it was told.
    virtual bool Finish() = 0;

protected:
    ~ListFace() = default;
};

// How a disk name is written: converted from code page 932 where the
// standard output takes UTF-8; as stored where it is Shift_JIS because
// --encoding asked for it; elsewhere (a file, a pipe, a terminal that does
// not show UTF-8) in ASCII alone, every byte beyond it escaped, so that the
// records read as text in any locale. A byte that makes no character of
// the form is escaped.
enum class NameForm { Ascii,
                      ShiftJis,
                      Utf8 };

// A disk name as a record line shows it, written into `shown` with its
// terminating null: "-" for an empty name, and escapes as `form` asks.
constexpr int SHOWN_NAME_SIZE = 4 * d88::NAME_LENGTH + 1;
void ShowDiskName(const char* name, NameForm form, char (&shown)[SHOWN_NAME_SIZE]);

// The words both faces use: a file problem's name; a media-type byte's
// name; a file's state, "cut", "not-cut", "not-reached" or
// "no-table-entry"; and a file's problems, in order.
const char* FileProblemName(FileProblemKind kind);
const char* MediaName(int mediaType);
const char* FileStateName(FileState state);
struct FileProblemWord {
    unsigned bit;
    const char* word;
};
inline constexpr FileProblemWord FILE_PROBLEM_WORDS[] = {
    {AREA_SHORT, "area-short"}, {PAST_AREA, "past-area"}, {ITEM_CUT, "item-cut"}, {READ_ERRORS, "read-errors"}};

#endif
