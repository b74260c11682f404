/*
 * Builds each reader in its static room on first use; Reset destroys it and nulls its pointer, so
 * At can build it anew.
 */
#include "disk/dump_set.h"

#include <new>

D88Reader& DumpReaders::At(int k) {
    if (made_[k] == nullptr) {
        made_[k] = new (room_[k]) D88Reader();
    }
    return *made_[k];
}

void DumpReaders::Reset() {
    for (D88Reader*& reader : made_) {
        if (reader != nullptr) {
            reader->~D88Reader();
            reader = nullptr;
        }
    }
}
