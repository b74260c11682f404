// What the list's one walk over the image file finds, handed as reports to
// a face that writes them: the record lines, or the JSON document. The walk
// alone reads the file and the master disk model; a face only writes.
#ifndef D88CUT_TOOL_LIST_FACE_H
#define D88CUT_TOOL_LIST_FACE_H

#include "list/image_report.h"

class ListFace {
public:
    // Whether each area's survey is to hold every sector of its run.
    virtual bool TellsEverySector() const = 0;
    // First, the image file's facts; then each image listed, once the walk
    // is done with it; last, false when the face could not write it all.
    virtual void Begin(const FileReport& file) = 0;
    virtual void Write(const ImageReport& image) = 0;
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

// The words both faces use: what lies past the images; an image's problem;
// the kind of an image whose header can no longer be read; a media-type
// byte's name; a file's state, "cut", "not-cut", "not-reached" or
// "no-table-entry"; and a file's problems, in order.
const char* FileBeyondName(FileBeyond beyond);
const char* ImageProblemName(ImageProblemKind kind);
inline constexpr const char* UNREADABLE_KIND = "unreadable";
const char* MediaName(int mediaType);
const char* FileStateName(FileState state);
struct FileProblemWord {
    unsigned bit;
    const char* word;
};
inline constexpr FileProblemWord FILE_PROBLEM_WORDS[] = {
    {AREA_SHORT, "area-short"}, {PAST_AREA, "past-area"}, {ITEM_CUT, "item-cut"}, {READ_ERRORS, "read-errors"}};

#endif
