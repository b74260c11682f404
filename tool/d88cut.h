// The tool's entry logic, apart from main so that it can be tested and
// driven without a process of its own.
#ifndef D88CUT_TOOL_D88CUT_H
#define D88CUT_TOOL_D88CUT_H

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

// Checks the command line, then recognises every image of the file that it
// names and cuts the files of each master disk, then checks that nothing
// written to the standard output was lost. Returns the exit status.
int RunD88Cut(int argc, const char* const* argv);

#endif
