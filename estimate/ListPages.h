#pragma once
// The estimate sheet's page model: rows of the template's height counted down a page, the rows where a list
// goes on under a copy of its header, and where its lines then lie.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace estimate_pages {

// Rows of the template's height (0.45 cm) that an A4 landscape page holds at the size the sheet prints, scaled
// to the page's width (about 0.82).
constexpr int kRowsPerPage = 51;

// Rows where a list continues on a new page: each starts the page with a copy of the list's header rows, and
// the list's lines pass over it.
using PageStarts = std::vector<int>;

inline bool IsPageStart(const PageStarts& starts, int row) {
  return std::find(starts.begin(), starts.end(), row) != starts.end();
}

// Template rows a sheet row takes: more than one where a long name wraps.
using RowUnits = std::function<double(int)>;
inline double OneRow(int) { return 1; }

struct Pagination {
  PageStarts starts;
  double extraOnLast = 0;  // rows the taller rows of the last page add
};

// The pages a list needs whose page begins at `pageTop` and whose lines end above `end` (rows counted before
// the header copies go in), each later page giving its first row to the header.
inline Pagination Paginate(int pageTop, int end, const RowUnits& units = OneRow) {
  Pagination p;
  double used = 0;
  for (int row = pageTop; row < end; ++row) {
    const double u = units(row);
    if (used + u > kRowsPerPage + 0.01) {
      p.starts.push_back(row + static_cast<int>(p.starts.size()));
      used = 1;
      p.extraOnLast = 0;
    }
    used += u;
    p.extraOnLast += u - 1;
  }
  return p;
}

// The sheet row of `row` once the header copies of `starts` went in above it.
inline int AfterStarts(int row, const PageStarts& starts) {
  for (int start : starts)
    if (start <= row) ++row;
  return row;
}

// The sheet row of line `index` (from 0) of a list from row `top`.
inline int LineRow(int top, int index, const PageStarts& starts) {
  for (int row = top, i = 0;; ++row)
    if (!IsPageStart(starts, row) && i++ == index) return row;
}

// Rows `top` to `last` in pieces between the header copies, each framed on its own; one piece for a list
// that stays on its page, even an empty one.
inline std::vector<std::pair<int, int>> Pieces(int top, int last, const PageStarts& starts) {
  std::vector<std::pair<int, int>> pieces{{top, last}};
  for (int row : starts)
    if (row > pieces.back().first && row <= pieces.back().second) {
      const int end = pieces.back().second;
      pieces.back().second = row - 1;
      pieces.push_back({row + 1, end});
    }
  return pieces;
}

}  // namespace estimate_pages
