#include "cli/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    PrepareStandardStreams();
    const Arguments arguments = Utf8Arguments(argc, argv);
    return RunD88Cut(arguments.count, arguments.values);
}
