// The temporary file of a put, removed when a signal ends the process.
#ifndef D88CUT_TOOL_INTERRUPT_H
#define D88CUT_TOOL_INTERRUPT_H

// From now on a signal that would end the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1 and the rest, but not one that the process was
// started ignoring, nor one of its own faults such as SIGSEGV; on Windows
// a console's Ctrl+C or close) removes the file `name` in `folder` (kept as
// they are, not copied; on Windows `name` is the whole path) before it ends
// the process as it would have; until KeepOnSignal.
void RemoveOnSignal(int folder, const char* name);
void KeepOnSignal();

#endif
