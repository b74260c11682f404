// The list as record lines: one record a line, a word first saying what the
// line is, then fields in a fixed order separated by one space; the README
// lists them.
#ifndef D88CUT_TOOL_RECORD_FACE_H
#define D88CUT_TOOL_RECORD_FACE_H

#include "list_face.h"

// How a disk name is written: as stored to a file or pipe; on a terminal
// that does not show UTF-8 (nor is asked to by --encoding), with every byte
// beyond ASCII escaped; and converted from code page 932 where the
// standard output takes UTF-8, with a byte that makes no character escaped.
enum class NameForm { Stored,
                      Escaped,
                      Utf8 };

class RecordFace final : public ListFace {
public:
    explicit RecordFace(NameForm names) : names_(names) {}

    void Images(int count, int only, bool salvage) override;
    void FileProblem(FileProblemKind kind) override;
    void Unreadable(int number) override;
    void Image(const ListedImage& image) override;
    void Problem(int number, const ImageProblem& problem) override;
    void Area(const AreaState& area) override;
    void Missing(const MasterArea& area, const SectorLack& lack) override;
    void File(const CutFile& file) override;
    void EndImage() override {}
    bool Finish() override { return true; }

private:
    NameForm names_;
    bool salvage_ = false;
};

#endif
