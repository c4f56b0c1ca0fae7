#pragma once
// Folders of the program's own in the user's cache folder (~/.cache/tolvernaxis/<name>): the user's alone
// (mode 700, never a link), so no other user can put a file there or swap one for a link.
#include <QByteArray>

namespace cachefolder {

// The folder `name` of the program's own, made with the folders above it when create is set: an open
// descriptor for the caller to close, and its path in path. -1 when it is missing, a link or another
// user's, or cannot be closed to others again.
int open(const char* name, bool create, QByteArray& path);

}  // namespace cachefolder
