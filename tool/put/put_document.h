// The put with --json: one JSON document on the standard output in place of
// its lines there, in the shape doc/put-json.md gives: each refusal with its
// facts and the tool's own line for it, the files put and each area's
// change, and whether the new file was written. The lines on the standard
// error stream stay as they are. Without --json there is no document (each
// function is handed null) and nothing here writes.
#ifndef D88CUT_TOOL_PUT_DOCUMENT_H
#define D88CUT_TOOL_PUT_DOCUMENT_H

#include <cstddef>

#include "disk/master_model.h"
#include "put/put_plan.h"
#include "text/json_writer.h"
#include "walk/request.h"

// The one document of a run, kept in the put's rooms until its end.
struct PutDocument {
    JsonWriter json{JsonToStandardOutput, nullptr};
    const Request* request = nullptr;
    const PutPlan* plan = nullptr;  // told its changes
    bool written = false;
    // The line of the refusal being told, among the lines taken.
    const char* line = nullptr;
    std::size_t lineLength = 0;
};

// Starts the run's document, kept in `document`, where the request asks
// for one, and returns it; null where it does not.
PutDocument* BeginPutDocument(const Request& request, PutDocument& document);

// The writer of one refusal, whose line was said just now: its "what" is
// written, and its facts are the caller's to add before EndRefusal, which
// adds the line. Null without a document. Lines said before it that no
// refusal told are told first, each as an "error".
JsonWriter* BeginRefusal(PutDocument* document, const char* what);
void EndRefusal(PutDocument& document);

// Where the bytes of a sector of a changed area would land that they may
// not: its word, and the image (from 1) or the other area's sector it names.
struct Landing {
    const char* word;
    int image;
    const char* area;
    SectorAddress at;
};
void TellUnsafe(PutDocument* document, const char* area, const SectorAddress& at, const Landing& landing);

// Whether a sector of an area lacks bytes, which is what keeps a put out of
// a damaged area; a survey also gives whole sectors held twice or read with
// errors.
bool BytesLacking(const SectorLack& lack);
// The sectors that a damaged area lacks bytes of.
void TellDamage(PutDocument* document, const char* area, const AreaSurvey& survey);

// The lines said since the last refusal tell no refusal; the document
// leaves them to the standard error stream.
void PassOverLines(PutDocument* document);

// The plan, without a fault, whose files and areas' changes the document
// tells.
void TellChanges(PutDocument& document, const PutPlan& plan);

// The new file is written, or with -n would be.
void TellWritten(PutDocument& document);

// Ends `open`, the run's document (null where there is none); the put's
// status `status`, or a failure when the document could not be written
// whole.
int EndPutDocument(PutDocument* open, int status);

#endif
