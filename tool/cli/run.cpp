#include "cli/run.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "cli/help.h"
#include "cli/options.h"
#include "cli/run_storage.h"
#include "cut/cut.h"
#include "list/list.h"
#include "merge/merge.h"
#include "put/put.h"
#include "text/messages.h"
#include "text/shown_path.h"

namespace {

RunStorage runStorage;

// `command` over `workspace`, and the image file that it opened closed
// again, as a process's end would close it.
int RunOver(Command command, const Request& request, const Workspace& workspace) {
    const int status = command(request, workspace);
    workspace.reader.Open(nullptr);
    if (workspace.otherDumps != nullptr) {
        workspace.otherDumps->CloseAll();
    }
    return status;
}

// The walk that a mode runs; null for the help and the version.
Command CommandOf(Mode mode) {
    switch (mode) {
    case Mode::Cut: return CutImageFile;
    case Mode::List: return ListImageFile;
    case Mode::Put: return PutImageFile;
    case Mode::Merge: return MergeDumps;
    case Mode::Help:
    case Mode::Version: break;
    }
    return nullptr;
}

// Checks the command line and runs its mode, over `workspace`, or the
// process's reader and buffers when it is null.
int RunMode(int argc, const char* const* argv, const Workspace* workspace) {
    ChooseTextForms(Encoding::Auto, Language::Auto);
    Options options;
    switch (ParseOptions(argc, argv, options)) {
    case ParseResult::UsageLine:
        // The program's name as it was invoked, the usage line's bytes of
        // old on any stream, escapes aside.
        ReportError(Line::Usage, ShownPathIn(ProgramName(argc, argv), ShownEncoding::Utf8));
        ReportError(Line::TryHelp);
        return EXIT_FAILED;
    case ParseResult::Failed: return EXIT_FAILED;
    case ParseResult::Run: break;
    }
    if (options.encoding != Encoding::Auto || options.language != Language::Auto) {
        ChooseTextForms(options.encoding, options.language);
    }
    const Command command = CommandOf(options.mode);
    if (command == nullptr) {
        options.mode == Mode::Help ? PrintHelp() : PrintVersion();
        return EXIT_OK;
    }
    return workspace != nullptr ? RunOver(command, options.request, *workspace) : RunCommand(command, options.request);
}

// Lines lost on the way to the standard output are a failure too.
int Finished(int status) { return FinishStandardOutput() ? status : EXIT_FAILED; }

}  // namespace

int RunCommand(Command command, const Request& request) {
    RunStorage& s = runStorage;
    std::uint8_t* shared[TITLE_SHARED_BUFFERS];
    for (int k = 0; k < TITLE_SHARED_BUFFERS; ++k) {
        shared[k] = s.shared[k];
    }
    std::uint8_t* putAreas[TITLE_AREA_COUNT];
    std::uint8_t* putStaging[TITLE_AREA_COUNT];
    for (int k = 0; k < TITLE_AREA_COUNT; ++k) {
        putAreas[k] = s.putAreas[k];
        putStaging[k] = s.putStaging[k];
    }
    const Workspace workspace{s.reader, TITLE_LAYOUT, AreaStorage{shared, TITLE_SHARED_BUFFERS, false, s.holes},
                              PutStorage{putAreas, putStaging, s.putScratch, &s.putPlan, &s.putCopy}, &s.inputCopy,
                              &s.otherDumps};
    return RunOver(command, request, workspace);
}

int RunD88Cut(int argc, const char* const* argv) {
    return Finished(RunMode(argc, argv, nullptr));
}

int RunD88Cut(int argc, const char* const* argv, const Workspace& workspace) {
    return Finished(RunMode(argc, argv, &workspace));
}

void ResetRun() {
    D88Reader& reader = runStorage.reader;
    reader.~D88Reader();
    new (&reader) D88Reader();
    runStorage.otherDumps.Reset();
    for (auto& buffer : runStorage.shared) {
        std::fill(std::begin(buffer), std::end(buffer), std::uint8_t{0});
    }
}
