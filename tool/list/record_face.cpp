#include "list/record_face.h"

#include <cstdio>

#include "text/messages.h"

void RecordFace::Images(int count, int only, bool salvage) {
    salvage_ = salvage;
    if (only == 0) {
        Say("images %d\n", count);
    }
    if (dumps_ > 1) {
        Say("dumps %d\n", dumps_);
    }
}

void RecordFace::FileProblem(FileProblemKind kind) { Say("problem file %s\n", FileProblemName(kind)); }

void RecordFace::Unreadable(int number) { Say("image %d - - - unreadable -\n", number); }

void RecordFace::Image(const ListedImage& image) {
    Say("image %d %d %s %u %s ", image.number, image.mediaType, MediaName(image.mediaType), image.size, image.kind);
    char shown[SHOWN_NAME_SIZE];
    ShowDiskName(image.name, names_, shown);
    SayLine(shown);
}

void RecordFace::Problem(int number, const ImageProblem& problem) {
    const char* word = problem.kind == ProblemKind::SizePastFileEnd ? "size-past-file-end" : "past-2gib";
    Say("problem %d %s %lld\n", number, word, static_cast<long long>(problem.value));
}

void RecordFace::Area(const AreaState& area) {
    Say("area %s %d %d\n", area.area->name, area.delivered, area.area->length);
}

void RecordFace::Missing(const MasterArea& area, const SectorLack& lack) {
    Say("missing %s %d %d %d %d %d\n", area.name, lack.at.c, lack.at.h, lack.at.r, lack.held, lack.needed);
}

// "error AREA C H R COPY STATUS", the status byte in hex, and "twice AREA C
// H R COPY": COPY is the record of the sector's ID, from 1, that the read
// takes.
void RecordFace::Error(const MasterArea& area, const SectorLack& sector) {
    Say("error %s %d %d %d %d %02x\n", area.name, sector.at.c, sector.at.h, sector.at.r, sector.copy,
        static_cast<unsigned>(sector.status));
}

// "from AREA C H R DUMP": the dump, from 1, that gave the sector's bytes.
void RecordFace::From(const MasterArea& area, const SectorLack& sector) {
    Say("from %s %d %d %d %d\n", area.name, sector.at.c, sector.at.h, sector.at.r, sector.from + 1);
}

void RecordFace::Twice(const MasterArea& area, const SectorLack& sector) {
    Say("twice %s %d %d %d %d\n", area.name, sector.at.c, sector.at.h, sector.at.r, sector.copy);
}

// "cut NAME SIZE PROBLEMS", the problems separated by commas, or "ok"; a
// salvage's then the bytes missing.
void RecordFace::File(const CutFile& file) {
    if (file.state != FileState::Cut) {
        Say(salvage_ ? "cut %s - %s -\n" : "cut %s - %s\n", file.name.text, FileStateName(file.state));
        return;
    }
    Say("cut %s %d ", file.name.text, file.size);
    int count = 0;
    for (const FileProblemWord& problem : FILE_PROBLEM_WORDS) {
        if ((file.problems & problem.bit) != 0) {
            Say("%s%s", count++ > 0 ? "," : "", problem.word);
        }
    }
    if (salvage_) {
        Say(count == 0 ? "ok %d\n" : " %d\n", file.missing);
    } else {
        SayText(count == 0 ? "ok\n" : "\n");
    }
}
