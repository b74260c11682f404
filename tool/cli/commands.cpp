/*
 * Holds the table of the tool's commands and two searches over it. The option parser makes an
 * option of each named row and keeps a pointer to the chosen one. Default gives the row that
 * stands until an option replaces it, and Of finds the rows that --merge and --put switch to. Both
 * searches stop at the first match, so the order of the rows counts.
 */
#include "cli/commands.h"

#include <iterator>

#include "cli/help.h"
#include "cut/cut.h"
#include "list/list.h"
#include "merge/merge.h"
#include "put/put.h"

namespace {

// A row without a letter gets its option code from its index: merge, at index 2, comes back from
// the parser as 0x200 + 2 = 0x202. A row with a value member is not chosen by its option, which
// just fills the request; CheckCombination switches to the row afterwards.
constexpr CommandRow TOOL_ROWS[] = {
    {Mode::List, 'l', "list", nullptr, {nullptr, nullptr},
     "  -l, --list           list the images, what a cut would give and the\n"
     "                       sectors it lacks; write no file\n"
     "      --json           with --list or --put: the list, or what the put\n"
     "                       changed, refused and wrote, as one JSON document\n",
     ListImageFile,
     nullptr},
    {Mode::Cut, '\0', nullptr, nullptr, {"[OPTION]... IMAGE.d88 [OPTION]...", "--salvage [OPTION]... DUMP.d88 DUMP2.d88..."},
     "  -s, --salvage        read every sector that is there: a missing one is a\n"
     "                       hole of zeros in the files whose bytes it holds, and\n"
     "                       no area stops the cut; a sector's first whole copy\n"
     "                       is taken, one its dump recorded with a CRC error\n"
     "                       is cut as it is and named, one with no mark counts\n"
     "                       as missing; the holes are recorded in .d88cut-salvage\n"
     "                       for a put from the folder to fill from the image it\n"
     "                       puts into; with --list, list that cut; of several\n"
     "                       dumps of one disk (at most 8), each sector from the\n"
     "                       first that holds it whole\n",
     CutImageFile,
     nullptr},
    {Mode::Merge, '\0', "merge", &Request::mergeTarget, {"--merge=NEW.d88 [-i N] [-n] DUMP.d88 DUMP2.d88...", nullptr},
     "      --merge=NEW.d88  write one image of the master disk of several dumps\n"
     "                       as NEW.d88, each sector its first whole copy\n",
     MergeDumps,
     nullptr},
    {Mode::Put, 'p', "put", &Request::putTarget, {nullptr, nullptr},
     "  -p, --put=NEW.d88    put the files of DIR (or of the current folder) back\n"
     "                       into a copy of IMAGE.d88 written as NEW.d88\n"
     "  -n, --dry-run        with --put or --merge: every check and line, nothing\n"
     "                       written\n",
     PutImageFile,
     nullptr},
    {Mode::Other, 'h', "help", nullptr, {nullptr, nullptr}, "  -h, --help           show this help and exit\n", nullptr, PrintHelp},
    {Mode::Other, 'V', "version", nullptr, {nullptr, nullptr}, "  -V, --version        show the version and exit (the first of the two wins)\n", nullptr, PrintVersion},
};

// The count follows the array, but MakeOptionSet aborts the process above 16 rows.
constexpr CommandTable TOOL_COMMANDS{TOOL_ROWS, static_cast<int>(std::size(TOOL_ROWS))};

}  // namespace

const CommandRow* CommandTable::Default() const {
    for (int k = 0; k < count; ++k) {
        if (rows[k].name == nullptr) {
            return &rows[k];
        }
    }
    // MakeOptionSet aborts on this null, so parsing goes on only with a default command.
    return nullptr;
}

// Help and version share Mode::Other, so asking for that mode gives just the help row.
const CommandRow* CommandTable::Of(Mode mode) const {
    for (int k = 0; k < count; ++k) {
        if (rows[k].mode == mode) {
            return &rows[k];
        }
    }
    return nullptr;
}

const CommandTable& ToolCommands() { return TOOL_COMMANDS; }
