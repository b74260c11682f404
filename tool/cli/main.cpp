/*
 * Prepares the standard streams before anything is printed, then hands the UTF-8 arguments to the
 * run, returning its status.
 */
#include "cli/run.h"
#include "platform/arguments.h"
#include "platform/streams.h"
#include "text/messages.h"

int main(int argc, char** argv) {
    PrepareStandardStreams();
    if (OwnOutputBufferSavesCalls()) {
        BufferStandardOutput();
    }
    ArgumentRoom room;
    const Arguments arguments = Utf8Arguments(argc, argv, room);
    return RunD88Cut(arguments.count, arguments.values);
}
