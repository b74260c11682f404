// The list as one JSON document, UTF-8 whatever --encoding says, in the
// shape doc/list-json.md gives.
#ifndef D88CUT_TOOL_JSON_FACE_H
#define D88CUT_TOOL_JSON_FACE_H

#include "list/list_face.h"
#include "text/json_writer.h"

class JsonFace final : public ListFace {
public:
    // Writes to the standard output unless another sink is given.
    JsonFace(JsonSink sink = JsonToStandardOutput, void* context = nullptr) : json_(sink, context) {}

    bool TellsEverySector() const override { return true; }
    void Begin(const FileReport& file) override;
    void Write(const ImageReport& image) override;
    bool Finish() override;

private:
    void WriteUnreadable(const ImageReport& image);
    void WriteName(const char* name);
    void WriteMaster(const ImageReport& image);
    void WriteArea(const ImageReport& image, const AreaReport& area);
    void WriteFile(const ImageReport& image, const CutFile& file);

    JsonWriter json_;
    bool salvage_ = false;  // the files are told as a salvage gives them
    int dumps_ = 1;         // the dumps read together
};

#endif
