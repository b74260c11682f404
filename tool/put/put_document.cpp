#include "put/put_document.h"

#include <cstring>

#include "text/messages.h"
#include "walk/exit_status.h"

namespace {

// The line from `text` to its line end or its end, without the line end.
std::size_t LineLength(const char* text) {
    const char* end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<std::size_t>(end - text) : std::strlen(text);
}

void TellError(PutDocument& document, const char* line, std::size_t length) {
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
void TakeLines(PutDocument& document, bool lastToo) {
    const char* text = TakeKeptErrorLines();
    document.line = text;
    document.lineLength = 0;
    while (*text != '\0') {
        const std::size_t length = LineLength(text);
        const char* next = text + length + (text[length] == '\n' ? 1 : 0);
        if (*next == '\0' && !lastToo) {
            document.line = text;
            document.lineLength = length;
            return;
        }
        TellError(document, text, length);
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

void TellFiles(PutDocument& document) {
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
void TellAreas(PutDocument& document) {
    JsonWriter& json = document.json;
    json.Key("areas");
    json.BeginArray();
    const PutPlan* plan = document.plan;
    for (int k = 0; plan != nullptr && k < plan->areaCount; ++k) {
        const AreaPlan& area = plan->areas[k];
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
            json.Integer(area.area->length - plan->ItemTableSize());
        }
        json.EndObject();
    }
    json.EndArray();
}

const char* TargetResult(const PutDocument& document) {
    if (!document.written) {
        return "not-written";
    }
    return document.request->dryRun ? "would-write" : "written";
}

}  // namespace

PutDocument* BeginPutDocument(const Request& request, PutDocument& document) {
    if (!request.json) {
        return nullptr;
    }
    document.request = &request;
    document.plan = nullptr;
    document.written = false;
    KeepErrorLines(true);
    JsonWriter& json = document.json;
    json = JsonWriter(JsonToStandardOutput, nullptr);
    json.BeginObject();
    json.Key("format");
    json.Integer(1);
    json.Key("dry_run");
    json.Boolean(request.dryRun);
    json.Key("refused");
    json.BeginArray();
    return &document;
}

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

void TellUnsafe(PutDocument* document, const char* area, const SectorAddress& at, const Landing& landing) {
    JsonWriter* json = BeginRefusal(document, "unsafe");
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
    EndRefusal(*document);
}

bool BytesLacking(const SectorLack& lack) { return lack.held < lack.needed; }

void TellDamage(PutDocument* document, const char* area, const AreaSurvey& survey) {
    JsonWriter* json = BeginRefusal(document, "damaged-area");
    if (json == nullptr) {
        return;
    }
    json->Key("area");
    json->String(area);
    json->Key("missing");
    json->BeginArray();
    for (int i = 0; i < survey.lackCount; ++i) {
        const SectorLack& lack = survey.lacks[i];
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
    EndRefusal(*document);
}

JsonWriter* BeginRefusal(PutDocument* document, const char* what) {
    if (document == nullptr) {
        return nullptr;
    }
    TakeLines(*document, false);
    JsonWriter& json = document->json;
    json.BeginObject();
    json.Key("what");
    json.String(what);
    return &json;
}

void EndRefusal(PutDocument& document) {
    JsonWriter& json = document.json;
    json.Key("text");
    json.String(document.line, document.lineLength);
    json.EndObject();
}

void PassOverLines(PutDocument* document) {
    if (document != nullptr) {
        TakeLines(*document, false);
    }
}

void TellChanges(PutDocument& document, const PutPlan& plan) { document.plan = &plan; }

void TellWritten(PutDocument& document) { document.written = true; }

int EndPutDocument(PutDocument* open, int status) {
    if (open == nullptr) {
        return status;
    }
    PutDocument& document = *open;
    TakeLines(document, true);
    KeepErrorLines(false);
    JsonWriter& json = document.json;
    json.EndArray();
    TellFiles(document);
    TellAreas(document);
    json.Key("changed");
    json.Boolean(document.plan != nullptr && ChangesAnything(*document.plan));
    json.Key("target");
    json.BeginObject();
    json.Key("name");
    json.String(document.request->putTarget);
    json.Key("result");
    json.String(TargetResult(document));
    json.EndObject();
    json.EndObject();
    return json.Finish() ? status : EXIT_FAILED;
}
