// The tool's commands as one table: for each, the option that asks for it,
// its lines in --help and what it runs. The command line's parser, the
// help and the run all read it, so that a command is its folder and its
// row.
#ifndef D88CUT_TOOL_COMMANDS_H
#define D88CUT_TOOL_COMMANDS_H

#include "walk/request.h"
#include "walk/workspace.h"

// What a command runs over the image file of `request`: the cut, the list,
// the put, or any other walk (walk/image_walk.h). Returns the exit status.
using Command = int (*)(const Request& request, const Workspace& workspace);

// The commands that the command line's rules of which options go together
// name (cli/options.cpp); Other for one that they name nowhere.
enum class Mode { Cut,
                  List,
                  Put,
                  Merge,
                  Other };

struct CommandTable;

struct CommandRow {
    Mode mode;
    // The option that asks for it: its short letter ('\0' for none), its
    // long name and, for an option with a value, the member of the request
    // that takes it. A row without a name is the command of a command line
    // that names none: the table's first such.
    char letter;
    const char* name;
    const char* Request::*value;
    // Its lines in --help: its forms of the usage line (after "d88cut "),
    // and the lines of the options it brings, each ending in a newline.
    const char* usage[2];
    const char* optionLines;
    // What it does: a walk over the image file; or, for one that reads no
    // image (the help, the version), a text on the standard output, and the
    // first such option on the command line wins over all the others.
    Command run;
    void (*say)(const CommandTable& commands);

    bool ReadsNoImage() const { return say != nullptr; }
};

struct CommandTable {
    const CommandRow* rows;
    int count;

    // The command of a command line that names none.
    const CommandRow* Default() const;
    // The row of `mode`; null where the table has none.
    const CommandRow* Of(Mode mode) const;
};

// The tool's own commands, in the order of --help.
const CommandTable& ToolCommands();

#endif
