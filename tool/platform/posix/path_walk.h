// POSIX only: how the tool reaches a name that it follows on its own (the
// image, the folder of -d and its files, NEW.d88 and its folder). Each name
// on the way is opened relative to the folder above it and judged by what
// its descriptor says, so that nothing can be put in its place between a
// look and the use; a link is followed only where LinkIsForeign allows,
// at every link on the way, and the text it holds is walked the same way.
#ifndef D88CUT_TOOL_PATH_WALK_H
#define D88CUT_TOOL_PATH_WALK_H

#include <climits>

// The folder that holds a name, and the name: `folder` a descriptor (or
// AT_FDCWD) that the caller closes with CloseWalked.
struct Place {
    int folder;
    char name[NAME_MAX + 1];
    // The name is a link that the system itself made (in /proc, as
    // /dev/stdin leads to), whose text is no path: it is opened by the
    // system, following it.
    bool systemLink;
};

// The folder at `path` itself, each name on the way made first where
// `make` says so: 0 with its descriptor in `folder`, or the errno value
// (FOREIGN_LINK for a link that the rule refuses).
int ReachFolder(const char* path, bool make, int& folder);

// The folder that holds the last name of `path`, and that name, which is
// not looked at: 0, or the errno value. A path that ends in a folder
// ("/", "dir/") gives that folder and ".".
int ReachPlace(const char* path, Place& place);

// Where an open of `place` without following found a link (ELOOP): the
// place it leads to, by the rule, in `place`. 0, or the errno value; ENOENT
// where the name is no longer a link (it was changed meanwhile), so that
// the caller opens it again.
int FollowLink(Place& place);

// Opens `path` by `flags` (O_NOFOLLOW is added), through FollowLink where a
// link stands on the way: the descriptor, or -1 with errno.
int OpenWalked(const char* path, int flags, unsigned mode = 0);
// The same for `name` in the folder `folder`.
int OpenWalkedAt(int folder, const char* name, int flags, unsigned mode = 0);

// Closes a folder descriptor of the walk (AT_FDCWD stays).
void CloseWalked(int folder);

#endif
