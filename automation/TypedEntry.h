#pragma once
// How the office reads a text typed into a cell (its English locale, as the program starts it): the
// value the fake stores for Range::setValue, so that tests see what LibreOffice would show.
#include <QDate>
#include <QString>

namespace automation {

// The stored value as text: numbers (dates and times as their serial numbers, "TRUE"/"FALSE" as 1 and 0)
// in the general number format, anything the office keeps as a text as given. `today` gives the year of
// a date typed without one. Throws Error for a form the office reads in a way not modelled here.
QString typedEntryValue(const QString& text, const QDate& today = QDate::currentDate());

}  // namespace automation
