// The format flush: each office call costs a round trip and a repaint of its cells, so formats with
// one setting go out as one call over all their ranges.
#include "automation/lo/LoDocument.h"
#include "automation/lo/InOffice.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetCellRange.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCellCursor.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <algorithm>
#include <cstring>

namespace automation::lo {

using css::sheet::XSpreadsheet;

namespace {

bool overlap(const CellRect& a, const CellRect& b) {
  return a.col0 <= b.col1 && b.col0 <= a.col1 && a.row0 <= b.row1 && b.row0 <= a.row1;
}

// The cell sides a border setting over `r` changes, as (side, cells): 0 left, 1 right, 2 top, 3 bottom. The
// lines between the cells are the sides of the cells on both of their sides.
std::vector<std::pair<int, CellRect>> borderEdges(const CellRect& r, const uno::Any& value) {
  css::table::TableBorder2 b;
  if (!(value >>= b)) return {{0, r}, {1, r}, {2, r}, {3, r}};
  std::vector<std::pair<int, CellRect>> edges;
  if (b.IsLeftLineValid) edges.push_back({0, {r.col0, r.row0, r.col0, r.row1}});
  if (b.IsRightLineValid) edges.push_back({1, {r.col1, r.row0, r.col1, r.row1}});
  if (b.IsTopLineValid) edges.push_back({2, {r.col0, r.row0, r.col1, r.row0}});
  if (b.IsBottomLineValid) edges.push_back({3, {r.col0, r.row1, r.col1, r.row1}});
  if (b.IsVerticalLineValid && r.col1 > r.col0) {
    edges.push_back({0, {r.col0 + 1, r.row0, r.col1, r.row1}});
    edges.push_back({1, {r.col0, r.row0, r.col1 - 1, r.row1}});
  }
  if (b.IsHorizontalLineValid && r.row1 > r.row0) {
    edges.push_back({2, {r.col0, r.row0 + 1, r.col1, r.row1}});
    edges.push_back({3, {r.col0, r.row0, r.col1, r.row1 - 1}});
  }
  return edges;
}

bool bordersMeet(const CellRect& a, const uno::Any& av, const CellRect& b, const uno::Any& bv) {
  for (const auto& [side, cells] : borderEdges(a, av))
    for (const auto& [otherSide, otherCells] : borderEdges(b, bv))
      if (side == otherSide && overlap(cells, otherCells)) return true;
  return false;
}

}  // namespace

void DocState::applyFormats() {
  const auto formats = std::move(formats_);
  formats_.clear();
  auto sameSetting = [](const PendingFormat& a, const PendingFormat& b) {
    if (a.sheet.get() != b.sheet.get() || a.kind != b.kind || a.properties.size() != b.properties.size()) return false;
    for (size_t i = 0; i < a.properties.size(); ++i)
      if (std::strcmp(a.properties[i].first, b.properties[i].first) != 0 || a.properties[i].second != b.properties[i].second)
        return false;
    return true;
  };
  // Whether the order of the two matters: they touch the same cells with the same property, or one merges.
  auto ordered = [](const PendingFormat& a, const PendingFormat& b) {
    if (a.sheet.get() != b.sheet.get() || !overlap(a.rect, b.rect)) return false;
    if (a.kind != PendingFormat::Set && b.kind != PendingFormat::Set) return true;
    // A merge leaves each cell's own settings, borders too, as they are, whichever comes first.
    if (a.kind != PendingFormat::Set || b.kind != PendingFormat::Set) return false;
    for (const auto& p : a.properties)
      for (const auto& q : b.properties)
        if (std::strcmp(p.first, q.first) == 0 &&
            (std::strcmp(p.first, "TableBorder2") != 0 || bordersMeet(a.rect, p.second, b.rect, q.second)))
          return true;
    return false;
  };

  // Groups are applied in the order they first appear; a format that must follow one of another group
  // already collected sends the collected groups out first.
  QHash<const void*, sal_Int16> sheetIndexes;
  std::vector<FormatGroup> groups;
  std::vector<const PendingFormat*> collected;
  auto send = [&] {
    for (const FormatGroup& g : groups) apply(g, sheetIndexes);
    groups.clear();
    collected.clear();
  };
  for (const PendingFormat& f : formats) {
    for (const PendingFormat* c : collected)
      if (ordered(*c, f) && (f.kind != PendingFormat::Set || !sameSetting(*c, f))) {
        send();
        break;
      }
    auto group = std::find_if(groups.begin(), groups.end(), [&](const FormatGroup& g) { return sameSetting(*g.first, f); });
    if (group == groups.end()) groups.push_back({&f, {f.rect}});
    else group->rects.push_back(f.rect);
    collected.push_back(&f);
  }
  send();
}

void DocState::apply(const FormatGroup& group, QHash<const void*, sal_Int16>& sheetIndexes) {
  const PendingFormat& f = *group.first;
  if (f.kind != PendingFormat::Set) {
    if (inoffice::ready()) {
      std::vector<inoffice::Op> ops;
      for (const CellRect& r : group.rects)
        ops.push_back({f.kind == PendingFormat::Merge ? inoffice::Op::Merge : inoffice::Op::Unmerge, f.sheet, r, {}});
      return inoffice::run(ops, QStringLiteral("結合"));
    }
    guarded(QStringLiteral("セルの結合"), [&] {
      // One cursor walks the ranges: a new one for each would cost three more office calls.
      auto cursor = f.sheet->createCursor();
      uno::Reference<css::sheet::XCellRangeAddressable> addressable(cursor, uno::UNO_QUERY_THROW);
      uno::Reference<css::util::XMergeable> mergeable(cursor, uno::UNO_QUERY_THROW);
      uno::Reference<css::table::XCellCursor> mover(cursor, uno::UNO_QUERY_THROW);
      cursor->collapseToSize(1, 1);  // from the whole sheet to A1, where it can move
      auto at = addressable->getRangeAddress();
      const MergeCursor walker{cursor, mover, addressable, mergeable};
      // Ranges that overlap go in the order they were given, each with its look.
      bool apart = true;
      for (size_t i = 0; i < group.rects.size() && apart; ++i)
        for (size_t j = 0; j < i && apart; ++j) apart = !overlap(group.rects[i], group.rects[j]);
      if (f.kind != PendingFormat::Merge || !apart) {
        for (const CellRect& r : group.rects) merge(f, r, walker, at);
        return;
      }
      // Rows of new merges that meet no merged area yet (as rows just inserted) are merged without a
      // look at each range first: one look at the rows saves two office calls per range.
      std::vector<CellRect> rects = group.rects;
      std::stable_sort(rects.begin(), rects.end(), [](const CellRect& a, const CellRect& b) { return a.row0 < b.row0; });
      auto mergeRows = [&](size_t from, size_t to, auto& self) -> void {
        CellRect box = rects[from];
        for (size_t i = from; i < to; ++i) {
          box = {std::min(box.col0, rects[i].col0), std::min(box.row0, rects[i].row0), std::max(box.col1, rects[i].col1),
                 std::max(box.row1, rects[i].row1)};
        }
        if (to - from > 1) {
          mover->gotoOffset(box.col0 - at.StartColumn, box.row0 - at.StartRow);
          cursor->collapseToSize(box.width(), box.height());
          const bool merged = mergeable->getIsMerged();
          cursor->collapseToMergedArea();
          at = addressable->getRangeAddress();
          if (!merged && at.StartColumn == box.col0 && at.StartRow == box.row0 && at.EndColumn == box.col1 &&
              at.EndRow == box.row1) {
            // The ranges are apart, so their order does not matter: by size, the cursor keeps its size from
            // one range to the next (a move keeps it) and is sized only when that changes.
            std::stable_sort(rects.begin() + from, rects.begin() + to, [](const CellRect& a, const CellRect& b) {
              return std::make_pair(a.width(), a.height()) < std::make_pair(b.width(), b.height());
            });
            for (size_t i = from; i < to; ++i) {
              const CellRect& r = rects[i];
              guarded(QStringLiteral("%1 の結合").arg(rectName(r)), [&] {
                mover->gotoOffset(r.col0 - at.StartColumn, r.row0 - at.StartRow);
                if (at.EndColumn - at.StartColumn + 1 != r.width() || at.EndRow - at.StartRow + 1 != r.height())
                  cursor->collapseToSize(r.width(), r.height());
                mergeable->merge(true);
              });
              at = css::table::CellRangeAddress(at.Sheet, r.col0, r.row0, r.col1, r.row1);
            }
            return;
          }
          // Rows that already hold merged areas: each row on its own, then each range with its look.
          size_t first = from;
          while (first < to && rects[first].row0 == rects[from].row0 && rects[first].row1 == rects[from].row1) ++first;
          if (first < to) {
            for (size_t i = from; i < to;) {
              size_t j = i;
              while (j < to && rects[j].row0 == rects[i].row0 && rects[j].row1 == rects[i].row1) ++j;
              self(i, j, self);
              i = j;
            }
            return;
          }
        }
        for (size_t i = from; i < to; ++i) merge(f, rects[i], walker, at);
      };
      // Runs of ranges over touching rows.
      for (size_t i = 0; i < rects.size();) {
        size_t j = i + 1;
        int lastRow = rects[i].row1;
        while (j < rects.size() && rects[j].row0 <= lastRow + 1) lastRow = std::max(lastRow, rects[j++].row1);
        mergeRows(i, j, mergeRows);
        i = j;
      }
    });
    return;
  }
  uno::Sequence<rtl::OUString> names(f.properties.size());
  uno::Sequence<uno::Any> values(f.properties.size());
  for (size_t i = 0; i < f.properties.size(); ++i) {
    names[i] = rtl::OUString::createFromAscii(f.properties[i].first);
    values[i] = f.properties[i].second;
  }
  guarded(group.rects.size() == 1 ? QStringLiteral("%1 の%2").arg(rectName(group.rects[0]), f.what) : f.what, [&] {
    if (group.rects.size() == 1) {  // one call costs less than collecting
      const CellRect& r = group.rects[0];
      uno::Reference<css::beans::XMultiPropertySet>(f.sheet->getCellRangeByPosition(r.col0, r.row0, r.col1, r.row1),
                                                    uno::UNO_QUERY_THROW)
          ->setPropertyValues(names, values);
      return;
    }
    auto index = sheetIndexes.find(f.sheet.get());
    if (index == sheetIndexes.end())
      index = sheetIndexes.insert(
          f.sheet.get(),
          uno::Reference<css::sheet::XCellRangeAddressable>(f.sheet, uno::UNO_QUERY_THROW)->getRangeAddress().Sheet);
    uno::Sequence<css::table::CellRangeAddress> addresses(group.rects.size());
    for (size_t i = 0; i < group.rects.size(); ++i) {
      const CellRect& r = group.rects[i];
      addresses[i] = css::table::CellRangeAddress(*index, r.col0, r.row0, r.col1, r.row1);
    }
    uno::Reference<css::lang::XMultiServiceFactory> factory(component_, uno::UNO_QUERY_THROW);
    uno::Reference<css::sheet::XSheetCellRangeContainer> ranges(
        factory->createInstance("com.sun.star.sheet.SheetCellRanges"), uno::UNO_QUERY_THROW);
    ranges->addRangeAddresses(addresses, false);  // kept apart: each range takes the setting on its own
    uno::Reference<css::beans::XMultiPropertySet>(ranges, uno::UNO_QUERY_THROW)->setPropertyValues(names, values);
  });
}

void DocState::merge(const PendingFormat& format, const CellRect& rect, const MergeCursor& cursor,
                     css::table::CellRangeAddress& at) {
  guarded(QStringLiteral("%1 の結合").arg(rectName(rect)), [&] {
    cursor.mover->gotoOffset(rect.col0 - at.StartColumn, rect.row0 - at.StartRow);
    // A move keeps the cursor's size.
    if (at.EndColumn - at.StartColumn + 1 != rect.width() || at.EndRow - at.StartRow + 1 != rect.height())
      cursor.cursor->collapseToSize(rect.width(), rect.height());
    // Merged areas the range meets are taken in: the office would otherwise ignore the merge.
    cursor.cursor->collapseToMergedArea();
    at = cursor.address->getRangeAddress();
    const bool grown =
        at.StartColumn != rect.col0 || at.StartRow != rect.row0 || at.EndColumn != rect.col1 || at.EndRow != rect.row1;
    if (grown || format.kind == PendingFormat::Unmerge) cursor.mergeable->merge(false);
    if (format.kind == PendingFormat::Merge) cursor.mergeable->merge(true);
  });
}

}  // namespace automation::lo
