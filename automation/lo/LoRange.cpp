/*
 * Turns range calls into LibreOffice cell operations on one sheet of a shared DocState. Plain
 * values, and formulas that read the same in both grammars, are queued cell by cell with
 * DocState::queue. Other formulas flush the pending values, then go through the document's formula
 * parser and are written as tokens at once. Format calls become named property lists that go to
 * DocState::queueFormat, and merges go to queueMerge. Reads call prepare first, so every pending
 * write is in the sheet before a cell is read.
 */
#include "automation/lo/LoDocument.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XFormulaTokens.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/BorderLineStyle.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <cmath>
#include <functional>

namespace automation::lo {

using css::table::XCell;

namespace {

// The cell's text as the office shows it, with its number format applied.
QString displayed(const uno::Reference<XCell>& cell) {
  return qs(uno::Reference<css::text::XTextRange>(cell, uno::UNO_QUERY_THROW)->getString());
}

// TRUE or FALSE is matched in any case and returned in upper case. Any other number comes from the
// raw double through generalNumberText, not from the shown text.
QString numberText(const uno::Reference<XCell>& cell) {
  const QString shown = displayed(cell);
  for (const char* word : {"TRUE", "FALSE"})
    if (shown.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return QLatin1String(word);
  return generalNumberText(cell->getValue());
}

// Whether a formula reads the same in the other application's grammar and in the office's own, so that it
// can go out with the values: arithmetic over numbers and cell references of this sheet, and SUM, MAX or MIN
// of one argument. Anything else ("," between arguments, other sheets, texts) goes through the parser.
bool readsTheSameInBothGrammars(const QString& formula) {
  // Starts at 1 to skip the leading '='.
  int at = 1;
  const int n = int(formula.size());
  // Past the end, peek gives '\0', which stops every loop and fails every test below.
  auto peek = [&] { return at < n ? formula[at].unicode() : u'\0'; };
  auto digits = [&] {
    const int from = at;
    while (peek() >= u'0' && peek() <= u'9') ++at;
    return at - from;
  };
  auto reference = [&] {
    if (peek() == u'$') ++at;
    int letters = 0, column = 0;
    while (peek() >= u'A' && peek() <= u'Z') column = column * 26 + (formula[at++].unicode() - u'A' + 1), ++letters;
    if (letters == 0 || column > 702) return false;  // up to ZZ: within every sheet
    if (peek() == u'$') ++at;
    const int from = at;
    const int length = digits();
    // Rejects row 0, leading zeros ("A01") and rows past 1048576. The seven-digit cap keeps toInt
    // within range.
    return length > 0 && length <= 7 && formula[from] != u'0' && formula.mid(from, length).toInt() <= 1048576;
  };
  // Held in a std::function because primary calls expression before expression is defined.
  std::function<bool()> expression;
  auto primary = [&]() -> bool {
    if (peek() == u'(') {
      ++at;
      if (!expression() || peek() != u')') return false;
      ++at;
      return true;
    }
    if (peek() >= u'0' && peek() <= u'9') {
      digits();
      // A fraction needs at least one digit: "1." fails, and ".5" fails too because it starts with
      // no digit.
      if (peek() == u'.') {
        ++at;
        if (digits() == 0) return false;
      }
      return true;
    }
    const int start = at;
    for (const char* function : {"SUM(", "MAX(", "MIN("})
      if (formula.mid(at, 4) == QLatin1String(function)) {
        at += 4;
        if (!expression() || peek() != u')') return false;
        ++at;
        return true;
      }
    at = start;
    if (!reference()) return false;
    // A range such as "A1:B2" is allowed only as two plain references.
    if (peek() == u':') {
      ++at;
      return reference();
    }
    return true;
  };
  auto unary = [&] {
    // One sign per operand, so "--1" fails because primary cannot read a second '-'.
    if (peek() == u'-' || peek() == u'+') ++at;
    return primary();
  };
  auto term = [&] {
    if (!unary()) return false;
    while (peek() == u'*' || peek() == u'/') {
      ++at;
      if (!unary()) return false;
    }
    return true;
  };
  expression = [&] {
    if (!term()) return false;
    while (peek() == u'+' || peek() == u'-') {
      ++at;
      if (!term()) return false;
    }
    return true;
  };
  // The whole text must be consumed: a space or any other character leftover sends the formula to
  // the parser.
  return expression() && at == n;
}

// Error codes the office gives a formula it could not read (501, 507..512, 520).
bool isSyntaxError(sal_Int32 code) { return code == 501 || (code >= 507 && code <= 512) || code == 520; }

// Colour 0 draws the line in black.
css::table::BorderLine2 lineOf(BorderLine line) {
  css::table::BorderLine2 l;
  l.Color = 0;
  // Widths in 1/100 mm chosen so that .xls and .xlsx files store hair, thin, medium and double.
  switch (line) {
    case BorderLine::None: l.LineStyle = css::table::BorderLineStyle::NONE; l.LineWidth = 0; break;
    case BorderLine::Hair: l.LineStyle = css::table::BorderLineStyle::SOLID; l.LineWidth = 2; break;
    case BorderLine::Thin: l.LineStyle = css::table::BorderLineStyle::SOLID; l.LineWidth = 26; break;
    case BorderLine::Medium: l.LineStyle = css::table::BorderLineStyle::SOLID; l.LineWidth = 62; break;
    case BorderLine::Double: l.LineStyle = css::table::BorderLineStyle::DOUBLE_THIN; l.LineWidth = 26; break;
  }
  return l;
}

}  // namespace

LoRange::LoRange(std::shared_ptr<DocState> doc, uno::Reference<css::sheet::XSpreadsheet> sheet, CellRect rect)
    : doc_(std::move(doc)), sheet_(std::move(sheet)), rect_(rect) {}

void LoRange::setValue(const QString& text) {
  // With plainWrites set, every formula goes through the parser. Only the values are flushed here;
  // queued formats still wait.
  if (text.startsWith(QLatin1Char('=')) && (plainWrites || !readsTheSameInBothGrammars(text))) {
    doc_->flushValues();  // a value pending for the same cell goes first
    writeFormula(text);
    return;
  }
  for (int r = rect_.row0; r <= rect_.row1; ++r)
    for (int c = rect_.col0; c <= rect_.col1; ++c) doc_->queue(sheet_, r, c, text);
}

void LoRange::setValue(double number) {
  // A NaN or infinity is refused before any text is made, so no queue entry is written for it.
  if (!std::isfinite(number)) throw Error(QStringLiteral("数値ではありません: %1").arg(number));
  setValue(QString::number(number, 'g', 17));  // read back to the same double
}

// Queued with the literal flag, even when the text starts with '='.
void LoRange::setLiteral(const QString& text) {
  for (int r = rect_.row0; r <= rect_.row1; ++r)
    for (int c = rect_.col0; c <= rect_.col1; ++c) doc_->queue(sheet_, r, c, text, true);
}

// Each cell is parsed at its own address, so relative references are resolved from that cell. If a
// cell fails, the cells already written keep their formulas and the remaining cells are skipped.
void LoRange::writeFormula(const QString& text) {
  guarded(QStringLiteral("%1 への数式の書き込み").arg(rectName(rect_)), [&] {
    for (int r = rect_.row0; r <= rect_.row1; ++r)
      for (int c = rect_.col0; c <= rect_.col1; ++c) {
        auto cell = sheet_->getCellByPosition(c, r);
        const auto address = uno::Reference<css::sheet::XCellAddressable>(cell, uno::UNO_QUERY_THROW)->getCellAddress();
        uno::Reference<css::sheet::XFormulaTokens>(cell, uno::UNO_QUERY_THROW)
            ->setTokens(doc_->parser()->parseFormula(ou(text), address));
        // Only a syntax error throws. A formula that parses but evaluates to another error, such
        // as a division by zero, stays in the cell.
        if (isSyntaxError(cell->getError()))
          throw Error(QStringLiteral("数式として読めません(%1): %2").arg(cellName(c, r), text));
      }
  });
}

// Reads only the top-left cell of the range.
QString LoRange::value() {
  doc_->prepare();
  return guarded(QStringLiteral("%1 の読み取り").arg(cellName(rect_.col0, rect_.row0)), [&] {
    auto cell = sheet_->getCellByPosition(rect_.col0, rect_.row0);
    switch (cell->getType()) {
      case css::table::CellContentType_EMPTY: return QString();
      case css::table::CellContentType_TEXT: return displayed(cell);
      case css::table::CellContentType_VALUE: return numberText(cell);
      default: break;
    }
    if (cell->getError() != 0) return displayed(cell);
    sal_Int32 type = 0;
    // If the property gives no integer, type stays 0 and the result is read as a number.
    uno::Reference<css::beans::XPropertySet>(cell, uno::UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>= type;
    return type == css::sheet::FormulaResult::STRING ? displayed(cell) : numberText(cell);
  });
}

QString LoRange::formula() {
  doc_->prepare();
  auto cell = guarded(QStringLiteral("%1 の読み取り").arg(cellName(rect_.col0, rect_.row0)),
                      [&] { return sheet_->getCellByPosition(rect_.col0, rect_.row0); });
  // A cell without a formula falls back to value(), which calls prepare once more before it reads.
  if (guarded(QStringLiteral("セルの種類"), [&] { return cell->getType(); }) != css::table::CellContentType_FORMULA)
    return value();
  return guarded(QStringLiteral("%1 の数式").arg(cellName(rect_.col0, rect_.row0)), [&] {
    const auto address = uno::Reference<css::sheet::XCellAddressable>(cell, uno::UNO_QUERY_THROW)->getCellAddress();
    const QString text = qs(doc_->parser()->printFormula(
        uno::Reference<css::sheet::XFormulaTokens>(cell, uno::UNO_QUERY_THROW)->getTokens(), address));
    // The parser's text is given a leading '=' when it has none.
    return text.startsWith(QLatin1Char('=')) ? text : QLatin1Char('=') + text;
  });
}

void LoRange::setProperties(const QString& what, DocState::Properties properties) {
  doc_->queueFormat(sheet_, rect_, what, std::move(properties));
}

void LoRange::setBorderLineStyle(int index, int lineStyle) {
  setBorder(borderSideFromIndex(index), borderLineFromStyle(lineStyle));
}

// Example: Left on B2:D4 sets the left side of column B and the two inner vertical lines. Those
// lines are the sides of B, C and D on both sides of each line. On a single-column range, only the
// edge is valid.
void LoRange::setBorder(BorderSide side, BorderLine line) {
  // The side of every cell: the range's edge and the lines between its cells.
  css::table::TableBorder2 border;
  const auto l = lineOf(line);
  switch (side) {
    case BorderSide::Left: border.LeftLine = l; border.IsLeftLineValid = true; break;
    case BorderSide::Right: border.RightLine = l; border.IsRightLineValid = true; break;
    case BorderSide::Top: border.TopLine = l; border.IsTopLineValid = true; break;
    case BorderSide::Bottom: border.BottomLine = l; border.IsBottomLineValid = true; break;
  }
  if (side == BorderSide::Left || side == BorderSide::Right) {
    border.VerticalLine = l;
    border.IsVerticalLineValid = rect_.width() > 1;
  } else {
    border.HorizontalLine = l;
    border.IsHorizontalLineValid = rect_.height() > 1;
  }
  setProperties(QStringLiteral("罫線"), {{"TableBorder2", uno::Any(border)}});
}

void LoRange::setMergeCells(bool merge) { doc_->queueMerge(sheet_, rect_, merge); }

void LoRange::setHorizontalAlignment(int alignment) {
  css::table::CellHoriJustify justify;
  // Any other code throws before anything is queued.
  switch (alignment) {
    case 1: justify = css::table::CellHoriJustify_STANDARD; break;
    case 2: case -4131: justify = css::table::CellHoriJustify_LEFT; break;
    case 3: case -4108: justify = css::table::CellHoriJustify_CENTER; break;
    case 4: case -4152: justify = css::table::CellHoriJustify_RIGHT; break;
    default: throw Error(QStringLiteral("配置 %1 には対応していません").arg(alignment));
  }
  setProperties(QStringLiteral("配置"), {{"HoriJustify", uno::Any(justify)}});
}

void LoRange::setFontSize(const QString& points) {
  bool ok = false;
  // The text is trimmed before it is parsed. A value that does not parse, or is zero or negative,
  // such as "abc" or "0", throws.
  const float size = points.trimmed().toFloat(&ok);
  if (!ok || size <= 0) throw Error(QStringLiteral("文字の大きさが正しくありません: %1").arg(points));
  // Japanese text is drawn with the Asian font properties.
  setProperties(QStringLiteral("文字の大きさ"),
                {{"CharHeight", uno::Any(size)}, {"CharHeightAsian", uno::Any(size)}, {"CharHeightComplex", uno::Any(size)}});
}

void LoRange::setFontColor(int windowsColor) {
  setProperties(QStringLiteral("文字の色"), {{"CharColor", uno::Any(sal_Int32(rgbFromWindows(windowsColor)))}});
}

void LoRange::setFontStyle(const QString& style) {
  // Only these eight exact spellings are accepted, and case matters: "bold" throws.
  const QString s = style.trimmed();
  const bool bold = s == QStringLiteral("太字") || s == QStringLiteral("太字 斜体") || s == QStringLiteral("Bold") ||
                    s == QStringLiteral("Bold Italic");
  const bool italic = s == QStringLiteral("斜体") || s == QStringLiteral("太字 斜体") || s == QStringLiteral("Italic") ||
                      s == QStringLiteral("Bold Italic");
  if (!bold && !italic && s != QStringLiteral("標準") && s != QStringLiteral("Regular"))
    throw Error(QStringLiteral("文字のスタイル「%1」には対応していません").arg(style));
  // Posture and weight are always set together, so "Regular" also clears bold and italic left by
  // an earlier call.
  const uno::Any posture(italic ? css::awt::FontSlant_ITALIC : css::awt::FontSlant_NONE);
  const uno::Any weight(bold ? css::awt::FontWeight::BOLD : css::awt::FontWeight::NORMAL);
  setProperties(QStringLiteral("文字のスタイル"),
                {{"CharPosture", posture}, {"CharPostureAsian", posture}, {"CharPostureComplex", posture},
                 {"CharWeight", weight}, {"CharWeightAsian", weight}, {"CharWeightComplex", weight}});
}

void LoRange::setInteriorColor(int windowsColor) {
  // Transparency is turned off so that the colour shows.
  setProperties(QStringLiteral("塗りつぶし"), {{"CellBackColor", uno::Any(sal_Int32(rgbFromWindows(windowsColor)))},
                                          {"IsCellBackgroundTransparent", uno::Any(false)}});
}

void LoRange::setNumberFormatLocal(const QString& format) {
  const QString code = numberFormatCode(format);
  // The format code is looked up, or added, before it is queued, so an unreadable format throws
  // here and not when the formats are flushed.
  const sal_Int32 key = guarded(QStringLiteral("表示形式「%1」").arg(format), [&] { return doc_->formatKey(code); });
  setProperties(QStringLiteral("表示形式"), {{"NumberFormat", uno::Any(key)}});
  // The text format changes how later typed entries are read: it has to be in place before them.
  if (code == QStringLiteral("@")) doc_->prepare();
}

void LoRange::setShrinkToFit(bool shrink) {
  // Queued like the other formats; it takes effect when the pending formats are flushed.
  setProperties(QStringLiteral("縮小して全体を表示"), {{"ShrinkToFit", uno::Any(shrink)}});
}

void LoRange::setWrapText(bool wrap) {
  setProperties(QStringLiteral("折り返して全体を表示"), {{"IsTextWrapped", uno::Any(wrap)}});
}

}  // namespace automation::lo
