#include "cli/help.h"

#include "text/messages.h"

namespace {

constexpr char HELP[] =
    "Usage: d88cut [OPTION]... IMAGE.d88 [OPTION]...\n"
    "Recognise the disks of the title in a D88 image file and cut the files of\n"
    "its master disk: DRIVER, EFFECT, MA001 to MA030 and MB001 to MB030.\n"
    "\n"
    "  -d, --directory=DIR  write the files into DIR, made if missing, not into\n"
    "                       the current folder\n"
    "  -i, --image=N        look only at image N of the file (from 1)\n"
    "  -l, --list           list the images, what a cut would give and the\n"
    "                       sectors it lacks; write no file\n"
    "      --json           with --list: the list as one JSON document\n"
    "  -s, --salvage        read every sector that is there: a missing one is a\n"
    "                       hole of zeros in the files whose bytes it holds, and\n"
    "                       no area stops the cut; with --list, list that cut\n"
    "  -p, --put=NEW.d88    put the files of DIR (or of the current folder) back\n"
    "                       into a copy of IMAGE.d88 written as NEW.d88\n"
    "  -n, --dry-run        with --put: every check and line, nothing written\n"
    "      --encoding=FORM  the Japanese lines and the listing's disk names in\n"
    "                       FORM: auto (the default: UTF-8 on a terminal that\n"
    "                       shows UTF-8, Shift_JIS elsewhere), utf-8 (or utf8)\n"
    "                       or sjis (or shift_jis, shift-jis, cp932), in any case\n"
    "      --lang=LANG      the lines in LANG: auto (the default: on a terminal\n"
    "                       Japanese where the locale's language is, English\n"
    "                       elsewhere; to a file or pipe as they have always\n"
    "                       been), en or ja, in any case\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit (the first of the two wins)\n"
    "\n"
    "Options may come before or after IMAGE.d88; '--' ends them. IMAGE.d88 '-'\n"
    "is the standard input; a pipe or FIFO is copied to a temporary file (in\n"
    "TMPDIR when set) as far as its images go, and --put refuses both.\n"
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
    "Exit status: 0 when every image was handled and every file written (with\n"
    "--put: when NEW.d88 was written, with a change where a file was named and\n"
    "not put); 1 for a wrong command line, an image file that cannot be opened\n"
    "or holds no image at all, an image reaching past 2 GiB that cannot be\n"
    "told, an MA or MB area that delivers nothing (with --salvage: a file cut\n"
    "with holes, or not cut), a folder that cannot be used, a put refused, or a\n"
    "file or the standard output that cannot be written.\n";

}  // namespace

void PrintHelp() { SayText(HELP); }

void PrintVersion() { SayText("d88cut " D88CUT_VERSION "\n"); }
