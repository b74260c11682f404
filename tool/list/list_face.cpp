#include "list/list_face.h"

#include <cstdio>

#include "text/shift_jis.h"

namespace {

// Whether `byte` of `name` is written as \xNN in every form: the bytes that
// would break a line or be taken for an escape, and a name "-", which would
// read as no name.
bool AlwaysEscaped(const char* name, unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '\\' || (name[0] == '-' && name[1] == '\0');
}

// Whether the character at `p`, `character` as code page 932 reads it, is
// written as a character in `form`, rather than as escaped bytes.
bool IsWrittenWhole(const char* p, const Cp932Character& character, NameForm form) {
    switch (form) {
    case NameForm::Utf8: return character.length != 0;
    case NameForm::ShiftJis: return character.length != 0 && IsPlainShiftJis(static_cast<unsigned char>(*p));
    case NameForm::Ascii: return character.length == 1 && character.codePoint < 0x80;
    }
    return false;
}

}  // namespace

// An empty name is "-", and a name "-" is escaped to tell the two apart.
// Each of the sixteen bytes is at most four bytes as shown. The second
// byte of a character goes with it, a backslash too.
void ShowDiskName(const char* name, NameForm form, char (&shown)[SHOWN_NAME_SIZE]) {
    std::size_t used = 0;
    if (name[0] == '\0') {
        shown[used++] = '-';
    }
    for (const char* p = name; *p != '\0' && used + 4 < sizeof shown;) {
        const auto byte = static_cast<unsigned char>(*p);
        const Cp932Character character = DecodeCp932(p);
        if (AlwaysEscaped(name, byte) || !IsWrittenWhole(p, character, form)) {
            std::snprintf(shown + used, sizeof shown - used, "\\x%02x", byte);
            used += 4;
            ++p;
        } else if (form == NameForm::Utf8) {
            used += static_cast<std::size_t>(PutUtf8(character.codePoint, shown + used));
            p += character.length;
        } else {
            for (int k = 0; k < character.length; ++k) {
                shown[used++] = *p++;
            }
        }
    }
    shown[used] = '\0';
}

const char* FileBeyondName(FileBeyond beyond) {
    switch (beyond) {
    case FileBeyond::MoreThanMaxImages: return "more-than-64-images";
    case FileBeyond::ImagePastLimit: return "past-2gib";
    case FileBeyond::NotAnImage:
    case FileBeyond::Nothing: break;
    }
    return "not-an-image";
}

const char* ImageProblemName(ImageProblemKind kind) {
    return kind == ImageProblemKind::SizePastFileEnd ? "size-past-file-end" : "past-2gib";
}

const char* MediaName(int mediaType) {
    switch (mediaType) {
    case 0x00: return "2D";
    case 0x10: return "2DD";
    case 0x20: return "2HD";
    case 0x30: return "1D";
    case 0x40: return "1DD";
    default: return "unknown";
    }
}

const char* FileStateName(FileState state) {
    switch (state) {
    case FileState::NotCut: return "not-cut";
    case FileState::NotReached: return "not-reached";
    case FileState::NoTableEntry: return "no-table-entry";
    case FileState::Cut: break;
    }
    return "cut";
}
