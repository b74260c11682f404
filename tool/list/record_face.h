// The list as record lines: one record a line, a word first saying what the
// line is, then fields in a fixed order separated by one space; the README
// lists them.
#ifndef D88CUT_TOOL_RECORD_FACE_H
#define D88CUT_TOOL_RECORD_FACE_H

#include "list/list_face.h"

class RecordFace final : public ListFace {
public:
    explicit RecordFace(NameForm names) : names_(names) {}

    bool TellsEverySector() const override { return false; }
    void Begin(const FileReport& file) override;
    void Write(const ImageReport& image) override;
    bool Finish() override { return true; }

private:
    void WriteImageLine(const ImageReport& image);
    void WriteFile(const CutFile& file);
    NameForm names_;
    bool salvage_ = false;
};

#endif
