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

std::pair<uno::Sequence<rtl::OUString>, uno::Sequence<uno::Any>> namesAndValues(const DocState::Properties& properties) {
  uno::Sequence<rtl::OUString> names(properties.size());
  uno::Sequence<uno::Any> values(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) {
    names[i] = rtl::OUString::createFromAscii(properties[i].first);
    values[i] = properties[i].second;
  }
  return {names, values};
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
  // All of them in one batch when the office runs batches, in the same order.
  std::vector<inoffice::Op> batch;
  const bool inOffice = inoffice::ready();
  auto send = [&] {
    for (const FormatGroup& g : groups) {
      if (!inOffice) apply(g, sheetIndexes);
      else
        for (inoffice::Op& op : opsOf(g)) batch.push_back(std::move(op));
    }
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
  inoffice::run(batch, QStringLiteral("書式"));
}

std::vector<inoffice::Op> DocState::opsOf(const FormatGroup& group) const {
  const PendingFormat& f = *group.first;
  std::vector<inoffice::Op> ops;
  if (f.kind != PendingFormat::Set) {
    for (const CellRect& r : group.rects)
      ops.push_back({f.kind == PendingFormat::Merge ? inoffice::Op::Merge : inoffice::Op::Unmerge, f.sheet, r, {},
                     QStringLiteral("%1 の結合").arg(rectName(r))});
    return ops;
  }
  const auto [names, values] = namesAndValues(f.properties);
  ops.push_back({inoffice::Op::Format, f.sheet, group.rects[0], inoffice::formatData(component_, group.rects, names, values),
                 group.rects.size() == 1 ? QStringLiteral("%1 の%2").arg(rectName(group.rects[0]), f.what) : f.what});
  return ops;
}

void DocState::apply(const FormatGroup& group, QHash<const void*, sal_Int16>& sheetIndexes) {
  const PendingFormat& f = *group.first;
  if (f.kind != PendingFormat::Set) {
    guarded(QStringLiteral("セルの結合"), [&] {
      // One cursor walks the ranges: a new one for each would cost three more office calls.
      auto cursor = f.sheet->createCursor();
      uno::Reference<css::sheet::XCellRangeAddressable> addressable(cursor, uno::UNO_QUERY_THROW);
      uno::Reference<css::util::XMergeable> mergeable(cursor, uno::UNO_QUERY_THROW);
      uno::Reference<css::table::XCellCursor> mover(cursor, uno::UNO_QUERY_THROW);
      cursor->collapseToSize(1, 1);  // from the whole sheet to A1, where it can move
      auto at = addressable->getRangeAddress();
      const MergeCursor walker{cursor, mover, addressable, mergeable};
      for (const CellRect& r : group.rects) merge(f, r, walker, at);
    });
    return;
  }
  const auto [names, values] = namesAndValues(f.properties);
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
