// POSIX only: the rule by which the tool follows a symbolic link that it
// comes upon by itself, the one that Linux applies with
// fs.protected_symlinks, kept whatever that setting says.
#ifndef D88CUT_TOOL_LINK_RULE_H
#define D88CUT_TOOL_LINK_RULE_H

#include <sys/stat.h>

// Whether the link at `path`, which lstat gave as `link`, belongs to
// another user in a way that makes following it unsafe: it stands in a
// sticky folder that anyone may write (as /tmp), and belongs neither to
// the user running the tool nor to the folder's owner. Such a link may
// have been planted by anyone, and is not followed.
bool LinkIsForeign(const char* path, const struct stat& link);

#endif
