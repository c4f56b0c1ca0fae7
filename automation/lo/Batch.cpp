/*
 * Runs a list of sheet operations (formulas, texts, range arrays, merges, unmerges, formats) and
 * reads the merged spans of a row. The work is done either in one call to a Basic module installed
 * into the office's application library, or as separate UNO calls from here. The Basic module is
 * skipped when plain writes are on, batches are disabled, or it could not be set up. ready()
 * installs the module and fetches its two scripts once per office connection, setting up again
 * when the connection's context changes. The two paths follow the same merge rule and area walk.
 * Every failure becomes an Error naming the operation, through guarded here or through fail() for
 * the Basic answer.
 */
#include "automation/lo/Batch.h"

#include "automation/lo/LoDocument.h"
#include "automation/lo/Office.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>
#include <com/sun/star/script/provider/XScriptProviderFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <algorithm>

namespace automation::lo::batch {

// Consulted by ready(): false sends every batch and span query down the local path.
bool enabled = true;

namespace {

// The library and module names build the script URL in script() and are where setUp stores
// kSource.
const char* const kLibrary = "TolvernaxisBatch";
const char* const kModule = "Batch";

// RunBatch takes ops as Array(kind, sheet, col0, row0, col1, row1, data) and answers "" or
// "<index of the failing op>|<the office's reason>". RowSpans answers "first,last;" per merged area of the
// row, or "!<reason>".
const char* const kSource = R"(Option Explicit

Function RunBatch(ops As Variant) As String
  Dim i As Long
  Dim op As Variant
  Dim sheet As Object
  RunBatch = ""
  On Error GoTo Failed
  For i = LBound(ops) To UBound(ops)
    op = ops(i)
    sheet = op(1)
    Select Case op(0)
      Case 0
        sheet.getCellByPosition(op(2), op(3)).setFormula(op(6))
      Case 1
        sheet.getCellByPosition(op(2), op(3)).setString(op(6))
      Case 2
        sheet.getCellRangeByPosition(op(2), op(3), op(4), op(5)).setFormulaArray(op(6))
      Case 3
        sheet.getCellRangeByPosition(op(2), op(3), op(4), op(5)).setDataArray(op(6))
      Case 4, 5
        MergeRange(sheet, op(0), op(2), op(3), op(4), op(5))
      Case 6
        SetFormat(sheet, op(6))
    End Select
  Next i
  Exit Function
Failed:
  RunBatch = i & "|" & Error$
End Function

' A merge takes in the merged areas the range meets: they are unmerged first, or the office ignores it.
Sub MergeRange(sheet As Object, ByVal kind As Integer, ByVal c0 As Long, ByVal r0 As Long, ByVal c1 As Long, ByVal r1 As Long)
  Dim cursor As Object
  Dim a As Variant
  cursor = sheet.createCursorByRange(sheet.getCellRangeByPosition(c0, r0, c1, r1))
  cursor.collapseToMergedArea()
  a = cursor.getRangeAddress()
  If kind = 5 Or a.StartColumn <> c0 Or a.StartRow <> r0 Or a.EndColumn <> c1 Or a.EndRow <> r1 Then cursor.merge(False)
  If kind = 4 Then cursor.merge(True)
End Sub

'  Each value keeps its own type (Basic would turn an enum into a number): spec is Array(document,
' Array(col0, row0, col1, row1, ...), names, type names, values).
Sub SetFormat(sheet As Object, spec As Variant)
  Dim rects As Variant, names As Variant, types As Variant, values As Variant
  Dim typed() As Variant
  Dim target As Object
  Dim i As Long, n As Long
  rects = spec(1)
  names = spec(2)
  types = spec(3)
  values = spec(4)
  ReDim typed(UBound(values))
  For i = 0 To UBound(values)
    typed(i) = CreateUnoValue(types(i), values(i))
  Next i
  n = (UBound(rects) + 1) \ 4
  If n = 1 Then
    target = sheet.getCellRangeByPosition(rects(0), rects(1), rects(2), rects(3))
  Else
    target = spec(0).createInstance("com.sun.star.sheet.SheetCellRanges")
    For i = 0 To n - 1
      target.addRangeAddress(sheet.getCellRangeByPosition(rects(4 * i), rects(4 * i + 1), rects(4 * i + 2), rects(4 * i + 3)).getRangeAddress(), False)
    Next i
  End If
  target.setPropertyValues(names, typed)
End Sub

Function RowSpans(sheet As Object, ByVal row As Long) As String
  Dim cursor As Object
  Dim a As Variant
  Dim lastColumn As Long, col As Long
  Dim spans As String
  On Error GoTo Failed
  cursor = sheet.createCursor()
  cursor.gotoEndOfUsedArea(False)
  lastColumn = cursor.getRangeAddress().EndColumn
  spans = ""
  col = 0
  Do While col <= lastColumn
    cursor = sheet.createCursorByRange(sheet.getCellByPosition(col, row))
    cursor.collapseToMergedArea()
    a = cursor.getRangeAddress()
    If a.EndColumn > col And a.StartRow = row And a.EndRow = row Then spans = spans & col & "," & a.EndColumn & ";"
    If a.EndColumn > col Then col = a.EndColumn
    col = col + 1
  Loop
  RowSpans = spans
  Exit Function
Failed:
  RowSpans = "!" & Error$
End Function
)";

// Caches the two script handles together with the context they were obtained from. ready()
// compares that context with the office's current one to decide whether to set up again.
struct Scripts {
  uno::Reference<uno::XComponentContext> context;  // of the connection they were set up for
  // Empty references mean Basic is unavailable on this connection; ready() needs both to be set.
  uno::Reference<css::script::provider::XScript> run, spans;
};
// Never destroyed: at exit the connection its references belong to may be gone already.
Scripts& scripts = *new Scripts;

uno::Reference<css::script::provider::XScript> script(
    const uno::Reference<css::script::provider::XScriptProvider>& provider, const char* name) {
  // Builds vnd.sun.star.script:<library>.<module>.<function>?language=Basic&location=application,
  // the application-wide library where setUp put the module.
  return provider->getScript(ou(QStringLiteral("vnd.sun.star.script:%1.%2.%3?language=Basic&location=application")
                                    .arg(QLatin1String(kLibrary), QLatin1String(kModule), QLatin1String(name))));
}

void setUp(const uno::Reference<uno::XComponentContext>& context) {
  // The context is recorded before anything can fail. After a failure the context still matches,
  // so ready() does not try setUp again on the same connection and keeps using the local path.
  scripts = {context, {}, {}};
  try {
    uno::Reference<css::script::XLibraryContainer> libraries(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.script.ApplicationScriptLibraryContainer",
                                                                context),
        uno::UNO_QUERY_THROW);
    const rtl::OUString library = rtl::OUString::createFromAscii(kLibrary);
    const rtl::OUString module = rtl::OUString::createFromAscii(kModule);
    // The library is created when missing and loaded so its modules can be listed and changed.
    if (!libraries->hasByName(library)) libraries->createLibrary(library);
    libraries->loadLibrary(library);
    uno::Reference<css::container::XNameContainer> modules(libraries->getByName(library), uno::UNO_QUERY_THROW);
    const uno::Any source(rtl::OUString::createFromAscii(kSource));
    // An existing module is replaced, so the office always runs the source in kSource.
    if (modules->hasByName(module)) modules->replaceByName(module, source);
    else modules->insertByName(module, source);
    uno::Reference<css::script::provider::XScriptProviderFactory> factory(
        context->getValueByName("/singletons/com.sun.star.script.provider.theMasterScriptProviderFactory"),
        uno::UNO_QUERY_THROW);
    // The provider is made with an empty-string context; the scripts are looked up with
    // location=application.
    const auto provider = factory->createScriptProvider(uno::Any(rtl::OUString()));
    scripts.run = script(provider, "RunBatch");
    scripts.spans = script(provider, "RowSpans");
  } catch (const uno::Exception&) {
    // An office without Basic: every call goes on its own, as before.
    scripts.run.clear();
    scripts.spans.clear();
  }
}

QString invoke(const uno::Reference<css::script::provider::XScript>& script, const uno::Sequence<uno::Any>& args,
               const QString& what) {
  // The script's return value is taken as a string. A return that is not a string leaves the
  // answer empty.
  return guarded(what, [&] {
    uno::Sequence<sal_Int16> outIndexes;
    uno::Sequence<uno::Any> out;
    rtl::OUString answer;
    script->invoke(args, outIndexes, out) >>= answer;
    return qs(answer);
  });
}

// Basic words an office exception as "<an exception occurred>\nType: <class>\nMessage: <message>.": the
// message alone is the office's reason, as a call of our own would have reported it.
[[noreturn]] void fail(const QString& what, QString reason) {
  // "Message:" is 8 characters long. "…\nMessage: Access denied." becomes "Access denied", with
  // the trailing period or ideographic full stop dropped before plainOfficeReason words it.
  if (const qsizetype message = reason.indexOf(QLatin1String("Message:")); message >= 0) {
    reason = reason.mid(message + 8).trimmed();
    if (reason.endsWith(QChar(0x3002)) || reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  }
  throw Error(QStringLiteral("表計算アプリケーションの操作に失敗しました(%1)。\n%2").arg(what, plainOfficeReason(reason)));
}

bool ready() {
  // The cheap switches are checked first, so neither plain writes nor a disabled batch ever touch
  // the office context.
  if (plainWrites || !enabled) return false;
  const auto context = Office::instance().context();
  // No context means no office connection yet; the local path then makes its own calls.
  if (!context.is()) return false;
  if (scripts.context.get() != context.get()) setUp(context);
  return scripts.run.is() && scripts.spans.is();
}

void runInOffice(const std::vector<Op>& ops, const QString& what) {
  uno::Sequence<uno::Any> batch(static_cast<sal_Int32>(ops.size()));
  // Each op becomes the 7-element array RunBatch expects. RunBatch reads kind 0 to 6 as formula,
  // text, formulas, texts, merge, unmerge and format, so Op's kind values must keep that
  // numbering.
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    uno::Sequence<uno::Any> args(7);
    args[0] <<= static_cast<sal_Int16>(op.kind);
    args[1] <<= op.sheet;
    args[2] <<= static_cast<sal_Int32>(op.rect.col0);
    args[3] <<= static_cast<sal_Int32>(op.rect.row0);
    args[4] <<= static_cast<sal_Int32>(op.rect.col1);
    args[5] <<= static_cast<sal_Int32>(op.rect.row1);
    args[6] = op.data;
    batch[static_cast<sal_Int32>(i)] <<= args;
  }
  // The whole batch is the script's single argument, so the batch costs one call into the office.
  uno::Sequence<uno::Any> args(1);
  args[0] <<= batch;
  const QString answer = invoke(scripts.run, args, what);
  // An empty answer means every op ran.
  if (answer.isEmpty()) return;
  bool known = false;
  // "3|Message: …" gives index 3 and the rest as the reason. section(1) keeps everything after the
  // first '|', so a reason containing '|' stays whole. The ops before the failing one have already
  // taken effect.
  const int failed = answer.section(QLatin1Char('|'), 0, 0).toInt(&known);
  const QString reason = answer.section(QLatin1Char('|'), 1);
  if (known && failed >= 0 && size_t(failed) < ops.size()) {
    const Op& op = ops[size_t(failed)];
    // The failing op's own wording wins; otherwise the message names its range followed by the
    // batch's wording.
    fail(op.what.isEmpty() ? QStringLiteral("%1 の%2").arg(rectName(op.rect), what) : op.what, reason);
  }
  // An index that cannot be read or is out of range puts the failure on the batch as a whole.
  fail(what, reason);
}

std::vector<std::pair<int, int>> spansInOffice(const uno::Reference<css::sheet::XSpreadsheet>& sheet, int row,
                                               const QString& what) {
  uno::Sequence<uno::Any> args(2);
  args[0] <<= sheet;
  args[1] <<= static_cast<sal_Int32>(row);
  const QString answer = invoke(scripts.spans, args, what);
  // A leading '!' marks RowSpans' error answer.
  if (answer.startsWith(QLatin1Char('!'))) fail(what, answer.mid(1));
  std::vector<std::pair<int, int>> spans;
  // "0,2;5,6;" gives the pairs (0,2) and (5,6). Any piece that is not two integers fails with the
  // whole answer as the reason.
  for (const QString& span : answer.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    bool first = false, last = false;
    const int from = span.section(QLatin1Char(','), 0, 0).toInt(&first);
    const int to = span.section(QLatin1Char(','), 1, 1).toInt(&last);
    if (!first || !last) fail(what, answer);
    spans.emplace_back(from, to);
  }
  return spans;
}

// The same calls, each on its own.
void runHere(const std::vector<Op>& ops, const QString& what) {
  for (const Op& op : ops) {
    const CellRect& r = op.rect;
    // Each op is guarded on its own, so a failure names that op and stops at it, leaving the
    // earlier ops applied, as in RunBatch.
    guarded(op.what.isEmpty() ? QStringLiteral("%1 の%2").arg(rectName(r), what) : op.what, [&] {
      switch (op.kind) {
        case Op::Formula:
          op.sheet->getCellByPosition(r.col0, r.row0)->setFormula(op.data.get<rtl::OUString>());
          break;
        case Op::Text:
          uno::Reference<css::text::XTextRange>(op.sheet->getCellByPosition(r.col0, r.row0), uno::UNO_QUERY_THROW)
              ->setString(op.data.get<rtl::OUString>());
          break;
        case Op::Formulas:
          uno::Reference<css::sheet::XCellRangeFormula>(
              op.sheet->getCellRangeByPosition(r.col0, r.row0, r.col1, r.row1), uno::UNO_QUERY_THROW)
              ->setFormulaArray(op.data.get<uno::Sequence<uno::Sequence<rtl::OUString>>>());
          break;
        case Op::Texts:
          uno::Reference<css::sheet::XCellRangeData>(op.sheet->getCellRangeByPosition(r.col0, r.row0, r.col1, r.row1),
                                                     uno::UNO_QUERY_THROW)
              ->setDataArray(op.data.get<uno::Sequence<uno::Sequence<uno::Any>>>());
          break;
        case Op::Merge:
        case Op::Unmerge: {
          // Merged areas the range meets are taken in: the office would otherwise ignore the merge.
          auto cursor = op.sheet->createCursorByRange(uno::Reference<css::sheet::XSheetCellRange>(
              op.sheet->getCellRangeByPosition(r.col0, r.row0, r.col1, r.row1), uno::UNO_QUERY_THROW));
          cursor->collapseToMergedArea();
          const auto at = uno::Reference<css::sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
          uno::Reference<css::util::XMergeable> mergeable(cursor, uno::UNO_QUERY_THROW);
          // Unmerge always clears the area; Merge first clears a merged area that grew past the
          // range. For example, merging B2:C2 while B2:B3 is merged grows the cursor to B2:C3,
          // unmerges it, then merges all of B2:C3.
          if (op.kind == Op::Unmerge || at.StartColumn != r.col0 || at.StartRow != r.row0 || at.EndColumn != r.col1 ||
              at.EndRow != r.row1)
            mergeable->merge(false);
          if (op.kind == Op::Merge) mergeable->merge(true);
          break;
        }
        case Op::Format: {
          // The layout comes from formatData: document, corners, names, type names and values. The
          // type names at index 3 are used only by the Basic path.
          const auto data = op.data.get<uno::Sequence<uno::Any>>();
          const auto corners = data[1].get<uno::Sequence<sal_Int32>>();
          const auto names = data[2].get<uno::Sequence<rtl::OUString>>();
          const auto values = data[4].get<uno::Sequence<uno::Any>>();
          if (corners.getLength() == 4) {  // one call costs less than collecting
            uno::Reference<css::beans::XMultiPropertySet>(
                op.sheet->getCellRangeByPosition(corners[0], corners[1], corners[2], corners[3]), uno::UNO_QUERY_THROW)
                ->setPropertyValues(names, values);
            break;
          }
          // CellRangeAddress needs the sheet's index, taken from the sheet's own range address.
          const sal_Int16 sheet =
              uno::Reference<css::sheet::XCellRangeAddressable>(op.sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet;
          // Four corners per rectangle: corners of length 8 give two addresses.
          uno::Sequence<css::table::CellRangeAddress> addresses(corners.getLength() / 4);
          for (sal_Int32 i = 0; i < addresses.getLength(); ++i)
            addresses[i] = css::table::CellRangeAddress(sheet, corners[4 * i], corners[4 * i + 1], corners[4 * i + 2],
                                                        corners[4 * i + 3]);
          // The document serves as the factory for the SheetCellRanges container.
          uno::Reference<css::lang::XMultiServiceFactory> factory(data[0], uno::UNO_QUERY_THROW);
          uno::Reference<css::sheet::XSheetCellRangeContainer> ranges(
              factory->createInstance("com.sun.star.sheet.SheetCellRanges"), uno::UNO_QUERY_THROW);
          ranges->addRangeAddresses(addresses, false);  // kept apart: each range takes the setting on its own
          uno::Reference<css::beans::XMultiPropertySet>(ranges, uno::UNO_QUERY_THROW)->setPropertyValues(names, values);
          break;
        }
      }
    });
  }
}

// One cursor walks the row from area to area.
std::vector<std::pair<int, int>> spansHere(const uno::Reference<css::sheet::XSpreadsheet>& sheet, int row,
                                           const QString& what) {
  // Stays empty when the sheet's used area is a single column, since no area can then be wider
  // than one column.
  std::vector<std::pair<int, int>> spans;
  guarded(what, [&] {
    auto cursor = sheet->createCursor();
    uno::Reference<css::sheet::XCellRangeAddressable> addressable(cursor, uno::UNO_QUERY_THROW);
    uno::Reference<css::table::XCellCursor> mover(cursor, uno::UNO_QUERY_THROW);
    // The end of the used area gives the last column worth visiting; columns beyond it are never
    // checked.
    uno::Reference<css::sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
    auto at = addressable->getRangeAddress();
    const int lastColumn = at.EndColumn;
    for (int col = 0; col <= lastColumn;) {
      // gotoOffset moves relative to the cursor's current top-left corner, so the offset is
      // computed from the last address read.
      mover->gotoOffset(col - at.StartColumn, row - at.StartRow);
      if (at.EndColumn != at.StartColumn || at.EndRow != at.StartRow) cursor->collapseToSize(1, 1);  // a move keeps the size
      cursor->collapseToMergedArea();
      at = addressable->getRangeAddress();
      // Only merged areas that lie wholly in this row and span more than one column are reported.
      // An area that also covers other rows is still stepped over.
      if (at.EndColumn > col && at.StartRow == row && at.EndRow == row) spans.emplace_back(col, at.EndColumn);
      // The walk jumps past the area just found: at column 2 with a merge of C to E, the next
      // column looked at is 5.
      col = std::max<int>(col, at.EndColumn) + 1;
    }
  });
  return spans;
}

}  // namespace

// Packs everything a format op needs into one Any that both paths read. It holds the document, the
// corners flattened four per rectangle (col0, row0, col1, row1), the property names, each value's
// UNO type name and the values. The type names let the Basic side rebuild each value's type with
// CreateUnoValue.
uno::Any formatData(const uno::Reference<uno::XInterface>& document, const std::vector<CellRect>& ranges,
                    const uno::Sequence<rtl::OUString>& names, const uno::Sequence<uno::Any>& values) {
  uno::Sequence<sal_Int32> corners(static_cast<sal_Int32>(4 * ranges.size()));
  for (size_t i = 0; i < ranges.size(); ++i) {
    const CellRect& r = ranges[i];
    corners[sal_Int32(4 * i)] = r.col0;
    corners[sal_Int32(4 * i + 1)] = r.row0;
    corners[sal_Int32(4 * i + 2)] = r.col1;
    corners[sal_Int32(4 * i + 3)] = r.row1;
  }
  uno::Sequence<rtl::OUString> types(values.getLength());
  for (sal_Int32 i = 0; i < values.getLength(); ++i) types[i] = values[i].getValueType().getTypeName();
  uno::Sequence<uno::Any> data(5);
  data[0] <<= document;
  data[1] <<= corners;
  data[2] <<= names;
  data[3] <<= types;
  data[4] <<= values;
  return uno::Any(data);
}

void run(const std::vector<Op>& ops, const QString& what) {
  // An empty list returns without calling ready(), so it neither sets up scripts nor touches the
  // office.
  if (ops.empty()) return;
  if (ready()) runInOffice(ops, what);
  else runHere(ops, what);
}

// Gives (first, last) 0-based column pairs of the merged areas lying within this single row, from
// left to right.
std::vector<std::pair<int, int>> rowMergeSpans(const uno::Reference<css::sheet::XSpreadsheet>& sheet, int row) {
  const QString what = QStringLiteral("行の結合の確認");
  return ready() ? spansInOffice(sheet, row, what) : spansHere(sheet, row, what);
}

}  // namespace automation::lo::batch
