#pragma once
// Removing what this program left behind, also in folders others may write to (the temporary folder):
// only the user's own entries go, a link is removed itself and never followed, and a folder is emptied
// through descriptors opened without following links, so no part of a path can be swapped for a link
// while it is being removed.
#include <QString>

#include <functional>
#include <sys/stat.h>

namespace saferemove {

// Removes the entry `name` of the folder open as dirFd: a link or file is unlinked, a folder emptied
// and removed. Entries of other users are left, and so is every folder above one. Returns whether the
// entry is gone. Makes only plain system calls (no allocation), so a forked child may call it.
bool removeAt(int dirFd, const char* name);
// Removes `inside` ("name" or "folder/name") of `folder`: each part of `inside` is opened without
// following a link and must be the user's own.
bool remove(const QString& folder, const QString& inside);
// Removes the user's own entries directly in `folder` that `take` accepts, given each name and what
// lstat says of it.
void removeEntries(const QString& folder, const std::function<bool(const QString& name, const struct stat&)>& take);
// Whether the process `pid` has ended (one of another user still runs).
bool processGone(qint64 pid);
// Removes the user's own entries "<prefix><pid>-<letters>" directly in `folder` left by runs of the
// program that have ended (killed ones: a run removes its own); those of this run and of running ones stay.
void removeOfEndedRuns(const QString& folder, const QString& prefix);

}  // namespace saferemove
