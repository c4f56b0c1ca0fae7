// The format flush: formats with one setting go out as one call over all their ranges, in the order that
// keeps what each call would have done.
#include "automation/lo/Batch.h"
#include "automation/lo/LoDocument.h"

#include <com/sun/star/table/TableBorder2.hpp>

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
  std::vector<FormatGroup> groups;
  std::vector<const PendingFormat*> collected;
  std::vector<batch::Op> ops;
  auto send = [&] {
    for (const FormatGroup& g : groups)
      for (batch::Op& op : opsOf(g)) ops.push_back(std::move(op));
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
  batch::run(ops, QStringLiteral("書式"));
}

std::vector<batch::Op> DocState::opsOf(const FormatGroup& group) const {
  const PendingFormat& f = *group.first;
  std::vector<batch::Op> ops;
  if (f.kind != PendingFormat::Set) {
    for (const CellRect& r : group.rects)
      ops.push_back({f.kind == PendingFormat::Merge ? batch::Op::Merge : batch::Op::Unmerge, f.sheet, r, {},
                     QStringLiteral("%1 の結合").arg(rectName(r))});
    return ops;
  }
  const auto [names, values] = namesAndValues(f.properties);
  ops.push_back({batch::Op::Format, f.sheet, group.rects[0], batch::formatData(component_, group.rects, names, values),
                 group.rects.size() == 1 ? QStringLiteral("%1 の%2").arg(rectName(group.rects[0]), f.what) : f.what});
  return ops;
}

}  // namespace automation::lo
