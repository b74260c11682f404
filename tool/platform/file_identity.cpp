#include "platform/file_identity.h"

// The permission bits are no part of it: a file whose bytes are the same
// may have had them changed.
bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.file == b.file && a.size == b.size && a.modified == b.modified &&
           a.changed == b.changed;
}
