#pragma once
#include <QString>

namespace automation {

// What the office reported for a failed call, as a plain sentence for the user: the known kinds of
// failure in words, file URLs as the real paths, never the office's source file and line.
QString plainOfficeReason(const QString& reported);

}  // namespace automation
