/*
 * Puts the text of --help together from fixed blocks and the command table's rows, and prints the
 * version line. PrintHelp sets the order of the parts, while two helpers go through the table in
 * row order, so that a new row shows up in the help without a change here. The fixed blocks and
 * the rows' option lines bring their own newlines; the usage forms have none and get theirs as
 * they are printed.
 */
#include "cli/help.h"

#include "text/messages.h"

namespace {

// The empty line at the end sets this block off from the options, as PrintHelp puts no spacing
// between its parts.
constexpr char ABOUT[] =
    "Recognise the disks of the title in a D88 image file and cut the files of\n"
    "its master disk: DRIVER, EFFECT, MA001 to MA030 and MB001 to MB030.\n"
    "\n";

// The folder and the image looked at, before each command's own options.
constexpr char WALK_OPTIONS[] =
    "  -d, --directory=DIR  write the files into DIR, made if missing, not into\n"
    "                       the current folder\n"
    "  -i, --image=N        look only at image N of the file (from 1)\n";

// The options of the lines' form, after every walk's.
constexpr char TEXT_OPTIONS[] =
    "      --encoding=FORM  the Japanese lines, the paths in the lines and the\n"
    "                       listing's disk names in FORM: auto (the default:\n"
    "                       UTF-8 on a terminal that shows UTF-8, Shift_JIS\n"
    "                       elsewhere, and the disk names in ASCII there),\n"
    "                       utf-8 (or utf8) or sjis (or shift_jis, shift-jis,\n"
    "                       cp932), in any case\n"
    "      --lang=LANG      the lines in LANG: auto (the default: on a terminal\n"
    "                       Japanese where the locale's language is, English\n"
    "                       elsewhere; to a file or pipe, whatever the locale,\n"
    "                       the recognition lines and the open failure in\n"
    "                       Japanese, the others in English), en or ja, in any\n"
    "                       case\n";

// Opens with an empty line because the option lines before it end in a single newline. The record
// formats, the KIND words and the exit statuses are written out by hand, so a change to what the
// commands print or return has to be made here too.
constexpr char CLOSING[] =
    "\n"
    "Options may come before or after IMAGE.d88; '--' ends them. IMAGE.d88 '-'\n"
    "is the standard input, refused on a terminal; a pipe or FIFO is copied to\n"
    "a temporary file (in TMPDIR when set) as far as its images go, and --put\n"
    "refuses both.\n"
    "Regular files of the same names are replaced as names, never written\n"
    "into (their other hard links keep their bytes), and so are symbolic\n"
    "links, never what they name; a FIFO, socket, device or folder there is\n"
    "refused, and so is the image itself.\n"
    "A link in a sticky folder anyone may write (as /tmp), on the way to any\n"
    "name, is followed only when it is the user's or the folder owner's.\n"
    "The image file is only read; --put writes a new one, private until whole,\n"
    "and refuses an item file that is not a regular file, another user's file\n"
    "at NEW.d88 in such a folder, what its rename would be refused (immutable,\n"
    "append-only; the dry run checks it too, but cannot know a full disk), and\n"
    "an image that changed while it was read. A regular file of DIR named near\n"
    "one of the names (MA007.bin, ma008, MA31, MA007 (1)) is named, not put.\n"
    "\n"
    "The list (-l) writes one record a line, its fields separated by a space:\n"
    "  images COUNT                             the images the file holds\n"
    "  problem file WHAT                        what lies past those images\n"
    "  image N MEDIA MEDIA-NAME SIZE KIND NAME  one image and what it is (KIND)\n"
    "  problem N WHAT DETAIL                    what looks wrong in image N\n"
    "  area AREA DELIVERED LENGTH               the bytes a master's area delivers\n"
    "  missing AREA C H R HELD NEEDED           a sector of it that comes up short\n"
    "  error AREA C H R COPY STATUS             one its dump recorded with an error\n"
    "  twice AREA C H R COPY                    one its track holds more than once\n"
    "  cut NAME SIZE STATE [MISSING]            a cut's file: ok, or what is wrong\n"
    "  dumps COUNT                              the dumps a salvage reads together\n"
    "  from AREA C H R DUMP                     a sector a later dump gave\n"
    "KIND is master, data, user, no-label-sector, other-label or unreadable;\n"
    "MISSING, with --salvage, the bytes cut as zeros.\n"
    "\n"
    "Exit status: 0 when every image was handled and every file written (with\n"
    "--put: when NEW.d88 was written, with a change where a file was named and\n"
    "not put); 1 for a wrong command line, an image file that cannot be opened\n"
    "(or '-' on a terminal) or holds no image at all, an image reaching past\n"
    "2 GiB that cannot be told, an MA or MB area that delivers nothing (with\n"
    "--salvage: a file cut with holes, with bytes read with errors, past its\n"
    "area or cut to fit, or not cut), a folder that cannot be used, a put or\n"
    "merge refused, dumps that are not of one disk, or a file or the standard\n"
    "output that cannot be written.\n"
    "\n"
    "See 'man d88cut' for the whole manual (on Windows, README.md).\n";

// "Usage: d88cut FORM", then each other form under it.
void SayUsageLines(const CommandTable& commands) {
    // Cleared by the first form printed, not by the first row: in the tool's own table the list
    // row comes first and has no form, so "Usage:" goes to the first form of the cut row. The
    // cut's second form and the merge's one form follow under it.
    bool first = true;
    for (int k = 0; k < commands.count; ++k) {
        for (const char* form : commands.rows[k].usage) {
            // Each slot is tested by itself, so a null one is passed over without ending the row.
            if (form != nullptr) {
                // Both prefixes are 14 characters long, which keeps the forms in one column.
                SayText(first ? "Usage: d88cut " : "       d88cut ");
                SayText(form);
                SayText("\n");
                first = false;
            }
        }
    }
}

// The option lines of each command that walks an image file, or of each
// that reads none.
void SayOptionLines(const CommandTable& commands, bool walks) {
    for (int k = 0; k < commands.count; ++k) {
        const CommandRow& row = commands.rows[k];
        // The two flags are opposites, so a row is printed when they differ. The list row has no
        // say function: ReadsNoImage gives false, and it is printed when walks is true. The help
        // row gives true and waits for the call with false. Each row thus belongs to exactly one
        // of the two calls, and one without option lines prints nothing.
        if (row.ReadsNoImage() != walks && row.optionLines != nullptr) {
            SayText(row.optionLines);
        }
    }
}

}  // namespace

void PrintHelp(const CommandTable& commands) {
    SayUsageLines(commands);
    SayText(ABOUT);
    SayText(WALK_OPTIONS);
    SayOptionLines(commands, true);
    SayText(TEXT_OPTIONS);
    // A second pass over the same table, so that the options that read no image close the option
    // list, after the text options, wherever their rows stand.
    SayOptionLines(commands, false);
    SayText(CLOSING);
}

// The parameter is unused but gives the function the type that CommandRow::say takes.
// D88CUT_VERSION must expand to a string literal, since it is joined to its neighbours at compile
// time.
void PrintVersion(const CommandTable& /*commands*/) { SayText("d88cut " D88CUT_VERSION "\n"); }
