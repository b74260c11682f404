// The list as record lines: one record a line, a word first saying what the
// line is, then fields in a fixed order separated by one space; the README
// lists them.
#ifndef D88CUT_TOOL_RECORD_FACE_H
#define D88CUT_TOOL_RECORD_FACE_H

#include "list/list_face.h"

class RecordFace final : public ListFace {
public:
    explicit RecordFace(NameForm names) : names_(names) {}

    void Images(int count, int only, bool salvage) override;
    void Dumps(int count) override { dumps_ = count; }
    void FileProblem(FileProblemKind kind) override;
    void Unreadable(int number) override;
    void Image(const ListedImage& image) override;
    void Problem(int number, const ImageProblem& problem) override;
    void Area(const AreaState& area) override;
    void Missing(const MasterArea& area, const SectorLack& lack) override;
    void Error(const MasterArea& area, const SectorLack& sector) override;
    void Twice(const MasterArea& area, const SectorLack& sector) override;
    void From(const MasterArea& area, const SectorLack& sector) override;
    bool TellsEverySector() const override { return false; }
    void Sector(const MasterArea&, const SectorLack&) override {}
    void File(const CutFile& file) override;
    void EndImage() override {}
    bool Finish() override { return true; }

private:
    NameForm names_;
    bool salvage_ = false;
    int dumps_ = 1;  // the dumps read together
};

#endif
