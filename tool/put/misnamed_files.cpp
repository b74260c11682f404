/*
 * Goes through the put's folder once and reports each regular file whose name comes near a cut's
 * name without being one. ReportMisnamedFiles hands the folder's listing a callback and a scan
 * record; LookAtName sorts each name, drops those that need no word and counts the rest in that
 * record.
 */
#include "put/misnamed_files.h"

#include "disk/cut_names.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "put/put_document.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

struct MisnamedScan {
    const DiskFolder& folder;
    const MasterLayout& layout;
    int said;
};

// Where names differ only in case, a file system that does not tell case
// apart opens the file by the cut's name too, and the put reads it.
bool PutUnderItsCutName(const MisnamedScan& scan, const NameInFolder& at, const ItemName& cutName) {
    char path[MAX_PATH_LENGTH + 1 + sizeof cutName.text];
    return SameFileAt(at, scan.folder.At(cutName.text, path, sizeof path));
}

void LookAtName(const char* name, void* context) {
    MisnamedScan& scan = *static_cast<MisnamedScan*>(context);
    ItemName cutName{};
    const NameKind kind = KindOfName(name, scan.layout, cutName);
    if (kind == NameKind::CutName || kind == NameKind::Other) {
        return;
    }
    char path[MAX_PATH_LENGTH + 1 + MAX_NAME_BYTES + 1];
    const NameInFolder at = scan.folder.At(name, path, sizeof path);
    // The order of the tests matters: a name that got no path is never asked whether it is a
    // regular file.
    if (at.path == nullptr || !IsRegularFileAt(at) || (kind == NameKind::CaseOnly && PutUnderItsCutName(scan, at, cutName))) {
        return;
    }
    // Said before BeginRefusal, which takes the last line kept as the refusal's text.
    ReportError(Line::NotACutName, ShownPath(at.path));
    if (JsonWriter* json = BeginRefusal("not-a-cut-name")) {
        json->Key("name");
        json->String(name);
        EndRefusal();
    }
    ++scan.said;
}

}  // namespace

int ReportMisnamedFiles(const DiskFolder& folder, const MasterLayout& layout) {
    MisnamedScan scan{folder, layout, 0};
    folder.List(LookAtName, &scan);
    return scan.said;
}
