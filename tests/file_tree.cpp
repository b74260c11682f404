/*
 * Records a folder tree as a map from relative path to lstat data, and compares two such maps. A
 * test takes one Snapshot before a step and one after it, and SameTree lists every difference at
 * once. A regular file's contents count through size and hash only.
 */
#include "file_tree.h"

#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;
using testimage::Bytes;

namespace testsupport {

std::ostream& operator<<(std::ostream& os, const Entry& entry) {
    // The octal setting stays on the stream, so std::dec must come before the owner and size.
    return os << "{type " << std::oct << entry.type << ", mode " << entry.permissions << std::dec << ", owner "
              << entry.owner << ":" << entry.group << ", link '" << entry.link << "', " << entry.size
              << " bytes, hash " << entry.hash << "}";
}

std::size_t HashOf(const Bytes& bytes) {
    // std::hash promises equal results only within one run of a program, so these values must not
    // be stored.
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// Every entry under `folder`, by its path from `root`; a link is never
// followed.
void AddEntries(const fs::path& root, const fs::path& folder, Tree& tree) {
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
        // Zeroed, so that after a failed lstat the type matches none of the branches below.
        struct stat status {};
        EXPECT_EQ(::lstat(item.path().c_str(), &status), 0) << item.path();
        Entry entry;
        entry.type = status.st_mode & S_IFMT;
        entry.permissions = status.st_mode & 07777;
        entry.owner = status.st_uid;
        entry.group = status.st_gid;
        if (S_ISLNK(status.st_mode)) {
            entry.link = fs::read_symlink(item.path()).string();
        } else if (S_ISREG(status.st_mode)) {
            // Only regular files are opened; opening a FIFO to read could block for want of a
            // writer.
            const Bytes bytes = testimage::ReadFile(item.path().string());
            entry.size = bytes.size();
            entry.hash = HashOf(bytes);
        } else if (S_ISDIR(status.st_mode)) {
            AddEntries(root, item.path(), tree);
        }
        // Folders get an entry too, so an empty one left behind shows up; the root itself has
        // none.
        tree[item.path().lexically_relative(root).generic_string()] = entry;
    }
}

}  // namespace

Tree Snapshot(const fs::path& root) {
    Tree tree;
    AddEntries(root, root, tree);
    return tree;
}

::testing::AssertionResult SameTree(const Tree& expected, const Tree& actual) {
    std::ostringstream differences;
    for (const auto& [name, entry] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            differences << name << ": missing, was to be " << entry << '\n';
        } else if (!(found->second == entry)) {
            differences << name << ": " << found->second << ", was to be " << entry << '\n';
        }
    }
    for (const auto& [name, entry] : actual) {
        if (expected.count(name) == 0) {
            differences << name << ": " << entry << ", not to be there\n";
        }
    }
    if (differences.str().empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differences.str();
}

}  // namespace testsupport
