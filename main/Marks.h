#pragma once
#include <QString>

// Marks the tables and the masters hold, compared with the whole cell text.
inline const QString kCircle = QStringLiteral("\u25CB");       // ○: yes-mark of the masters and the design tables
inline const QString kLargeCircle = QStringLiteral("\u25EF");  // ◯: the fan type master's own yes-mark
inline const QString kSpacedDash = QStringLiteral(" - ");      // a vent without hood; a hood without colour
