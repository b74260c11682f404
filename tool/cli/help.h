// The texts of --help and --version.
#ifndef D88CUT_TOOL_HELP_H
#define D88CUT_TOOL_HELP_H

#include "cli/commands.h"

// Both on the standard output. The help gives each command's usage lines
// and options from `commands`, in its order.
void PrintHelp(const CommandTable& commands);
void PrintVersion(const CommandTable& commands);

#endif
