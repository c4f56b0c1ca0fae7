/*
 * Turns a text typed into a cell into what the office's English locale would store. The result is
 * either a number in general number format, given as text, or the text unchanged. typedEntryValue
 * tries the forms in a fixed order: formula or blank, then numbers through number(), then
 * booleans, percentages, times, dates and whole-plus-fraction. The first form that matches decides
 * the result, and a form that has no settled reading throws Error.
 */
#include "automation/TypedEntry.h"

#include "automation/Convert.h"

#include <QRegularExpression>

namespace automation {

namespace {

// Unsigned digits with an optional point, or a point followed by digits: "12", "12.", "12.5" and
// ".5" all match.
const QString kNumber = QStringLiteral("([0-9]+\\.?[0-9]*|\\.[0-9]+)");

// Anchors the pattern to the whole text and ignores case, so "pm" and "True" are accepted. The
// expression is compiled anew on each call.
bool matches(const QString& pattern, const QString& text, QRegularExpressionMatch& m) {
  const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'), QRegularExpression::CaseInsensitiveOption);
  m = re.match(text);
  return m.hasMatch();
}

// Serial number of a day: days since 30 December 1899.
double serial(const QDate& day) { return double(QDate(1899, 12, 30).daysTo(day)); }

// A two-digit year lies in 1930..2029.
int fullYear(int year) { return year >= 100 ? year : year < 30 ? 2000 + year : 1900 + year; }

// parsePlainNumber is tried first; the forms below cover what it leaves out.
bool number(const QString& text, double& value) {
  QRegularExpressionMatch m;
  if (parsePlainNumber(text, value)) return true;
  // Thousands separators in groups of three ("1,000", "-12,345.5"); "1,00" stays a text.
  if (matches(QStringLiteral("([+-]?)([0-9]{1,3}(,[0-9]{3})+)(\\.[0-9]*)?"), text, m)) {
    // For "-12,345.5" this joins "-", "12345" and ".5" into -12345.5.
    value = (m.captured(1) + m.captured(2).remove(QLatin1Char(',')) + m.captured(4)).toDouble();
    return true;
  }
  // "0012-" gives -12.
  if (matches(kNumber + QStringLiteral("-"), text, m)) {  // "0012-": a minus sign after the digits
    value = -m.captured(1).toDouble();
    return true;
  }
  if (matches(QStringLiteral("\\(") + kNumber + QStringLiteral("\\)"), text, m)) {  // "(1)": negative
    value = -m.captured(1).toDouble();
    return true;
  }
  if (matches(QStringLiteral("\\$") + kNumber, text, m)) {  // the locale's currency
    value = m.captured(1).toDouble();
    return true;
  }
  return false;
}

}  // namespace

QString typedEntryValue(const QString& text, const QDate& today) {
  const QString t = text.trimmed();
  // The formula test uses the untrimmed text, so " =1" is not taken as a formula. Blank or formula
  // input comes back exactly as given.
  if (text.startsWith(QLatin1Char('=')) || t.isEmpty()) return text;
  double value = 0;
  QRegularExpressionMatch m;
  if (number(t, value)) return generalNumberText(value);
  if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return QStringLiteral("1");
  if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return QStringLiteral("0");
  // The lazy match allows spaces before the sign: "50 %" gives 0.5 and "1,000%" gives 10.
  if (matches(QStringLiteral("([^%]+?) *%"), t, m) && number(m.captured(1), value))
    return generalNumberText(value / 100);
  // Times: hours of any size, minutes and seconds below 60, an optional AM or PM.
  if (matches(QStringLiteral("([0-9]+):([0-9]{1,2})(:([0-9]{1,2}))?( *(AM|PM))?"), t, m)) {
    int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt(), seconds = m.captured(4).toInt();
    if (minutes >= 60 || seconds >= 60) return text;
    if (!m.captured(6).isEmpty()) {
      if (hours < 1 || hours > 12) throw Error(QStringLiteral("時刻として読み方が定まりません: %1").arg(text));
      // With AM or PM, 12 becomes 0 or 12 and 1 PM becomes 13. Without them, hours are unbounded.
      hours = hours % 12 + (m.captured(6).toUpper() == QLatin1String("PM") ? 12 : 0);
    }
    // A day is 86400 seconds: "1:30" gives 5400 / 86400 = 0.0625, and "25:00" gives about 1.0417.
    return generalNumberText((hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0);
  }
  // Dates: month/day of this year, month/day/year, year-month-day.
  if (matches(QStringLiteral("([0-9]{1,2})/([0-9]{1,2})(/([0-9]{1,4}))?"), t, m)) {
    // A three-digit year has no settled reading, so it throws rather than guessing.
    if (m.captured(4).size() == 3) throw Error(QStringLiteral("日付として読み方が定まりません: %1").arg(text));
    // Month comes first: "3/4" is 4 March of today's year, and "1/2/24" is 2 January 2024, which
    // is serial 45293.
    const int year = m.captured(4).isEmpty() ? today.year() : fullYear(m.captured(4).toInt());
    const QDate day(year, m.captured(1).toInt(), m.captured(2).toInt());
    // An impossible date such as "2/30" stays a text.
    return day.isValid() ? generalNumberText(serial(day)) : text;
  }
  if (matches(QStringLiteral("([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"), t, m)) {
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return day.isValid() ? generalNumberText(serial(day)) : text;
  }
  // A whole number and a fraction: "1 1/2".
  if (matches(QStringLiteral("([0-9]+) +([0-9]+)/([0-9]+)"), t, m)) {
    // A zero denominator keeps the text; "1 1/2" gives 1.5.
    if (m.captured(3).toInt() == 0) return text;
    return generalNumberText(m.captured(1).toDouble() + m.captured(2).toDouble() / m.captured(3).toDouble());
  }
  return text;
}

}  // namespace automation
