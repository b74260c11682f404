#ifndef D88CUT_TOOL_CONSOLE_H
#define D88CUT_TOOL_CONSOLE_H

// Makes the standard output and error streams write their bytes unchanged.
// The messages are exact bytes (Shift_JIS and "\n"), which Windows would
// otherwise rewrite, turning each "\n" into "\r\n".
void UseBinaryStandardStreams();

#endif
