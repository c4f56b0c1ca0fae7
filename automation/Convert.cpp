#include "automation/Convert.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace automation {

namespace {

bool parseCell(const QString& text, int& col, int& row) {
  static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([1-9][0-9]{0,6})$"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return false;
  col = -1;
  for (QChar c : m.captured(1).toUpper()) col = (col + 1) * 26 + (c.unicode() - 'A');
  row = m.captured(2).toInt() - 1;
  return true;
}

CellRect normalised(int c0, int r0, int c1, int r1) {
  return {std::min(c0, c1), std::min(r0, r1), std::max(c0, c1), std::max(r0, r1)};
}

}  // namespace

CellRect parseAddress(const QString& address) {
  const QStringList parts = address.split(QLatin1Char(':'));
  int c0, r0, c1, r1;
  if (parts.size() > 2 || !parseCell(parts.first(), c0, r0) || !parseCell(parts.last(), c1, r1))
    throw Error(QStringLiteral("セル番地が正しくありません: \"%1\"").arg(address));
  return normalised(c0, r0, c1, r1);
}

CellRect spanOf(const QString& corner1, const QString& corner2) {
  const CellRect a = parseAddress(corner1), b = parseAddress(corner2);
  return normalised(std::min(a.col0, b.col0), std::min(a.row0, b.row0), std::max(a.col1, b.col1),
                    std::max(a.row1, b.row1));
}

CellRect cellAt(int row, int column) {
  if (row < 1 || column < 1) throw Error(QStringLiteral("セル位置が正しくありません: (%1, %2)").arg(row).arg(column));
  return {column - 1, row - 1, column - 1, row - 1};
}

QString columnName(int col) {
  QString name;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar('A' + (c - 1) % 26));
  return name;
}

QString cellName(int col, int row) { return columnName(col) + QString::number(row + 1); }

QString rectName(const CellRect& rect) {
  const QString first = cellName(rect.col0, rect.row0);
  return rect.single() ? first : first + QLatin1Char(':') + cellName(rect.col1, rect.row1);
}

int rgbFromWindows(int windowsColor) {
  const int red = windowsColor & 0xFF, green = (windowsColor >> 8) & 0xFF, blue = (windowsColor >> 16) & 0xFF;
  return (red << 16) | (green << 8) | blue;
}

QString generalNumberText(double value) {
  if (value == 0) return QStringLiteral("0");
  if (!std::isfinite(value)) return QString::number(value);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde±XX: 15 digits
  QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 14);
  const int exponent = std::atoi(buf + 17);
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
  QString text;
  if (exponent < -5 || exponent >= 15) {
    text = digits.left(1);
    if (digits.size() > 1) text += QLatin1Char('.') + digits.mid(1);
    text += QStringLiteral("E%1%2").arg(exponent < 0 ? "-" : "+").arg(std::abs(exponent));
  } else if (exponent < 0) {
    text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else {
    text = digits.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
    if (digits.size() > exponent + 1) text += QLatin1Char('.') + digits.mid(exponent + 1);
  }
  return value < 0 ? QLatin1Char('-') + text : text;
}

bool parsePlainNumber(const QString& text, double& value) {
  static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  if (!re.match(text).hasMatch()) return false;
  bool ok = false;
  value = text.toDouble(&ok);
  return ok;
}

QString numberFormatCode(const QString& local) {
  static const QRegularExpression grouping(QStringLiteral("^#(,#*)+0$"));
  QString plain = local;
  plain.remove(QLatin1Char('\\'));
  return grouping.match(plain).hasMatch() ? QStringLiteral("#,##0") : local;
}

BorderLine borderLineFromStyle(int lineStyle) {
  switch (lineStyle) {
    case 1: return BorderLine::Thin;
    case 9: return BorderLine::Hair;
    case -4142: return BorderLine::None;
  }
  throw Error(QStringLiteral("罫線の種類 %1 には対応していません").arg(lineStyle));
}

BorderSide borderSideFromIndex(int index) {
  if (index < 1 || index > 4) throw Error(QStringLiteral("罫線の位置 %1 には対応していません").arg(index));
  return static_cast<BorderSide>(index);
}

QString borderLineName(BorderLine line) {
  switch (line) {
    case BorderLine::None: return QStringLiteral("none");
    case BorderLine::Hair: return QStringLiteral("hair");
    case BorderLine::Thin: return QStringLiteral("thin");
    case BorderLine::Medium: return QStringLiteral("medium");
    case BorderLine::Double: return QStringLiteral("double");
  }
  return {};
}

void checkSheetName(const QString& name, const QStringList& others) {
  if (name.isEmpty()) throw Error(QStringLiteral("シート名が空です"));
  if (name.size() > 31) throw Error(QStringLiteral("シート名「%1」が31文字を超えています").arg(name));
  for (QChar c : name)
    if (QStringLiteral("[]*?:/\\").contains(c))
      throw Error(QStringLiteral("シート名「%1」には使えない文字「%2」があります").arg(name, c));
  if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
    throw Error(QStringLiteral("シート名「%1」は「'」で始めたり終えたりできません").arg(name));
  if (others.contains(name, Qt::CaseInsensitive)) throw Error(QStringLiteral("シート名「%1」はすでにあります").arg(name));
}

}  // namespace automation
