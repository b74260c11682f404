// The exit statuses of a run.
#ifndef D88CUT_TOOL_WALK_EXIT_STATUS_H
#define D88CUT_TOOL_WALK_EXIT_STATUS_H

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

#endif
