// The list as one JSON document, UTF-8 whatever --encoding says, in the
// shape doc/list-json.md gives. A master disk's files are held until its
// areas are written, since the walk meets them between the areas' reads.
#ifndef D88CUT_TOOL_JSON_FACE_H
#define D88CUT_TOOL_JSON_FACE_H

#include "list/list_face.h"
#include "text/json_writer.h"

class JsonFace final : public ListFace {
public:
    // Writes to the standard output unless another sink is given.
    JsonFace(JsonSink sink = JsonToStandardOutput, void* context = nullptr) : json_(sink, context) {}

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
    bool TellsEverySector() const override { return true; }
    void Sector(const MasterArea& area, const SectorLack& sector) override;
    void File(const CutFile& file) override;
    void EndImage() override;
    bool Finish() override;

private:
    void BeginImages();
    void EndProblems();
    void EndArea();
    void WriteName(const char* name);
    void WriteSector(const SectorLack& sector);
    void WriteFile(const CutFile& file);

    JsonWriter json_;
    bool salvage_ = false;           // the files are told as a salvage gives them
    int dumps_ = 1;                  // the dumps read together
    bool fileProblemsOpen_ = false;  // the file's own problems are being written
    bool master_ = false;            // the image now is a master disk
    bool problemsOpen_ = false;      // its list of problems is being written
    bool areaOpen_ = false;          // an area's list of missing sectors is being written
    bool sectorsOpen_ = false;       // its list of every sector is being written
    // One master disk's files, held until its areas are written: at most
    // the files a master disk of any layout gives.
    static constexpr int MAX_LISTED_FILES = MAX_AREAS * MAX_SERIES_ITEMS;
    CutFile heldFiles_[MAX_LISTED_FILES];
    int heldCount_ = 0;
};

#endif
