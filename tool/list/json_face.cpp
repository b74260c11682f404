#include "list/json_face.h"

#include <cstddef>
#include <initializer_list>

#include "text/shift_jis.h"

namespace {

const char* ProblemName(ProblemKind kind) { return kind == ProblemKind::SizePastFileEnd ? "size-past-file-end" : "past-2gib"; }

// A file's number, null for a file that no cut makes.
void IntegerIfCut(JsonWriter& json, bool cut, int value) {
    if (cut) {
        json.Integer(value);
    } else {
        json.Null();
    }
}

}  // namespace

void JsonFace::Images(int count, int only, bool salvage) {
    salvage_ = salvage;
    json_.BeginObject();
    json_.Key("format");
    json_.Integer(1);
    json_.Key("image_count");
    json_.Integer(count);
    json_.Key("only");
    if (only == 0) {
        json_.Null();
    } else {
        json_.Integer(only);
    }
    if (salvage) {
        json_.Key("salvage");
        json_.Boolean(true);
    }
    if (dumps_ > 1) {
        json_.Key("dumps");
        json_.Integer(dumps_);
    }
    json_.Key("problems");
    json_.BeginArray();
    fileProblemsOpen_ = true;
}

void JsonFace::FileProblem(FileProblemKind kind) {
    json_.BeginObject();
    json_.Key("what");
    json_.String(FileProblemName(kind));
    json_.EndObject();
}

// The file's problems end where its images begin.
void JsonFace::BeginImages() {
    if (fileProblemsOpen_) {
        json_.EndArray();
        json_.Key("images");
        json_.BeginArray();
        fileProblemsOpen_ = false;
    }
}

// Every key of a readable image, each null, and no problem.
void JsonFace::Unreadable(int number) {
    BeginImages();
    json_.BeginObject();
    json_.Key("number");
    json_.Integer(number);
    json_.Key("kind");
    json_.String("unreadable");
    for (const char* key : {"media", "media_name", "size", "name"}) {
        json_.Key(key);
        json_.Null();
    }
    json_.Key("problems");
    json_.BeginArray();
    json_.EndArray();
    json_.EndObject();
}

void JsonFace::Image(const ListedImage& image) {
    BeginImages();
    json_.BeginObject();
    json_.Key("number");
    json_.Integer(image.number);
    json_.Key("kind");
    json_.String(image.kind);
    json_.Key("media");
    json_.Integer(image.mediaType);
    json_.Key("media_name");
    json_.String(MediaName(image.mediaType));
    json_.Key("size");
    json_.Integer(image.size);
    json_.Key("name");
    WriteName(image.name);
    json_.Key("problems");
    json_.BeginArray();
    master_ = image.master;
    layout_ = image.layout;
    problemsOpen_ = true;
    heldCount_ = 0;
    heldAreaCount_ = 0;
}

// The bytes in hex, as text only where every byte decodes, and as the
// record line shows them in UTF-8.
void JsonFace::WriteName(const char* name) {
    static const char DIGITS[] = "0123456789abcdef";
    char hex[2 * d88::NAME_LENGTH + 1] = {};
    for (std::size_t i = 0; i < static_cast<std::size_t>(d88::NAME_LENGTH) && name[i] != '\0'; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        hex[2 * i] = DIGITS[byte >> 4];
        hex[2 * i + 1] = DIGITS[byte & 0xFu];
    }
    // Each byte becomes at most three bytes of UTF-8.
    char text[3 * d88::NAME_LENGTH + 1];
    json_.BeginObject();
    json_.Key("hex");
    json_.String(hex);
    if (ShiftJisToUtf8(name, text, sizeof text)) {
        json_.Key("text");
        json_.String(text);
    }
    char shown[SHOWN_NAME_SIZE];
    ShowDiskName(name, NameForm::Utf8, shown);
    json_.Key("shown");
    json_.String(shown);
    json_.EndObject();
}

void JsonFace::Problem(int, const ImageProblem& problem) {
    json_.BeginObject();
    json_.Key("what");
    json_.String(ProblemName(problem.kind));
    json_.Key(problem.kind == ProblemKind::SizePastFileEnd ? "held" : "read");
    json_.Integer(problem.value);
    json_.EndObject();
}

// The problems end where the master disk's areas begin.
void JsonFace::EndProblems() {
    if (!problemsOpen_) {
        return;
    }
    json_.EndArray();
    problemsOpen_ = false;
}

void JsonFace::Area(const AreaState& area) {
    EndProblems();
    if (heldAreaCount_ < MAX_AREAS) {
        HeldArea& held = heldAreas_[heldAreaCount_++];
        held.area = area.area;
        held.index = static_cast<int>(area.area - layout_->areas);
        held.delivered = area.delivered;
        held.sectors.lackCount = 0;
    }
}

// Every sector comes after the area's missing ones, which are those of
// them that lack bytes.
void JsonFace::Missing(const MasterArea&, const SectorLack&) {}

// The sectors' own entries carry their status and copies.
void JsonFace::Error(const MasterArea&, const SectorLack&) {}

void JsonFace::Twice(const MasterArea&, const SectorLack&) {}

void JsonFace::From(const MasterArea&, const SectorLack&) {}

void JsonFace::Sector(const MasterArea&, const SectorLack& sector) {
    AreaSurvey& sectors = heldAreas_[heldAreaCount_ - 1].sectors;
    if (sectors.lackCount < MAX_AREA_SECTORS) {
        sectors.lacks[sectors.lackCount++] = sector;
    }
}

void JsonFace::File(const CutFile& file) {
    if (heldCount_ < MAX_LISTED_FILES) {
        heldFiles_[heldCount_++] = file;
    }
}

// `start` is where the sector's bytes begin in the area `area`.
void JsonFace::WriteSector(const SectorLack& sector, int start, int area) {
    json_.BeginObject();
    const char* const keys[] = {"c", "h", "r", "held", "needed"};
    const int values[] = {sector.at.c, sector.at.h, sector.at.r, sector.held, sector.needed};
    for (int i = 0; i < 5; ++i) {
        json_.Key(keys[i]);
        json_.Integer(values[i]);
    }
    // The status of the copy the read takes, null where there is none.
    json_.Key("status");
    IntegerIfCut(json_, sector.copies > 0, sector.status);
    json_.Key("copies");
    json_.Integer(sector.copies);
    json_.Key("copy");
    IntegerIfCut(json_, sector.copies > 0, sector.copy);
    // Of several dumps, the one its bytes came from, from 1; null for none.
    if (dumps_ > 1) {
        json_.Key("from");
        IntegerIfCut(json_, sector.held > 0, sector.from + 1);
    }
    // The files of the cut that hold bytes of it.
    json_.Key("files");
    json_.BeginArray();
    const int end = start + sector.needed;
    for (int i = 0; i < heldCount_; ++i) {
        const CutFile& file = heldFiles_[i];
        if (file.area == area && file.state == FileState::Cut && file.offset < end && file.offset + file.size > start) {
            json_.String(file.name.text);
        }
    }
    json_.EndArray();
    json_.EndObject();
}

// The area's missing sectors, those of its run that lack bytes, then every
// sector of the run.
void JsonFace::WriteArea(int index) {
    const HeldArea& held = heldAreas_[index];
    json_.BeginObject();
    json_.Key("name");
    json_.String(held.area->name);
    json_.Key("delivered");
    json_.Integer(held.delivered);
    json_.Key("length");
    json_.Integer(held.area->length);
    for (const bool missingOnly : {true, false}) {
        json_.Key(missingOnly ? "missing" : "sectors");
        json_.BeginArray();
        int start = 0;
        for (int i = 0; i < held.sectors.lackCount; ++i) {
            const SectorLack& sector = held.sectors.lacks[i];
            if (!missingOnly || sector.held < sector.needed) {
                WriteSector(sector, start, held.index);
            }
            start += sector.needed;
        }
        json_.EndArray();
    }
    json_.EndObject();
}

void JsonFace::WriteFile(const CutFile& file) {
    json_.BeginObject();
    json_.Key("name");
    json_.String(file.name.text);
    json_.Key("area");
    json_.String(layout_->areas[file.area].name);
    json_.Key("state");
    json_.String(FileStateName(file.state));
    const bool cut = file.state == FileState::Cut;
    json_.Key("size");
    IntegerIfCut(json_, cut, file.size);
    json_.Key("offset");
    IntegerIfCut(json_, cut, file.offset);
    if (salvage_) {
        json_.Key("missing");
        IntegerIfCut(json_, cut, file.missing);
    }
    json_.Key("problems");
    json_.BeginArray();
    for (const FileProblemWord& problem : FILE_PROBLEM_WORDS) {
        if (cut && (file.problems & problem.bit) != 0) {
            json_.String(problem.word);
        }
    }
    json_.EndArray();
    json_.EndObject();
}

void JsonFace::EndImage() {
    EndProblems();
    if (master_) {
        json_.Key("master");
        json_.BeginObject();
        json_.Key("areas");
        json_.BeginArray();
        for (int i = 0; i < heldAreaCount_; ++i) {
            WriteArea(i);
        }
        json_.EndArray();
        json_.Key("files");
        json_.BeginArray();
        for (int i = 0; i < heldCount_; ++i) {
            WriteFile(heldFiles_[i]);
        }
        json_.EndArray();
        json_.EndObject();
    }
    json_.EndObject();
}

bool JsonFace::Finish() {
    BeginImages();
    json_.EndArray();
    json_.EndObject();
    return json_.Finish();
}
