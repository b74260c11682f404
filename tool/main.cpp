/*
 * Sets up the standard streams, then exits with RunD88Cut's result.
 */
#include "console.h"
#include "d88cut.h"

int main(int argc, char** argv) {
    UseBinaryStandardStreams();
    return RunD88Cut(argc, argv);
}
