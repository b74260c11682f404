#include "list/record_face.h"

#include <cstdio>

#include "text/messages.h"

namespace {

// "area NAME DELIVERED LENGTH", then a "missing AREA C H R HELD NEEDED" for
// each sector short of bytes, "error AREA C H R COPY STATUS" (the status
// byte in hex) for each read with errors and "twice AREA C H R COPY" for
// each held more than once, COPY being the record of the sector's ID, from
// 1, that the read takes; then "from AREA C H R DUMP" for each sector whose
// bytes a dump after the first gave, DUMP from 1.
void WriteArea(const AreaReport& report) {
    const char* name = report.area->name;
    Say("area %s %d %d\n", name, report.delivered, report.area->length);
    const AreaSurvey& survey = report.survey;
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& s = survey.lacks[i];
        if (s.held < s.needed) {
            Say("missing %s %d %d %d %d %d\n", name, s.at.c, s.at.h, s.at.r, s.held, s.needed);
        }
    }
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& s = survey.lacks[i];
        if (s.ReadWithError()) {
            Say("error %s %d %d %d %d %02x\n", name, s.at.c, s.at.h, s.at.r, s.copy, static_cast<unsigned>(s.status));
        }
    }
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& s = survey.lacks[i];
        if (s.copies > 1) {
            Say("twice %s %d %d %d %d\n", name, s.at.c, s.at.h, s.at.r, s.copy);
        }
    }
    for (int i = 0; i < report.fromCount; ++i) {
        const SectorLack& s = report.fromOtherDumps[i];
        Say("from %s %d %d %d %d\n", name, s.at.c, s.at.h, s.at.r, s.from + 1);
    }
}

}  // namespace

void RecordFace::Begin(const FileReport& file) {
    salvage_ = file.salvage;
    if (file.only == 0) {
        Say("images %d\n", file.imageCount);
    }
    if (file.dumps > 1) {
        Say("dumps %d\n", file.dumps);
    }
    if (file.beyond != FileBeyond::Nothing) {
        Say("problem file %s\n", FileBeyondName(file.beyond));
    }
}

// The image's line and its problems; then a master disk's areas and files,
// each file after the area read before it, as a cut meets them.
void RecordFace::Write(const ImageReport& image) {
    WriteImageLine(image);
    int filesWritten = 0;
    for (int a = 0; a < image.areaCount; ++a) {
        for (; filesWritten < image.areas[a].filesBefore; ++filesWritten) {
            WriteFile(image.files[filesWritten]);
        }
        WriteArea(image.areas[a]);
    }
    for (; filesWritten < image.fileCount; ++filesWritten) {
        WriteFile(image.files[filesWritten]);
    }
}

void RecordFace::WriteImageLine(const ImageReport& image) {
    if (!image.readable) {
        Say("image %d - - - %s -\n", image.number, UNREADABLE_KIND);
        return;
    }
    Say("image %d %d %s %u %s ", image.number, image.mediaType, MediaName(image.mediaType), image.size, image.kind);
    char shown[SHOWN_NAME_SIZE];
    ShowDiskName(image.name, names_, shown);
    SayLine(shown);
    for (int i = 0; i < image.problemCount; ++i) {
        const ImageProblem& problem = image.problems[i];
        Say("problem %d %s %lld\n", image.number, ImageProblemName(problem.kind), static_cast<long long>(problem.value));
    }
}

// "cut NAME SIZE PROBLEMS", the problems separated by commas, or "ok"; a
// salvage's then the bytes missing.
void RecordFace::WriteFile(const CutFile& file) {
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
