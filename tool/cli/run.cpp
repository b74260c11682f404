#include "cli/run.h"

#include "cli/help.h"
#include "cli/options.h"
#include "cli/run_storage.h"
#include "cut/cut.h"
#include "list/list.h"
#include "put/put.h"
#include "text/messages.h"

RunStorage runStorage;

namespace {

int RunMode(const Options& options, const Workspace& workspace) {
    switch (options.mode) {
    case Mode::Help: PrintHelp(); return EXIT_OK;
    case Mode::Version: PrintVersion(); return EXIT_OK;
    case Mode::List: return ListImageFile(options, workspace);
    case Mode::Put: return PutImageFile(options, workspace);
    case Mode::Cut: break;
    }
    return CutImageFile(options, workspace);
}

}  // namespace

int RunD88Cut(int argc, const char* const* argv) {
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
                              PutStorage{putAreas, putStaging, s.putScratch, &s.putPlan}};
    return RunD88Cut(argc, argv, workspace);
}

int RunD88Cut(int argc, const char* const* argv, const Workspace& workspace) {
    ChooseTextForms(Encoding::Auto, Language::Auto);
    Options options;
    switch (ParseOptions(argc, argv, options)) {
    case ParseResult::UsageLine:
        ReportError(Line::Usage, ProgramName(argc, argv));
        ReportError(Line::TryHelp);
        return EXIT_FAILED;
    case ParseResult::Failed:
        return EXIT_FAILED;
    case ParseResult::Run:
        break;
    }
    if (options.encoding != Encoding::Auto || options.language != Language::Auto) {
        ChooseTextForms(options.encoding, options.language);
    }
    const int status = RunMode(options, workspace);
    // Lines lost on the way to the standard output are a failure too.
    return FinishStandardOutput() ? status : EXIT_FAILED;
}
