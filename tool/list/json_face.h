// The list as one JSON document, UTF-8 whatever --encoding says, in the
// shape doc/list-json.md gives. A master disk's areas and files are held
// until the image ends, since the walk meets the files between the areas'
// reads and each sector names the files that hold its bytes.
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
    void WriteArea(int index);
    void WriteSector(const SectorLack& sector, int start, int area);
    void WriteFile(const CutFile& file);

    JsonWriter json_;
    bool salvage_ = false;                  // the files are told as a salvage gives them
    int dumps_ = 1;                         // the dumps read together
    bool fileProblemsOpen_ = false;         // the file's own problems are being written
    bool master_ = false;                   // the image now is a master disk
    bool problemsOpen_ = false;             // its list of problems is being written
    const MasterLayout* layout_ = nullptr;  // the master disk's, naming each file's area
    // One master disk's files, held until its areas are written: at most
    // the files a master disk of any layout gives.
    static constexpr int MAX_LISTED_FILES = MAX_AREAS * MAX_SERIES_ITEMS;
    CutFile heldFiles_[MAX_LISTED_FILES];
    int heldCount_ = 0;
    // Its areas, held with every sector of each so that a sector can name
    // the files that hold its bytes.
    struct HeldArea {
        const MasterArea* area;
        int index;  // in the layout
        int delivered;
        AreaSurvey sectors;
    };
    HeldArea heldAreas_[MAX_AREAS];
    int heldAreaCount_ = 0;
};

#endif
