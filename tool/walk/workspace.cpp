/*
 * Destroys and rebuilds the reader at its own address, so references to it stay valid.
 */
#include "walk/workspace.h"

#include <new>

void RemakeReader(D88Reader& reader) {
    reader.~D88Reader();
    new (&reader) D88Reader();
}

void CloseImageFiles(const Workspace& workspace) {
    RemakeReader(workspace.reader);
    if (workspace.otherDumps != nullptr) {
        workspace.otherDumps->Reset();
    }
}
