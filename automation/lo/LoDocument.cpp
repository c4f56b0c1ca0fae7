/*
 * Keeps the office-side state of one open workbook and provides the sheet and workbook wrappers
 * over it. DocState queues cell writes for one sheet at a time, keyed by cell, and queues formats
 * and merges in call order. flush() sends the values as batch ops over rectangular blocks and then
 * the formats. Most LoSheet and LoWorkbook calls that read or restructure the document call
 * prepare() first, so queued writes land before rows move or state is read. plainWrites switches
 * the queues off, so each call is written at once. storeAs exports by file suffix and, on failure,
 * reports what became of the target file.
 */
#include "automation/lo/LoDocument.h"

#include "automation/lo/Batch.h"
#include "automation/lo/Office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/stat.h>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/AddressConvention.hpp>
#include <com/sun/star/sheet/FormulaLanguage.hpp>
#include <com/sun/star/sheet/FormulaMapGroup.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XFormulaOpCodeMapper.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

namespace automation::lo {

using css::sheet::XSpreadsheet;

// Read by queue, queueFormat and queueMerge on every call; set through setPlainWrites.
bool plainWrites = false;

namespace {
// Whether writing the text may change its cell's number format: texts the office may read as a number of
// some kind, whatever the locale (digits with signs, currency symbols, separators, a percent or an
// exponent; dates and times), except a plain decimal typed in, which becomes a number under the cell's own
// format. A literal text of that kind is marked as text.
bool setsOwnFormat(const QString& text, bool literal) {
  // A plain decimal such as 12.5 or -3 typed in takes the cell's own format, so only literal texts
  // and other shapes reach the wider test; typed 1,000 fails this pattern, matches the next one
  // and gives true.
  static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  if (!literal && plain.match(text).hasMatch()) return false;
  // First alternative: an optional sign or opening parenthesis, a currency symbol, digits with
  // dots, commas and spaces, an exponent, then a percent or closing parenthesis. Second: digits
  // followed by one to five groups of a date or time separator and digits, as in 12:30 or 1/5.
  static const QRegularExpression number(QStringLiteral(
      "^\\s*[-+(]?\\s*[￥¥$€£]?\\s*[-+]?[0-9.,][0-9.,\\s]*([eE][-+]?[0-9]+)?\\s*[%)]?\\s*$|"
      "^\\s*[0-9]+([-/:.年月日時分秒][0-9]*){1,5}\\s*$"));
  return number.match(text).hasMatch();
}
}  // namespace

DocState::DocState(const uno::Reference<css::lang::XComponent>& component, const QString& path,
                   bool closeWithLastHandle)
    : component_(component), path_(path), closeWithLastHandle_(closeWithLastHandle) {
  // A component that is not a spreadsheet document is closed at once, so it is not left open in
  // the office, and construction fails.
  document_.set(component, uno::UNO_QUERY);
  if (!document_.is()) {
    close();
    throw Error(QStringLiteral("表計算のブックではありません: %1").arg(path));
  }
}

// Only documents loaded for a single caller close themselves here; close() also drops any writes
// still queued.
DocState::~DocState() {
  if (closeWithLastHandle_) close();
}

void DocState::queue(const uno::Reference<XSpreadsheet>& sheet, int row, int col, const QString& text, bool literal) {
  check();
  // A value that reads as a number (a currency, a date, "0120") can set its cell's number format itself: a
  // format given to the cell before it goes first, as the calls were made.
  if (!formats_.empty() && setsOwnFormat(text, literal))
    for (const PendingFormat& f : formats_)
      if (f.kind == PendingFormat::Set && f.sheet.get() == sheet.get() && f.rect.row0 <= row && row <= f.rect.row1 &&
          f.rect.col0 <= col && col <= f.rect.col1) {
        // Flushing sends the earlier values and every queued format, so the covering format
        // reaches the office before this value, which is queued afterwards.
        flush();
        break;
      }
  // pending_ holds the cells of one sheet only, so a write to another sheet sends the queue first.
  if (pendingSheet_.get() != sheet.get()) writeValues();
  pendingSheet_ = sheet;
  // Keyed by (row, col): a second write to the same cell before a flush replaces the first, and
  // only the last text is sent.
  pending_[{row, col}] = {text, literal};
  if (plainWrites) writeValues();
}

void DocState::setUndo(bool enabled) {
  check();
  // Nothing to do when the state already matches: enabled with undo on, or disabled with undo off.
  if (enabled != undoOff_) return;
  if (!enabled) {
    // Only a matter of speed: an office that does not take it writes as before.
    try {
      setProperty(component_, "IsUndoEnabled", uno::Any(false));
      // Set only after the office took the property, so a refused switch leaves undoOff_ false and
      // a later enable returns at once.
      undoOff_ = true;
    } catch (const uno::Exception&) {
    }
    return;
  }
  guarded(QStringLiteral("元に戻す機能の設定"), [&] { setProperty(component_, "IsUndoEnabled", uno::Any(true)); });
  undoOff_ = false;
}

void DocState::check() const {
  if (closed_) throw Error(QStringLiteral("ブックは閉じられています: %1").arg(path_));
}

void DocState::prepare() {
  check();
  flush();
}

// Sends the queued values but leaves formats and merges queued.
void DocState::flushValues() {
  check();
  writeValues();
}

void DocState::queueFormat(const uno::Reference<XSpreadsheet>& sheet, const CellRect& rect, const QString& what,
                           Properties properties) {
  if (closed_) throw Error(QStringLiteral("ブックは閉じられています: %1").arg(path_));
  // No flush here: formats stay queued in call order until flush(), or are applied at once under
  // plainWrites.
  formats_.push_back({sheet, rect, what, std::move(properties)});
  if (plainWrites) applyFormats();
}

void DocState::queueMerge(const uno::Reference<XSpreadsheet>& sheet, const CellRect& rect, bool merge) {
  if (closed_) throw Error(QStringLiteral("ブックは閉じられています: %1").arg(path_));
  // A merge of one cell changes nothing, whether the cell is free or inside a merged area (which would be
  // unmerged and merged again whole); left out, it costs no office calls and splits no batch of formats.
  if (merge && rect.single()) return;
  formats_.push_back({sheet, rect, QStringLiteral("結合"), {}, merge ? PendingFormat::Merge : PendingFormat::Unmerge});
  if (plainWrites) applyFormats();
}

void DocState::flush() {
  // Values go before formats and merges; queue() flushes early when a format must reach a cell
  // before its value.
  if (pending_.empty() && formats_.empty()) return;
  writeValues();
  applyFormats();
}

void DocState::writeValues() {
  if (pending_.empty()) return;
  // The queue is taken and cleared before the batch runs, so cells whose write fails are not sent
  // again by a later flush; clear() leaves the moved-from map empty.
  const auto cells = std::move(pending_);
  const auto sheet = pendingSheet_;
  pending_.clear();
  pendingSheet_.clear();

  // Runs of adjacent cells in a row, stacked into rectangles where the rows below match; typed values and
  // literal texts apart, as each kind goes out in calls of its own.
  struct Block { int row0, row1, col0, col1; };
  // pending_ is ordered by row, then column, so cells come row by row, left to right. E.g. typed
  // cells (0,1) (0,2) (1,1) (1,2) (2,1) give runs 0:1-2, 1:1-2 and 2:1-1; the second run grows the
  // first block to rows 0-1, the third starts a new block.
  auto blocksOf = [&](bool literal) {
    std::vector<Block> blocks;
    std::map<std::pair<int, int>, size_t> lastWithColumns;
    auto addRun = [&](int row, int col0, int col1) {
      auto it = lastWithColumns.find({col0, col1});
      // Only the latest block with the same column span can grow, and only when it ends on the row
      // just above; a gap row or a different span starts a new block.
      if (it != lastWithColumns.end() && blocks[it->second].row1 == row - 1) {
        blocks[it->second].row1 = row;
      } else {
        lastWithColumns[{col0, col1}] = blocks.size();
        blocks.push_back({row, row, col0, col1});
      }
    };
    // runRow -1 marks no open run; runEnd -2 keeps the first cell from looking adjacent to
    // anything.
    int runRow = -1, runStart = 0, runEnd = -2;
    for (const auto& [at, value] : cells) {
      // Cells of the other kind are skipped but still break a run, since the next cell's column is
      // then not runEnd + 1.
      if (value.literal != literal) continue;
      if (at.first == runRow && at.second == runEnd + 1) {
        runEnd = at.second;
        continue;
      }
      if (runRow >= 0) addRun(runRow, runStart, runEnd);
      runRow = at.first;
      runStart = runEnd = at.second;
    }
    if (runRow >= 0) addRun(runRow, runStart, runEnd);
    return blocks;
  };

  // Texts as they stand (never read as a number or formula) first, then the typed values.
  std::vector<batch::Op> ops;
  for (const bool literal : {true, false})
    for (const Block& b : blocksOf(literal)) {
      batch::Op op{literal ? batch::Op::Text : batch::Op::Formula, sheet, {b.col0, b.row0, b.col1, b.row1}, {}, {}};
      if (b.row0 == b.row1 && b.col0 == b.col1) {
        // cells.at always finds the cell: each block is built only from cells of this kind present
        // in the map.
        op.data <<= ou(cells.at({b.row0, b.col0}).text);
      } else if (literal) {
        op.kind = batch::Op::Texts;
        uno::Sequence<uno::Sequence<uno::Any>> rows(b.row1 - b.row0 + 1);
        for (int r = b.row0; r <= b.row1; ++r) {
          uno::Sequence<uno::Any> row(b.col1 - b.col0 + 1);
          for (int c = b.col0; c <= b.col1; ++c) row[c - b.col0] <<= ou(cells.at({r, c}).text);
          rows[r - b.row0] = row;
        }
        op.data <<= rows;
      } else {
        // Each text is taken as typed, as by setFormula: numbers become numbers.
        op.kind = batch::Op::Formulas;
        uno::Sequence<uno::Sequence<rtl::OUString>> rows(b.row1 - b.row0 + 1);
        for (int r = b.row0; r <= b.row1; ++r) {
          uno::Sequence<rtl::OUString> row(b.col1 - b.col0 + 1);
          for (int c = b.col0; c <= b.col1; ++c) row[c - b.col0] = ou(cells.at({r, c}).text);
          rows[r - b.row0] = row;
        }
        op.data <<= rows;
      }
      ops.push_back(std::move(op));
    }

  // All blocks go in one call; batch::run sends them as one office batch or one by one, and a
  // failure names the failing op.
  batch::run(ops, QStringLiteral("セルへの書き込み"));
}

void DocState::close() {
  formats_.clear();
  pending_.clear();
  pendingSheet_.clear();
  // The queues are dropped even when already closed; the rest runs once, so the constructor's
  // failure path and the destructor can both call it.
  if (closed_) return;
  closed_ = true;
  try {
    uno::Reference<css::util::XCloseable> closeable(component_, uno::UNO_QUERY);
    if (closeable.is()) closeable->close(true);
  } catch (const uno::Exception&) {
    // Closed by the user already, or the office is gone.
  }
  // The references are released once the document is closed.
  parser_.clear();
  document_.clear();
  component_.clear();
}

uno::Reference<css::sheet::XFormulaParser> DocState::parser() {
  // Built once per document and cached: Excel-style A1 references and English function names, so
  // formulas parse the same whatever the office's language.
  if (parser_.is()) return parser_;
  uno::Reference<css::lang::XMultiServiceFactory> factory(component_, uno::UNO_QUERY_THROW);
  parser_.set(factory->createInstance("com.sun.star.sheet.FormulaParser"), uno::UNO_QUERY_THROW);
  uno::Reference<css::sheet::XFormulaOpCodeMapper> mapper(
      factory->createInstance("com.sun.star.sheet.FormulaOpCodeMapper"), uno::UNO_QUERY_THROW);
  setProperty(parser_, "FormulaConvention", uno::Any(css::sheet::AddressConvention::XL_A1));
  setProperty(parser_, "CompileEnglish", uno::Any(true));  // before the map, or "," is not a separator
  setProperty(parser_, "OpCodeMap",
              uno::Any(mapper->getAvailableMappings(css::sheet::FormulaLanguage::XL_ENGLISH,
                                                    css::sheet::FormulaMapGroup::ALL_EXCEPT_SPECIAL)));
  return parser_;
}

sal_Int32 DocState::formatKey(const QString& code) {
  if (closed_) throw Error(QStringLiteral("ブックは閉じられています: %1").arg(path_));
  // Cached per code string, so each code costs the office calls only once per document; a code the
  // document lacks is added to its formats.
  if (auto it = formatKeys_.constFind(code); it != formatKeys_.constEnd()) return *it;
  uno::Reference<css::util::XNumberFormatsSupplier> supplier(component_, uno::UNO_QUERY_THROW);
  auto formats = supplier->getNumberFormats();
  const css::lang::Locale locale;  // empty: the code is stored as written
  sal_Int32 key = formats->queryKey(ou(code), locale, false);
  if (key < 0) key = formats->addNew(ou(code), locale);
  formatKeys_.insert(code, key);
  return key;
}

namespace {
struct FileState {
  bool exists = false;
  struct stat st {};
};
FileState fileState(const QString& path) {
  FileState s;
  s.exists = ::stat(QFile::encodeName(path).constData(), &s.st) == 0;
  return s;
}
// Two observations count as the same file only if both exist and device, inode, size and
// modification time to the nanosecond all agree; a missing file on either side gives false.
bool unchanged(const FileState& a, const FileState& b) {
  return a.exists && b.exists && a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino &&
         a.st.st_size == b.st.st_size && a.st.st_mtim.tv_sec == b.st.st_mtim.tv_sec &&
         a.st.st_mtim.tv_nsec == b.st.st_mtim.tv_nsec;
}
}  // namespace

void storeAs(const uno::Reference<css::lang::XComponent>& component, const QString& path, const QString& shownAs) {
  static const QHash<QString, const char*> filters = {{"xlsx", "Calc MS Excel 2007 XML"},
                                                      {"xls", "MS Excel 97"},
                                                      {"ods", "calc8"},
                                                      {"fods", "OpenDocument Spreadsheet Flat XML"}};
  // Chosen by the lowercase suffix, e.g. report.XLSX gives Calc MS Excel 2007 XML; any other
  // suffix throws before anything is written.
  const char* filter = filters.value(QFileInfo(path).suffix().toLower());
  if (!filter) throw Error(QStringLiteral("この形式では保存できません: %1").arg(path));
  uno::Sequence<css::beans::PropertyValue> properties(2);
  properties[0] = property("FilterName", uno::Any(rtl::OUString::createFromAscii(filter)));
  properties[1] = property("Overwrite", uno::Any(true));
  // The target and its lock file are looked at before the store, to judge after a failure whether
  // the user's file changed and whether the lock is the office's leftover.
  const FileState before = fileState(path);
  const QFileInfo target(path);
  // The office's lock file for the target: .~lock.<name># in the same folder.
  const QString lock = target.absoluteDir().filePath(QStringLiteral(".~lock.%1#").arg(target.fileName()));
  const bool lockedBefore = fileState(lock).exists;
  try {
    uno::Reference<css::frame::XStorable>(component, uno::UNO_QUERY_THROW)->storeToURL(ou(fileUrl(path)), properties);
  } catch (const uno::Exception& e) {
    // On a full disk the office leaves its lock file behind, and the file would open as locked by someone.
    if (!lockedBefore) QFile::remove(lock);
    // Told in the user's terms: the file they chose, what stood in the way, and what became of their file.
    std::optional<bool> kept;
    // A separate file shown as shownAs counts as kept when it still exists; otherwise a file that
    // existed before counts as kept only if unchanged, and a newly created target leaves kept
    // unknown.
    if (!shownAs.isEmpty()) {
      if (fileState(shownAs).exists) kept = true;  // written beside it, never over it
    } else if (before.exists) {
      kept = unchanged(before, fileState(path));
    }
    // The message names the file the user knows, the obstacle found in the target folder, the kept
    // state and the office's own message.
    throw Error(storeFailure(shownAs.isEmpty() ? path : shownAs, storeObstacle(target.absolutePath()), kept,
                             qs(e.Message)));
  }
}

// ---- sheets

LoSheet::LoSheet(std::shared_ptr<DocState> doc, uno::Reference<XSpreadsheet> sheet)
    : doc_(std::move(doc)), sheet_(std::move(sheet)) {}

QString LoSheet::name() {
  doc_->check();
  return guarded(QStringLiteral("シート名"),
                 [&] { return qs(uno::Reference<css::container::XNamed>(sheet_, uno::UNO_QUERY_THROW)->getName()); });
}

void LoSheet::setName(const QString& name) {
  doc_->check();
  guarded(QStringLiteral("シート名の変更"), [&] {
    uno::Reference<css::container::XNamed> named(sheet_, uno::UNO_QUERY_THROW);
    // The sheet's current name is left out of the names a new name must not match, so the sheet is
    // not counted against itself.
    const QString current = qs(named->getName());
    QStringList others;
    for (const rtl::OUString& other : doc_->document()->getSheets()->getElementNames())
      if (qs(other) != current) others << qs(other);
    checkSheetName(name, others);
    named->setName(ou(name));
    // The office ignores a name it does not take.
    if (qs(named->getName()) != name) throw Error(QStringLiteral("シート名を「%1」にできませんでした").arg(name));
  });
}

void LoSheet::setVisible(bool visible) {
  doc_->check();
  guarded(QStringLiteral("シートの表示"), [&] {
    uno::Reference<css::beans::XPropertySet> properties(sheet_, uno::UNO_QUERY_THROW);
    properties->setPropertyValue("IsVisible", uno::Any(visible));
    // The office keeps the last visible sheet visible without a word.
    bool now = visible;
    properties->getPropertyValue("IsVisible") >>= now;
    if (now != visible) throw Error(QStringLiteral("最後の表示シートは非表示にできません"));
  });
}

void LoSheet::copy() {
  // Flushed first so the copy carries every queued write.
  doc_->prepare();
  guarded(QStringLiteral("シートのコピー"), [&] {
    const QString name = qs(uno::Reference<css::container::XNamed>(sheet_, uno::UNO_QUERY_THROW)->getName());
    auto sheets = doc_->document()->getSheets();
    const auto names = sheets->getElementNames();
    QStringList taken;
    for (const rtl::OUString& n : names) taken << qs(n);
    QString copyName;
    // Tries Name (2), Name (3) and so on until one is free, compared case-insensitively; with Data
    // and Data (2) taken, the copy is named Data (3).
    for (int n = 2; copyName.isEmpty() || taken.contains(copyName, Qt::CaseInsensitive); ++n)
      copyName = QStringLiteral("%1 (%2)").arg(name).arg(n);
    // Inserted at the index the source's name has in the element names.
    sheets->copyByName(ou(name), ou(copyName), static_cast<sal_Int16>(taken.indexOf(name)));
  });
}

// Ranges share this DocState, so their writes join the document's queues.
std::unique_ptr<Range> LoSheet::make(CellRect rect) {
  if (doc_->isClosed()) throw Error(QStringLiteral("ブックは閉じられています: %1").arg(doc_->path()));
  return std::make_unique<LoRange>(doc_, sheet_, rect);
}

std::unique_ptr<Range> LoSheet::range(const QString& address) { return make(parseAddress(address)); }

std::unique_ptr<Range> LoSheet::range(const QString& corner1, const QString& corner2) {
  return make(spanOf(corner1, corner2));
}

std::unique_ptr<Range> LoSheet::cells(int row, int column) { return make(cellAt(row, column)); }

void LoSheet::insertRows(int row, int count) {
  // Flushed before anything else: queued writes are keyed by position and must land before rows
  // move. row is 1-based and the new rows go before it; count 0 returns after the flush.
  doc_->prepare();
  if (row < 1 || count < 0) throw Error(QStringLiteral("行の挿入位置が正しくありません: %1").arg(row));
  if (count == 0) return;
  guarded(QStringLiteral("行の挿入"), [&] {
    uno::Reference<css::table::XColumnRowRange>(sheet_, uno::UNO_QUERY_THROW)->getRows()->insertByIndex(row - 1, count);
  });
}

void LoSheet::insertRowsLikeAbove(int row, int count) {
  insertRows(row, count);
  if (row < 2 || count == 0) return;
  // above is the 0-based row just over the new ones: for row 5, above is 3 (row 4), and the new
  // rows are 0-based 4 to 3 + count.
  const int above = row - 2;
  // Areas of several rows belong to a block, not to the row: they are left as they are.
  const auto spans = batch::rowMergeSpans(sheet_, above);
  // Each merged span of the row above is repeated in every new row, queued like any other merge.
  for (int r = above + 1; r <= above + count; ++r)
    for (const auto& [from, to] : spans) doc_->queueMerge(sheet_, CellRect{from, r, to, r}, true);
}

void LoSheet::setRowsHidden(int firstRow, int lastRow, bool hidden) {
  doc_->prepare();
  if (firstRow < 1 || lastRow < firstRow) throw Error(QStringLiteral("行の範囲が正しくありません: %1").arg(firstRow));
  guarded(QStringLiteral("行の非表示"), [&] {
    // A one-column range over the rows gives just those rows, so one property write hides or shows
    // them all.
    uno::Reference<css::table::XColumnRowRange> rows(sheet_->getCellRangeByPosition(0, firstRow - 1, 0, lastRow - 1),
                                                     uno::UNO_QUERY_THROW);
    uno::Reference<css::beans::XPropertySet>(rows->getRows(), uno::UNO_QUERY_THROW)
        ->setPropertyValue("IsVisible", uno::Any(!hidden));
  });
}

bool LoSheet::rowHidden(int row) {
  doc_->prepare();
  if (row < 1) throw Error(QStringLiteral("行の位置が正しくありません: %1").arg(row));
  return guarded(QStringLiteral("行の表示の確認"), [&] {
    auto rows = uno::Reference<css::table::XColumnRowRange>(sheet_, uno::UNO_QUERY_THROW)->getRows();
    bool visible = true;
    uno::Reference<css::beans::XPropertySet>(rows->getByIndex(row - 1), uno::UNO_QUERY_THROW)
        ->getPropertyValue("IsVisible") >>= visible;
    return !visible;
  });
}

void LoSheet::setRowHeight(int firstRow, int lastRow, double points) {
  doc_->prepare();
  if (firstRow < 1 || lastRow < firstRow) throw Error(QStringLiteral("行の範囲が正しくありません: %1").arg(firstRow));
  // The negated test also rejects NaN; 409 points is the largest height taken.
  if (!(points > 0 && points <= 409)) throw Error(QStringLiteral("行の高さが正しくありません: %1").arg(points));
  guarded(QStringLiteral("行の高さ"), [&] {
    // Points to 1/100 mm: 15 pt is 15 × 2540 / 72 ≈ 529.2, rounded to 529.
    uno::Reference<css::table::XColumnRowRange> rows(sheet_->getCellRangeByPosition(0, firstRow - 1, 0, lastRow - 1),
                                                     uno::UNO_QUERY_THROW);
    // In 1/100 mm; a height of our own, not the office's optimal one.
    uno::Reference<css::beans::XPropertySet>(rows->getRows(), uno::UNO_QUERY_THROW)
        ->setPropertyValue("Height", uno::Any(sal_Int32(std::lround(points * 2540.0 / 72.0))));
  });
}

void LoSheet::addPageBreak(int row) {
  doc_->prepare();
  // The break goes above the given 1-based row, so row 1 is refused.
  if (row < 2) throw Error(QStringLiteral("改ページの位置が正しくありません: %1").arg(row));
  guarded(QStringLiteral("改ページ"), [&] {
    auto rows = uno::Reference<css::table::XColumnRowRange>(sheet_, uno::UNO_QUERY_THROW)->getRows();
    uno::Reference<css::beans::XPropertySet>(rows->getByIndex(row - 1), uno::UNO_QUERY_THROW)
        ->setPropertyValue("IsStartOfNewPage", uno::Any(true));
  });
}

void LoSheet::copyRange(const QString& source, const QString& destination) {
  doc_->prepare();
  const CellRect from = parseAddress(source);
  const CellRect to = parseAddress(destination);
  guarded(QStringLiteral("セルのコピー"), [&] {
    uno::Reference<css::sheet::XCellRangeAddressable> block(
        sheet_->getCellRangeByPosition(from.col0, from.row0, from.col1, from.row1), uno::UNO_QUERY_THROW);
    // Only the destination's top-left cell is used; the copy keeps the source's size, so a 2×2
    // source sent to D5 fills D5:E6.
    const auto address = block->getRangeAddress();
    css::table::CellAddress target;
    target.Sheet = address.Sheet;
    target.Column = to.col0;
    target.Row = to.row0;
    uno::Reference<css::sheet::XCellRangeMovement>(sheet_, uno::UNO_QUERY_THROW)->copyRange(target, address);
  });
}

// ---- workbooks

std::shared_ptr<Sheet> LoWorkbook::sheet(const QString& name) {
  doc_->check();
  return guarded(QStringLiteral("シート「%1」").arg(name), [&]() -> std::shared_ptr<Sheet> {
    auto sheets = doc_->document()->getSheets();
    if (!sheets->hasByName(ou(name))) throw Error(QStringLiteral("シート「%1」がありません").arg(name));
    return std::make_shared<LoSheet>(doc_, uno::Reference<XSpreadsheet>(sheets->getByName(ou(name)), uno::UNO_QUERY_THROW));
  });
}

// index goes to the sheet container as it is, so it is 0-based.
std::shared_ptr<Sheet> LoWorkbook::sheetAt(int index) {
  doc_->check();
  return guarded(QStringLiteral("シート %1").arg(index), [&]() -> std::shared_ptr<Sheet> {
    uno::Reference<css::container::XIndexAccess> sheets(doc_->document()->getSheets(), uno::UNO_QUERY_THROW);
    return std::make_shared<LoSheet>(doc_, uno::Reference<XSpreadsheet>(sheets->getByIndex(index), uno::UNO_QUERY_THROW));
  });
}

int LoWorkbook::sheetCount() {
  doc_->check();
  return guarded(QStringLiteral("シート数"), [&] {
    return int(uno::Reference<css::container::XIndexAccess>(doc_->document()->getSheets(), uno::UNO_QUERY_THROW)->getCount());
  });
}

void LoWorkbook::setActiveSheet(int index) {
  doc_->check();
  guarded(QStringLiteral("作業シートの選択"), [&] {
    uno::Reference<css::frame::XModel> model(doc_->component(), uno::UNO_QUERY_THROW);
    uno::Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), uno::UNO_QUERY_THROW);
    uno::Reference<css::container::XIndexAccess> sheets(doc_->document()->getSheets(), uno::UNO_QUERY_THROW);
    view->setActiveSheet(uno::Reference<XSpreadsheet>(sheets->getByIndex(index), uno::UNO_QUERY_THROW));
  });
}

int LoWorkbook::activeSheet() {
  // Flushed first, then the index of the sheet shown in the document's view is read.
  doc_->prepare();
  return guarded(QStringLiteral("作業シート"), [&] { return viewedSheet(*doc_); });
}

void LoWorkbook::deleteSheet(const QString& name) {
  doc_->prepare();
  guarded(QStringLiteral("シート「%1」の削除").arg(name), [&] {
    auto sheets = doc_->document()->getSheets();
    if (!sheets->hasByName(ou(name))) throw Error(QStringLiteral("シート「%1」がありません").arg(name));
    sheets->removeByName(ou(name));
  });
}

void LoWorkbook::saveAs(const QString& path) {
  doc_->prepare();
  storeAs(doc_->component(), path);
  // Only an xlsx export, its suffix compared case-insensitively, gets the viewed sheet written
  // into the stored file; other formats return here.
  if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) return;
  // The export writes the view of the office's current window, not this document's own.
  guarded(QStringLiteral("%1 の表示シートの設定").arg(path), [&] {
    const int viewed = viewedSheet(*doc_);
    // A negative index means no viewed sheet was found, and the file stays as stored.
    if (viewed >= 0) setStoredActiveSheet(path, viewed);
  });
}

}  // namespace automation::lo
