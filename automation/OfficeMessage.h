#pragma once
#include <QString>
#include <optional>

namespace automation {

// What the office reported for a failed call, as a plain sentence for the user: the known kinds of
// failure in words, file URLs as the real paths, never the office's source file and line.
QString plainOfficeReason(const QString& reported);

// What stood in the way of a file the office failed to store, as found on disk afterwards: the office's
// own report of a full disk or a refused folder names the wrong reason and a file of its own.
enum class StoreObstacle { None, DiskFull, ReadOnlyPlace, FolderRefused };
StoreObstacle storeObstacle(const QString& folder);

// The user's message for a failed store. `chosen` is the file the user knows (not a temporary file made
// for it); `oldKept` says whether the file that was there is as it was (nullopt: there was none).
QString storeFailure(const QString& chosen, StoreObstacle obstacle, std::optional<bool> oldKept,
                     const QString& reported);

}  // namespace automation
