// POSIX only: the signals that RemoveOnSignal answers, held back while a
// file's name is made and handed to it.
#ifndef D88CUT_TOOL_SIGNALS_HELD_H
#define D88CUT_TOOL_SIGNALS_HELD_H

#include <csignal>

// While one lives, each of those signals waits, and arrives when it ends:
// so that none comes between a name's making and RemoveOnSignal, where it
// would end the process and leave the name behind.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

#endif
