/*
 * Builds the put's JSON document as the put runs, in one static document that its functions share.
 * BeginPutDocument opens the object and leaves the `refused` array open; until EndPutDocument
 * closes it, whatever is written lands in that array, so the changes and the written flag are only
 * noted and are told at the end. A refusal's text is the tool's own error line: the caller says it
 * first, BeginRefusal takes it from the kept lines, and EndRefusal writes it. Without --json the
 * document stays closed and BeginRefusal returns null.
 */
#include "put/put_document.h"

#include <cstring>

#include "text/messages.h"
#include "walk/exit_status.h"

namespace {

// The one document of a run, kept until its end.
struct PutDocument {
    bool open = false;
    JsonWriter json{JsonToStandardOutput, nullptr};
    const Request* request = nullptr;
    // Held by pointer and read again at the end, so the plan must outlive EndPutDocument. While it
    // is null, `files` and `areas` come out as empty arrays and `changed` as false.
    const PutPlan* plan = nullptr;  // told its changes
    bool written = false;
    // The line of the refusal being told, among the lines taken.
    const char* line = nullptr;
    std::size_t lineLength = 0;
};

PutDocument document;

// The line from `text` to its line end or its end, without the line end.
std::size_t LineLength(const char* text) {
    const char* end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<std::size_t>(end - text) : std::strlen(text);
}

void TellError(const char* line, std::size_t length) {
    JsonWriter& json = document.json;
    json.BeginObject();
    json.Key("what");
    json.String("error");
    json.Key("text");
    json.String(line, length);
    json.EndObject();
}

// The lines said since the last take, each told as an "error"; without
// `lastToo` the last is not, and is kept as the line of the refusal now
// being told.
void TakeLines(bool lastToo) {
    const char* text = TakeKeptErrorLines();
    // Where no line was kept, the refusal gets an empty text and not the line of an earlier
    // refusal.
    document.line = text;
    document.lineLength = 0;
    while (*text != '\0') {
        const std::size_t length = LineLength(text);
        // A last line without a line end leaves `next` on the terminator, not past it, so the loop
        // ends there.
        const char* next = text + length + (text[length] == '\n' ? 1 : 0);
        // With two lines kept, the first has another after it and is told as an error; the second
        // ends the text and is held back for the refusal, unless `lastToo` is set.
        if (*next == '\0' && !lastToo) {
            // This points into the taken text and is no copy, so that text must stay as it is
            // until EndRefusal has written the line.
            document.line = text;
            document.lineLength = length;
            return;
        }
        TellError(text, length);
        text = next;
    }
}

const char* AreaChangeName(AreaChange change) {
    switch (change) {
    case AreaChange::Whole: return "whole";
    case AreaChange::InPlace: return "in-place";
    case AreaChange::Rebuilt: return "rebuilt";
    case AreaChange::None: break;
    }
    return "none";
}

void TellFiles() {
    JsonWriter& json = document.json;
    json.Key("files");
    json.BeginArray();
    const PutPlan* plan = document.plan;
    for (int i = 0; plan != nullptr && i < plan->changedCount; ++i) {
        const ChangedFile& file = plan->changed[i];
        json.BeginObject();
        json.Key("name");
        json.String(file.name.text);
        json.Key("area");
        json.String(plan->areas[file.area].area->name);
        json.EndObject();
    }
    json.EndArray();
}

// Each area that changes, in the layout's order.
void TellAreas() {
    JsonWriter& json = document.json;
    json.Key("areas");
    json.BeginArray();
    const PutPlan* plan = document.plan;
    for (int k = 0; plan != nullptr && k < plan->areaCount; ++k) {
        const AreaPlan& area = plan->areas[k];
        // Passed over here, so the name "none" does not reach the document.
        if (area.change == AreaChange::None) {
            continue;
        }
        json.BeginObject();
        json.Key("name");
        json.String(area.area->name);
        json.Key("change");
        json.String(AreaChangeName(area.change));
        if (area.change == AreaChange::Rebuilt) {
            json.Key("used");
            json.Integer(area.itemBytes);
            json.Key("room");
            // What the area has left for items after its table, the bound that a rebuild's `used`
            // keeps to: 1000 bytes with a table of 200 give 800.
            json.Integer(area.area->length - plan->ItemTableSize());
        }
        json.EndObject();
    }
    json.EndArray();
}

const char* TargetResult() {
    // Tested before the dry run, so that a dry run that failed also tells "not-written".
    if (!document.written) {
        return "not-written";
    }
    return document.request->dryRun ? "would-write" : "written";
}

}  // namespace

void BeginPutDocument(const Request& request) {
    document.open = request.json;
    document.request = &request;
    document.plan = nullptr;
    document.written = false;
    if (!request.json) {
        return;
    }
    KeepErrorLines(true);
    JsonWriter& json = document.json;
    // A new writer, so that no state of an earlier document carries over into this one.
    json = JsonWriter(JsonToStandardOutput, nullptr);
    json.BeginObject();
    json.Key("format");
    json.Integer(1);
    json.Key("dry_run");
    json.Boolean(request.dryRun);
    json.Key("refused");
    json.BeginArray();
}

bool PutDocumentOpen() { return document.open; }

namespace {

void TellAt(JsonWriter& json, const SectorAddress& at) {
    const char* const keys[] = {"c", "h", "r"};
    const int values[] = {at.c, at.h, at.r};
    for (int i = 0; i < 3; ++i) {
        json.Key(keys[i]);
        json.Integer(values[i]);
    }
}

}  // namespace

void TellUnsafe(const char* area, const SectorAddress& at, const Landing& landing) {
    JsonWriter* json = BeginRefusal("unsafe");
    if (json == nullptr) {
        return;
    }
    json->Key("area");
    json->String(area);
    TellAt(*json, at);
    json->Key("lands_on");
    json->String(landing.word);
    if (landing.image > 0) {
        json->Key("image");
        json->Integer(landing.image);
    }
    if (landing.area != nullptr) {
        json->Key("sector");
        json->BeginObject();
        json->Key("area");
        json->String(landing.area);
        TellAt(*json, landing.at);
        json->EndObject();
    }
    EndRefusal();
}

bool BytesLacking(const SectorLack& lack) { return lack.held < lack.needed; }

void TellDamage(const char* area, const AreaSurvey& survey) {
    JsonWriter* json = BeginRefusal("damaged-area");
    if (json == nullptr) {
        return;
    }
    json->Key("area");
    json->String(area);
    json->Key("missing");
    json->BeginArray();
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& lack = survey.lacks[i];
        // A sector holding 512 of 1024 bytes is listed; one that holds all 1024 and is in the
        // survey for another reason is not.
        if (BytesLacking(lack)) {
            json->BeginObject();
            TellAt(*json, lack.at);
            json->Key("held");
            json->Integer(lack.held);
            json->Key("needed");
            json->Integer(lack.needed);
            json->EndObject();
        }
    }
    json->EndArray();
    EndRefusal();
}

JsonWriter* BeginRefusal(const char* what) {
    if (!document.open) {
        return nullptr;
    }
    // Taken before the object is opened, so that earlier lines become entries of their own in
    // `refused` and do not land inside this refusal.
    TakeLines(false);
    JsonWriter& json = document.json;
    json.BeginObject();
    json.Key("what");
    json.String(what);
    return &json;
}

void EndRefusal() {
    JsonWriter& json = document.json;
    json.Key("text");
    json.String(document.line, document.lineLength);
    json.EndObject();
}

void PassOverLines() {
    if (document.open) {
        // The last line is held back and then dropped, as the next take sets another in its place;
        // lines before it that no refusal took are still told as errors.
        TakeLines(false);
    }
}

void TellChanges(const PutPlan& plan) { document.plan = &plan; }

void TellWritten() { document.written = true; }

int EndPutDocument(int status) {
    if (!document.open) {
        return status;
    }
    document.open = false;
    // No refusal is left to claim the last line, so it is told too. This has to come while the
    // `refused` array is still open.
    TakeLines(true);
    KeepErrorLines(false);
    JsonWriter& json = document.json;
    json.EndArray();
    TellFiles();
    TellAreas();
    json.Key("changed");
    json.Boolean(document.plan != nullptr && ChangesAnything(*document.plan));
    json.Key("target");
    json.BeginObject();
    json.Key("name");
    json.String(document.request->putTarget);
    json.Key("result");
    json.String(TargetResult());
    json.EndObject();
    json.EndObject();
    return json.Finish() ? status : EXIT_FAILED;
}
