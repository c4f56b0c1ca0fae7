#pragma once
// The writes of a flush, as one batch. Every call from this program into a workbook waits for the office to
// hand it to the thread that owns the documents, which costs about 0.2 ms however small the call; a batch
// given to the office's own Basic in one call pays that once. The Basic module lives in our own profile and
// is written anew at each connection, so it is always this program's. Without it (an office that cannot
// run it, plain writes, setOfficeBatches(false)) the same calls go to the office one by one.
#include "automation/Convert.h"
#include "automation/lo/Uno.h"

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <utility>
#include <vector>

namespace automation::lo::batch {

struct Op {
  enum Kind { Formula = 0, Text = 1, Formulas = 2, Texts = 3, Merge = 4, Unmerge = 5, Format = 6 };
  Kind kind;
  uno::Reference<css::sheet::XSpreadsheet> sheet;
  CellRect rect;
  // Formula, Text: the OUString of the cell; Formulas: Sequence<Sequence<OUString>>; Texts: Sequence<Sequence<Any>>;
  // Format: formatData().
  uno::Any data;
  QString what;  // names the op in a failure; empty: its cells and the batch's `what`
};

// A Format op's data: the properties set on each of the ranges (each on its own, never joined).
uno::Any formatData(const uno::Reference<uno::XInterface>& document, const std::vector<CellRect>& ranges,
                    const uno::Sequence<rtl::OUString>& names, const uno::Sequence<uno::Any>& values);

// Set: batches may run in the office (setOfficeBatches).
extern bool enabled;

// Runs the ops in order: a value as typed (setFormula), a text as it stands (setString), merges taking in the
// merged areas they meet. A failure throws Error naming the failing op (its `what`, else its cells and `what`).
void run(const std::vector<Op>& ops, const QString& what);
// The column spans (0-based, first and last column) of the merged areas that lie in 0-based `row` alone.
std::vector<std::pair<int, int>> rowMergeSpans(const uno::Reference<css::sheet::XSpreadsheet>& sheet, int row);

}  // namespace automation::lo::batch
