#include "list/json_face.h"

#include <cstddef>
#include <initializer_list>

#include "text/shift_jis.h"

namespace {

// A number, or null where `known` is false: a file's for a file that no cut
// makes, a sector's copy for a sector not there.
void IntegerOrNull(JsonWriter& json, bool known, int value) {
    if (known) {
        json.TextInteger(value);
    } else {
        json.Text("null");
    }
}

// A file of the area, as the bytes of it that it holds: from `begin` up to
// `end`.
struct FileSpan {
    int begin;
    int end;
    const char* name;
};

// The files of the cut that hold bytes of an area, in cut order, and
// whether they begin in the order of their bytes, as a table usually
// gives them.
struct AreaSpans {
    FileSpan spans[MAX_SERIES_ITEMS];
    int count;
    bool ascending;
};

void FindSpans(const ImageReport& image, const AreaReport& area, AreaSpans& found) {
    found.count = 0;
    found.ascending = true;
    for (int i = 0; i < image.fileCount && found.count < MAX_SERIES_ITEMS; ++i) {
        const CutFile& file = image.files[i];
        if (file.area == area.index && file.state == FileState::Cut && file.size > 0) {
            found.ascending &= found.count == 0 || found.spans[found.count - 1].begin <= file.offset;
            found.spans[found.count++] = FileSpan{file.offset, file.offset + file.size, file.name.text};
        }
    }
}

// The sector's entry ended with the names of the files whose spans reach
// into [start, end). Spans before `first` end before `start`, and so
// before every later sector's start; where they begin in order, none after
// one that begins at `end` or later reaches in either.
void EndWithFilesHolding(JsonWriter& json, const AreaSpans& found, int& first, int start, int end) {
    while (first < found.count && found.spans[first].end <= start) {
        ++first;
    }
    json.Text(",\"files\":[");
    bool any = false;
    for (int i = first; i < found.count; ++i) {
        const FileSpan& span = found.spans[i];
        if (span.begin >= end && found.ascending) {
            break;
        }
        if (span.begin < end && span.end > start) {
            if (any) {
                json.Text(",");
            }
            json.TextString(span.name);
            any = true;
        }
    }
    json.Text("]}");
}

// A sector's entry, `files` left for the caller; `dumps` the dumps read
// together, which give each sector the one its bytes came from.
void StartSector(JsonWriter& json, const SectorLack& sector, int dumps) {
    json.Text("{\"c\":");
    json.TextInteger(sector.at.c);
    json.Text(",\"h\":");
    json.TextInteger(sector.at.h);
    json.Text(",\"r\":");
    json.TextInteger(sector.at.r);
    json.Text(",\"held\":");
    json.TextInteger(sector.held);
    json.Text(",\"needed\":");
    json.TextInteger(sector.needed);
    // The status of the copy the read takes, null where there is none. A
    // sector there once with a normal status, as nearly every one is, in
    // one piece.
    const bool there = sector.copies > 0;
    if (sector.copies == 1 && sector.copy == 1 && sector.status == 0) {
        json.Text(",\"status\":0,\"copies\":1,\"copy\":1");
    } else {
        json.Text(",\"status\":");
        IntegerOrNull(json, there, sector.status);
        json.Text(",\"copies\":");
        json.TextInteger(sector.copies);
        json.Text(",\"copy\":");
        IntegerOrNull(json, there, sector.copy);
    }
    // Of several dumps, the one its bytes came from, from 1; null for none.
    if (dumps > 1) {
        json.Text(",\"from\":");
        IntegerOrNull(json, sector.held > 0, sector.from + 1);
    }
}

}  // namespace

void JsonFace::Begin(const FileReport& file) {
    salvage_ = file.salvage;
    dumps_ = file.dumps;
    json_.BeginObject();
    json_.Key("format");
    json_.Integer(1);
    json_.Key("image_count");
    json_.Integer(file.imageCount);
    json_.Key("only");
    if (file.only == 0) {
        json_.Null();
    } else {
        json_.Integer(file.only);
    }
    if (file.salvage) {
        json_.Key("salvage");
        json_.Boolean(true);
    }
    if (file.dumps > 1) {
        json_.Key("dumps");
        json_.Integer(file.dumps);
    }
    json_.Key("problems");
    json_.BeginArray();
    if (file.beyond != FileBeyond::Nothing) {
        json_.BeginObject();
        json_.Key("what");
        json_.String(FileBeyondName(file.beyond));
        json_.EndObject();
    }
    json_.EndArray();
    json_.Key("images");
    json_.BeginArray();
}

// Every key of a readable image, each null, and no problem.
void JsonFace::WriteUnreadable(const ImageReport& image) {
    json_.BeginObject();
    json_.Key("number");
    json_.Integer(image.number);
    json_.Key("kind");
    json_.String(UNREADABLE_KIND);
    for (const char* key : {"media", "media_name", "size", "name"}) {
        json_.Key(key);
        json_.Null();
    }
    json_.Key("problems");
    json_.BeginArray();
    json_.EndArray();
    json_.EndObject();
}

void JsonFace::Write(const ImageReport& image) {
    if (!image.readable) {
        WriteUnreadable(image);
        return;
    }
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
    for (int i = 0; i < image.problemCount; ++i) {
        const ImageProblem& problem = image.problems[i];
        json_.BeginObject();
        json_.Key("what");
        json_.String(ImageProblemName(problem.kind));
        json_.Key(problem.kind == ImageProblemKind::SizePastFileEnd ? "held" : "read");
        json_.Integer(problem.value);
        json_.EndObject();
    }
    json_.EndArray();
    if (image.master) {
        WriteMaster(image);
    }
    json_.EndObject();
}

// The bytes in hex, as text only where every byte decodes, and as the
// record line shows them in UTF-8.
void JsonFace::WriteName(const char* name) {
    static const char DIGITS[] = "0123456789abcdef";
    // Filled with zeros, so the text is terminated wherever the loop stops: at a zero byte or
    // after NAME_LENGTH bytes.
    char hex[2 * d88::NAME_LENGTH + 1] = {};
    for (std::size_t i = 0; i < static_cast<std::size_t>(d88::NAME_LENGTH) && name[i] != '\0'; ++i) {
        // Unsigned, so that a byte of 0x80 or more cannot give a negative index; 0x8A becomes
        // "8a".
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
    // An empty name has hex "" and is shown as "-", while a name "-" has hex "2d" and is shown as
    // "\x2d".
    char shown[SHOWN_NAME_SIZE];
    ShowDiskName(name, NameForm::Utf8, shown);
    json_.Key("shown");
    json_.String(shown);
    json_.EndObject();
}

void JsonFace::WriteMaster(const ImageReport& image) {
    json_.Key("master");
    json_.BeginObject();
    json_.Key("areas");
    json_.BeginArray();
    for (int i = 0; i < image.areaCount; ++i) {
        WriteArea(image, image.areas[i]);
    }
    json_.EndArray();
    json_.Key("files");
    json_.BeginArray();
    for (int i = 0; i < image.fileCount; ++i) {
        WriteFile(image, image.files[i]);
    }
    json_.EndArray();
    json_.EndObject();
}

// The area's sectors that lack bytes, then every sector of its run, each
// with the files that hold bytes of it.
void JsonFace::WriteArea(const ImageReport& image, const AreaReport& area) {
    json_.BeginObject();
    json_.Key("name");
    json_.String(area.area->name);
    json_.Key("delivered");
    json_.Integer(area.delivered);
    json_.Key("length");
    json_.Integer(area.area->length);
    AreaSpans spans;
    FindSpans(image, area, spans);
    for (const bool missingOnly : {true, false}) {
        json_.Key(missingOnly ? "missing" : "sectors");
        json_.BeginArray();
        int start = 0;
        int firstSpan = 0;
        for (int i = 0; i < area.survey.lackCount; ++i) {
            const SectorLack& sector = area.survey.lacks[i];
            if (!missingOnly || sector.held < sector.needed) {
                json_.BeginText();
                StartSector(json_, sector, dumps_);
                EndWithFilesHolding(json_, spans, firstSpan, start, start + sector.needed);
                json_.EndText();
            }
            start += sector.needed;
        }
        json_.EndArray();
    }
    json_.EndObject();
}

void JsonFace::WriteFile(const ImageReport& image, const CutFile& file) {
    const bool cut = file.state == FileState::Cut;
    json_.BeginText();
    json_.Text("{\"name\":");
    json_.TextString(file.name.text);
    json_.Text(",\"area\":");
    json_.TextString(image.layout->areas[file.area].name);
    json_.Text(",\"state\":");
    json_.TextString(FileStateName(file.state));
    json_.Text(",\"size\":");
    IntegerOrNull(json_, cut, file.size);
    json_.Text(",\"offset\":");
    IntegerOrNull(json_, cut, file.offset);
    if (salvage_) {
        json_.Text(",\"missing\":");
        IntegerOrNull(json_, cut, file.missing);
    }
    json_.Text(",\"problems\":[");
    bool any = false;
    for (const FileProblemWord& problem : FILE_PROBLEM_WORDS) {
        if (cut && (file.problems & problem.bit) != 0) {
            if (any) {
                json_.Text(",");
            }
            json_.TextString(problem.word);
            any = true;
        }
    }
    json_.Text("]}");
    json_.EndText();
}

bool JsonFace::Finish() {
    json_.EndArray();
    json_.EndObject();
    return json_.Finish();
}
