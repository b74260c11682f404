#include "record_face.h"

#include <cstdio>

#include "messages.h"
#include "shift_jis.h"

namespace {

// Whether `byte` of `name` is written as \xNN in every form: the bytes that
// would break a line or be taken for an escape, and a name "-", which would
// read as no name.
bool AlwaysEscaped(const char* name, unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '\\' || (name[0] == '-' && name[1] == '\0');
}

// An empty name is "-", and a name "-" is escaped to tell the two apart.
void PrintDiskName(const char* name, NameForm form) {
    if (name[0] == '\0') {
        SayText("-\n");
        return;
    }
    // Sixteen bytes of a name, each at most four bytes long as shown.
    char shown[4 * d88::NAME_LENGTH + 2];
    std::size_t used = 0;
    for (const char* p = name; *p != '\0' && used + 5 < sizeof shown;) {
        const auto byte = static_cast<unsigned char>(*p);
        // In UTF-8 the second byte of a character goes with it, a backslash
        // too; elsewhere each byte stands alone.
        const Cp932Character character = form == NameForm::Utf8 ? DecodeCp932(p) : Cp932Character{byte, 1};
        if (AlwaysEscaped(name, byte) || (byte >= 0x80 && (form == NameForm::Escaped || character.length == 0))) {
            std::snprintf(shown + used, sizeof shown - used, "\\x%02x", byte);
            used += 4;
            ++p;
        } else if (form == NameForm::Utf8) {
            used += static_cast<std::size_t>(PutUtf8(character.codePoint, shown + used));
            p += character.length;
        } else {
            shown[used++] = *p++;
        }
    }
    shown[used++] = '\n';
    shown[used] = '\0';
    SayText(shown);
}

}  // namespace

void RecordFace::Images(int count, int only, bool salvage) {
    salvage_ = salvage;
    if (only == 0) {
        Say("images %d\n", count);
    }
}

void RecordFace::FileProblem(FileProblemKind kind) { Say("problem file %s\n", FileProblemName(kind)); }

void RecordFace::Unreadable(int number) { Say("image %d - - - unreadable -\n", number); }

void RecordFace::Image(const ListedImage& image) {
    Say("image %d %d %s %u %s ", image.number, image.mediaType, MediaName(image.mediaType), image.size, image.kind);
    PrintDiskName(image.name, names_);
}

// One line for all the tracks past the size, since a header of another
// format may have every entry out of range.
void RecordFace::Problem(int number, const ImageProblem& problem) {
    switch (problem.kind) {
    case ProblemKind::SizeBelowHeader:
        Say("problem %d size-below-header %lld\n", number, static_cast<long long>(problem.value));
        return;
    case ProblemKind::SizePastFileEnd:
        Say("problem %d size-past-file-end %lld\n", number, static_cast<long long>(problem.value));
        return;
    default:
        Say("problem %d tracks-past-size ", number);
        for (int i = 0; i < problem.trackCount; ++i) {
            Say(i > 0 ? ",%d" : "%d", problem.tracks[i]);
        }
        SayText("\n");
    }
}

void RecordFace::Area(const AreaState& area) {
    Say("area %s %d %d\n", area.area->name, area.delivered, area.area->length);
}

void RecordFace::Missing(const MasterArea& area, const SectorLack& lack) {
    Say("missing %s %d %d %d %d %d\n", area.name, lack.at.c, lack.at.h, lack.at.r, lack.held, lack.needed);
}

// "cut NAME SIZE PROBLEMS", the problems separated by commas, or "ok"; a
// salvage's then the bytes missing.
void RecordFace::File(const CutFile& file) {
    if (!FileIsCut(file)) {
        Say(salvage_ ? "cut %s - %s -\n" : "cut %s - %s\n", file.name.text, FileState(file));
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
