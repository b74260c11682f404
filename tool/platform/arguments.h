// The process arguments, as the tool reads them on every system.
#ifndef D88CUT_TOOL_ARGUMENTS_H
#define D88CUT_TOOL_ARGUMENTS_H

// The process arguments in UTF-8, which on Windows are taken from the
// UTF-16 command line so that names in any script arrive whole, into
// `room`, which they then point into. Elsewhere they are `argv` as it is.
struct Arguments {
    int count;
    const char* const* values;
};
// A command line holds at most 32,767 UTF-16 units, each at most 3 bytes of
// UTF-8, and at most one argument for every two units.
constexpr int MAX_COMMAND_LINE = 32768;
struct ArgumentRoom {
    char utf8[3 * MAX_COMMAND_LINE + MAX_COMMAND_LINE];
    const char* values[MAX_COMMAND_LINE / 2 + 1];
};
Arguments Utf8Arguments(int argc, char** argv, ArgumentRoom& room);

#endif
