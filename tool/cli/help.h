// The texts of --help and --version.
#ifndef D88CUT_TOOL_HELP_H
#define D88CUT_TOOL_HELP_H

// Both on the standard output.
void PrintHelp();
void PrintVersion();

#endif
