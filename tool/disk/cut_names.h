// The names a cut gives its files, and the names that look like one of
// them but are not: a file the put would pass over without a word though
// it was surely meant as one of the master disk's files.
#ifndef D88CUT_TOOL_CUT_NAMES_H
#define D88CUT_TOOL_CUT_NAMES_H

#include "disk/item_table.h"
#include "disk/master_layout.h"

enum class NameKind {
    CutName,   // one of the layout's names, exactly
    CaseOnly,  // one of them but for case ("ma008", "driver")
    NearMiss,  // one of them but for an extension or copy suffix, or a
               // series' prefix with a number written another way
    Other,     // anything else
};

// What `name` is against the names of `layout`: DRIVER, EFFECT, MA001 to
// MA030, MB001 to MB030 for the title. Compared without case (ASCII
// letters only), a near miss is, after the name is cut at its first '.'
// (an extension: "MA007.bin", "EFFECT.txt", "MB002.bin.bak") and a copy
// suffix is taken off its end (" (N)", then " - copy" or " copy": "MA007
// (1)", "DRIVER - Copy (2)", "MB003 copy"), a whole-file area's name, or a
// series' prefix followed by one to nine digits of any value ("MA31",
// "MA7", "MB0007", "MA000"). For a CaseOnly name, `cutName` gets the name
// it stands for.
NameKind KindOfName(const char* name, const MasterLayout& layout, ItemName& cutName);

#endif
