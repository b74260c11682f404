// POSIX only: the rules by which the tool follows a symbolic link that it
// comes upon by itself, and replaces a file that stands where it writes,
// the ones that Linux applies with fs.protected_symlinks and
// fs.protected_regular, kept whatever those settings say.
#ifndef D88CUT_TOOL_LINK_RULE_H
#define D88CUT_TOOL_LINK_RULE_H

#include <sys/stat.h>

// Whether a folder is shared as /tmp is: sticky, and anyone may write it.
bool IsSharedFolder(const struct stat& folder);

// Whether `link`, a link in the folder `folder`, belongs to another user in
// a way that makes following it unsafe: it stands in a shared folder and
// belongs neither to the user running the tool nor to the folder's owner.
// Such a link may have been planted by anyone, and is not followed.
bool LinkIsForeign(const struct stat& link, const struct stat& folder);

// Whether the regular file `file` in `folder` was planted the same way:
// the same rule, for a file that the tool would replace.
bool FileIsForeign(const struct stat& file, const struct stat& folder);

#endif
