// A folder as lstat sees it, for tests that must show that a link, a FIFO
// or a permission is left as it was, or that nothing was left behind.
#ifndef D88CUT_TESTS_FILE_TREE_H
#define D88CUT_TESTS_FILE_TREE_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "d88builder.h"

namespace testsupport {

// One entry of a folder as lstat sees it; a regular file's bytes by their
// size and hash.
struct Entry {
    mode_t type = 0;
    mode_t permissions = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::string link;
    std::size_t size = 0;
    std::size_t hash = 0;
    bool operator==(const Entry& other) const {
        return type == other.type && permissions == other.permissions && owner == other.owner &&
               group == other.group && link == other.link && size == other.size && hash == other.hash;
    }
};
std::ostream& operator<<(std::ostream& os, const Entry& entry);

std::size_t HashOf(const testimage::Bytes& bytes);

// Every entry under a folder, by its path from it; a link is never
// followed.
using Tree = std::map<std::string, Entry>;
Tree Snapshot(const std::filesystem::path& root);

// The entries that differ, each with what it was to be and what it is.
::testing::AssertionResult SameTree(const Tree& expected, const Tree& actual);

}  // namespace testsupport

#endif
