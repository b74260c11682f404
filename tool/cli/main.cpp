#include "platform.h"
#include "run.h"

int main(int argc, char** argv) {
    PrepareStandardStreams();
    const Arguments arguments = Utf8Arguments(argc, argv);
    return RunD88Cut(arguments.count, arguments.values);
}
