#include "list_face.h"

const char* FileProblemName(FileProblemKind kind) {
    return kind == FileProblemKind::MoreThanMaxImages ? "more-than-64-images" : "past-2gib";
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

const char* FileState(const CutFile& file) {
    if ((file.problems & NOT_CUT) != 0) {
        return "not-cut";
    }
    if ((file.problems & NO_TABLE_ENTRY) != 0) {
        return "no-table-entry";
    }
    return (file.problems & NOT_REACHED) != 0 ? "not-reached" : "cut";
}

bool FileIsCut(const CutFile& file) { return (file.problems & (NOT_CUT | NOT_REACHED | NO_TABLE_ENTRY)) == 0; }
