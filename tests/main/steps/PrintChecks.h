#pragma once
// What a reader of a printed sheet meets: text that needs more room than its cell gives (the office cuts
// it, or rounds a number to fit), values not printed where their cell lies, tables continued on a page
// without their header. Each finding names the sheet, the cell and the text.
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "tests/main/steps/SheetLayout.h"

namespace printcheck {

struct Finding {
  QString sheet, cell, kind, text, detail;
  std::string str() const {
    return (sheet + u' ' + cell + QStringLiteral(" [") + kind + QStringLiteral("] \"") + text + QStringLiteral("\" ") + detail)
        .toStdString();
  }
};

// Kinds of finding.
inline const QString kClipped = QStringLiteral("clipped");    // text needs more room than it is given
inline const QString kBroken = QStringLiteral("broken");      // wrapped inside a word
inline const QString kShrunk = QStringLiteral("shrunk");      // shrunk to fit below the sheet's floor
inline const QString kMisplaced = QStringLiteral("misplaced");  // not printed where its cell lies
inline const QString kHeaderless = QStringLiteral("headerless");  // table continued without its header
inline const QString kHidden = QStringLiteral("hidden");      // a text under a merge, never printed
inline const QString kSmall = QStringLiteral("small");        // printed below the sheet's floor
inline const QString kFigure = QStringLiteral("figure");      // a figure printed other than designed

inline QString NoSpace(QString s) { return s.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]"))); }

constexpr double kMmPerPoint = 25.4 / 72;

// Width and line spacing of a text in the cell's font, in points, measured as if at 72 dpi.
class Measure {
 public:
  explicit Measure(const layout::Cell& c) : font_(c.font.isEmpty() ? QStringLiteral("Noto Sans CJK JP") : c.font) {
    font_.setPointSizeF(kScale * c.points);
    font_.setBold(c.bold);
    font_.setHintingPreference(QFont::PreferNoHinting);
    device_.setDotsPerMeterX(std::lround(72 / 0.0254));
    device_.setDotsPerMeterY(std::lround(72 / 0.0254));
    points_ = c.points;
  }
  double width(const QString& text) const { return QFontMetricsF(font_, &device_).horizontalAdvance(text) / kScale; }
  double lineSpacing() const { return QFontMetricsF(font_, &device_).lineSpacing() / kScale; }
  // Lines of a paragraph wrapped in `width` points, as the office breaks them: at word ends, else anywhere.
  QStringList wrap(const QString& text, double width) const {
    QTextLayout l(text, font_, const_cast<QImage*>(&device_));
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    l.setTextOption(o);
    l.beginLayout();
    QStringList lines;
    for (QTextLine line = l.createLine(); line.isValid(); line = l.createLine()) {
      line.setLineWidth(width * kScale);
      lines << text.mid(line.textStart(), line.textLength());
    }
    l.endLayout();
    return lines;
  }
  // Height a text of `lines` lines needs: the spacing between lines, and one glyph's height on the last.
  double height(int lines) const { return (lines - 1) * lineSpacing() + points_; }

 private:
  static constexpr double kScale = 10;  // measured large, so that no rounding to whole pixels counts
  QFont font_;
  QImage device_{1, 1, QImage::Format_RGB32};
  double points_ = 10;
};

// A line break inside a word: between two Latin letters, digits or signs (a part number's hyphen too),
// or a line that keeps a single character of a longer text.
inline bool BreaksAWord(const QStringList& lines) {
  const auto latin = [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; };
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const QString a = lines[i].trimmed(), b = lines[i + 1].trimmed();
    if (a.isEmpty() || b.isEmpty()) continue;
    const QChar last = a.back(), first = b.front();
    if (latin(last) && latin(first) && last != u'+' && last != u'/') return true;
  }
  if (lines.size() > 1)
    for (const QString& l : lines)
      if (l.trimmed().size() == 1) return true;
  return false;
}

// Right of the used area nothing prints: the last column that holds anything.
inline int LastColumn(const layout::Sheet& s) {
  int last = 0;
  for (const layout::Cell& c : s.cells) last = std::max(last, c.col + c.cols - 1);
  return last;
}

// Whether the columns beside a cell are free (shown or not, empty and unmerged) for `extra` mm of text.
inline bool FreeBeside(const layout::Sheet& s, const layout::Cell& c, double extra, int step, int lastCol) {
  for (int col = step > 0 ? c.col + c.cols : c.col - 1; extra > 0.05; col += step) {
    if (col < 0 || col > lastCol) return false;
    for (int r = c.row; r < c.row + c.rows; ++r)
      if (s.cell(r, col)) return false;
    extra -= s.colHidden[col] ? 0 : s.widths[col];
  }
  return true;
}

// Every shown cell's text against the room its cell (or merged area) gives, in its font. `floor`: the
// smallest size in points a text may be shrunk to.
inline std::vector<Finding> Fit(const layout::Sheet& s, double floor) {
  std::vector<Finding> found;
  const int lastCol = LastColumn(s);
  for (const layout::Cell& c : s.cells) {
    if (c.text.trimmed().isEmpty()) continue;
    const QString where = layout::Address(c.row, c.col);
    if (c.covered) {
      if (s.shown(c.row, c.col)) found.push_back({s.name, where, kHidden, c.text, QStringLiteral("under a merged cell")});
      continue;
    }
    if (!s.shown(c.row, c.col)) continue;
    const Measure m(c);
    const double width = (s.width(c.col, c.cols) - 2 * c.padding) / kMmPerPoint;  // points
    const double height = s.height(c.row, c.rows) / kMmPerPoint;
    const QStringList paragraphs = c.text.split(u'\n');
    double needW = 0;
    for (const QString& p : paragraphs) needW = std::max(needW, m.width(p));
    if (c.shrink && !c.wrap) {
      const double size = c.points * std::min(1.0, width / needW);
      if (size < floor - 0.05)
        found.push_back({s.name, where, kShrunk, c.text, QStringLiteral("shrunk to %1 pt").arg(size, 0, 'f', 1)});
      continue;
    }
    if (c.wrap && !c.number) {  // numbers never wrap: the office rounds them to the width
      QStringList lines;
      bool broken = false;  // judged within each paragraph: a line break the text itself holds was chosen
      for (const QString& p : paragraphs) {
        const QStringList wrapped = m.wrap(p, width);
        broken = broken || BreaksAWord(wrapped);
        lines += wrapped;
      }
      const double needH = m.height(lines.size());
      if (needH > height + 0.5)
        found.push_back({s.name, where, kClipped, c.text,
                         QStringLiteral("needs %1 lines (%2 mm), the cell is %3 mm high: %4")
                             .arg(lines.size()).arg(needH * kMmPerPoint, 0, 'f', 1).arg(height * kMmPerPoint, 0, 'f', 1)
                             .arg(lines.join(u'|'))});
      else if (broken)
        found.push_back({s.name, where, kBroken, c.text, QStringLiteral("wraps as ") + lines.join(u'|')});
      continue;
    }
    const double needH = m.height(paragraphs.size());
    if (needH > height + 0.5) {
      found.push_back({s.name, where, kClipped, c.text,
                       QStringLiteral("needs %1 mm high, the cell is %2 mm").arg(needH * kMmPerPoint, 0, 'f', 1)
                           .arg(height * kMmPerPoint, 0, 'f', 1)});
      continue;
    }
    // Text starts inside its cell's margin and may use the far one; a number keeps both.
    const double room = c.number ? width : c.align == u"center" ? width + 2 * c.padding / kMmPerPoint
                                                                : width + c.padding / kMmPerPoint;
    if (needW <= room + 0.3) continue;
    const double extra = (needW - room) * kMmPerPoint;
    bool free = false;
    if (!c.number) {
      if (c.align == u"center") free = FreeBeside(s, c, extra / 2, -1, lastCol) && FreeBeside(s, c, extra / 2, 1, lastCol);
      else if (c.align == u"end" || c.align == u"right") free = FreeBeside(s, c, extra, -1, lastCol);
      else free = FreeBeside(s, c, extra, 1, lastCol);
    }
    if (!free)
      found.push_back({s.name, where, kClipped, c.text,
                       QStringLiteral("needs %1 mm, the cell gives %2 mm%3")
                           .arg(needW * kMmPerPoint, 0, 'f', 1).arg(room * kMmPerPoint, 0, 'f', 1)
                           .arg(c.number ? QStringLiteral(" (a number: the office rounds or shows ###)") : QString())});
  }
  return found;
}

// One word of a page's text layer, in points from the page's top left.
struct Word {
  double x0, y0, x1, y1;
  QString text;
  double cx() const { return (x0 + x1) / 2; }
  double cy() const { return (y0 + y1) / 2; }
};
struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
};

// The pages of `pdftotext -bbox` output.
inline std::vector<Page> Pages(const QString& bbox) {
  std::vector<Page> pages;
  static const QRegularExpression tag(QStringLiteral(
      "<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
      "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  for (auto it = tag.globalMatch(bbox); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), {}});
    } else if (!pages.empty()) {
      QString text = m.captured(7);
      text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
          .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""))
          .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
      pages.back().words.push_back({m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                                    m.captured(6).toDouble(), text});
    }
  }
  return pages;
}

// Where the sheet lies on its pages: x = ax + scale * mm across, y = ay[page] + scale * mm down. Found
// from the cells whose text stands once on the sheet and once in the print.
struct Placement {
  double scale = 0, ax = 0;
  std::vector<double> ay;  // NaN: no anchor on that page
  bool valid() const { return scale > 0; }
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return std::nan("");
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

inline bool RightAligned(const layout::Cell& c) { return c.align == u"end" || c.align == u"right" || (c.align.isEmpty() && c.number); }

inline Placement Place(const layout::Sheet& s, const std::vector<Page>& pages) {
  QHash<QString, int> onSheet, inPrint;
  for (const layout::Cell& c : s.cells)
    if (!c.covered) ++onSheet[NoSpace(c.text)];
  for (const Page& p : pages)
    for (const Word& w : p.words) ++inPrint[NoSpace(w.text)];
  struct Anchor { double sheetX, pageX, sheetY, pageY; int page; };
  std::vector<Anchor> anchors;
  for (const layout::Cell& c : s.cells) {
    const QString t = NoSpace(c.text);
    if (c.covered || c.wrap || t.isEmpty() || onSheet[t] != 1 || inPrint.value(t) != 1 || !s.shown(c.row, c.col)) continue;
    for (int p = 0; p < int(pages.size()); ++p)
      for (const Word& w : pages[p].words) {
        if (NoSpace(w.text) != t) continue;
        const double left = s.left(c.col), right = s.left(c.col + c.cols);
        const double cellY = (s.top(c.row) + s.top(c.row + c.rows)) / 2;
        if (c.align == u"center") anchors.push_back({(left + right) / 2, w.cx(), cellY, w.cy(), p});
        else if (RightAligned(c)) anchors.push_back({right - c.padding, w.x1, cellY, w.cy(), p});
        else anchors.push_back({left + c.padding, w.x0, cellY, w.cy(), p});
      }
  }
  Placement place;
  if (anchors.size() < 3) return place;
  // Least squares across, then again without the anchors that stray (text overflowing its cell).
  std::vector<bool> use(anchors.size(), true);
  for (int round = 0; round < 3; ++round) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < anchors.size(); ++i) {
      if (!use[i]) continue;
      const auto& a = anchors[i];
      n += 1, sx += a.sheetX, sy += a.pageX, sxx += a.sheetX * a.sheetX, sxy += a.sheetX * a.pageX;
    }
    if (n < 2 || n * sxx - sx * sx <= 0) return {};
    place.scale = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    place.ax = (sy - place.scale * sx) / n;
    for (size_t i = 0; i < anchors.size(); ++i)
      use[i] = std::abs(place.ax + place.scale * anchors[i].sheetX - anchors[i].pageX) < (round == 0 ? 20 : 4);
  }
  // Down each page: every cell whose text stands on the page in its column votes for where the page's
  // rows lie; the offset most cells agree on wins (a page repeats texts, but not their rows' order). Rows
  // printed at the top of every page lie elsewhere on later pages and do not vote.
  place.ay.assign(pages.size(), std::nan(""));
  for (int p = 0; p < int(pages.size()); ++p) {
    std::vector<double> offsets;
    for (const layout::Cell& c : s.cells) {
      const QString t = NoSpace(c.text);
      if (c.covered || c.wrap || t.isEmpty() || !s.shown(c.row, c.col)) continue;
      if (p > 0 && c.row >= s.headerFirst && c.row <= s.headerLast) continue;
      const double left = place.ax + place.scale * (s.left(c.col) + c.padding);
      const double right = place.ax + place.scale * (s.left(c.col + c.cols) - c.padding);
      const double cellY = (s.top(c.row) + s.top(c.row + c.rows)) / 2;
      for (const Word& w : pages[p].words) {
        if (NoSpace(w.text) != t) continue;
        const bool across = c.align == u"center" ? std::abs(w.cx() - (left + right) / 2) < 3
                            : RightAligned(c)    ? std::abs(w.x1 - right) < 3
                                                 : std::abs(w.x0 - left) < 3;
        if (across) offsets.push_back(w.cy() - place.scale * cellY);
      }
    }
    std::sort(offsets.begin(), offsets.end());
    int best = 0;
    for (size_t i = 0, j = 0; i < offsets.size(); ++i) {
      while (offsets[i] - offsets[j] > 2) ++j;
      if (int(i - j + 1) > best) {
        best = int(i - j + 1);
        place.ay[p] = Median(std::vector<double>(offsets.begin() + j, offsets.begin() + i + 1));
      }
    }
    if (best < 2) place.ay[p] = std::nan("");
  }
  return place;
}

// The words of one page inside a cell's area (across: overlapping it, or for wrapped text centred in it),
// in reading order.
inline std::vector<const Word*> WordsIn(const layout::Sheet& s, const layout::Cell& c, const Placement& place,
                                        const Page& page, double ay) {
  double left = s.left(c.col), right = s.left(c.col + c.cols);
  if (!c.wrap && !c.number) {  // text wider than its cell runs into the free cells beside it
    double need = 0;
    const Measure m(c);
    for (const QString& p : c.text.split(u'\n')) need = std::max(need, m.width(p) * kMmPerPoint + 2 * c.padding);
    const double extra = std::max(0.0, need - (right - left));
    if (c.align == u"center") left -= extra / 2, right += extra / 2;
    else if (RightAligned(c)) left -= extra;
    else right += extra;
  }
  const double x0 = place.ax + place.scale * left, x1 = place.ax + place.scale * right;
  const double y0 = ay + place.scale * s.top(c.row), y1 = ay + place.scale * s.top(c.row + c.rows);
  constexpr double kSlack = 1.5;  // points
  std::vector<const Word*> in;
  for (const Word& w : page.words) {
    if (w.cy() < y0 - kSlack || w.cy() > y1 + kSlack) continue;
    const bool across = c.wrap ? (w.cx() > x0 - kSlack && w.cx() < x1 + kSlack) : (w.x1 > x0 + 0.5 && w.x0 < x1 - 0.5);
    if (across) in.push_back(&w);
  }
  std::sort(in.begin(), in.end(), [](const Word* a, const Word* b) {
    if (std::abs(a->cy() - b->cy()) > 2) return a->cy() < b->cy();
    return a->x0 < b->x0;
  });
  return in;
}

// Every shown cell's text printed whole where the cell lies: a run of the words there reads exactly as
// the text (wrapped text over its lines). A number rounded, cut or moved elsewhere does not.
inline std::vector<Finding> Placed(const layout::Sheet& s, const std::vector<Page>& pages, const Placement& place) {
  std::vector<Finding> found;
  for (const layout::Cell& c : s.cells) {
    const QString t = NoSpace(c.text);
    if (c.covered || t.isEmpty() || !s.shown(c.row, c.col)) continue;
    bool printed = false, onAPage = false;
    QString seen;
    for (int p = 0; p < int(pages.size()) && !printed; ++p) {
      if (std::isnan(place.ay[p])) continue;
      const double y = place.ay[p] + place.scale * (s.top(c.row) + s.top(c.row + c.rows)) / 2;
      if (y < 0 || y > pages[p].height) continue;
      onAPage = true;
      const auto words = WordsIn(s, c, place, pages[p], place.ay[p]);
      QStringList texts;
      for (const Word* w : words) texts << NoSpace(w->text);
      seen = texts.join(u' ');
      for (int i = 0; i < texts.size() && !printed; ++i) {
        QString run;
        for (int j = i; j < texts.size() && run.size() < t.size(); ++j) run += texts[j];
        printed = run == t;
      }
    }
    if (!printed)
      found.push_back({s.name, layout::Address(c.row, c.col), kMisplaced, c.text,
                       onAPage ? QStringLiteral("printed there: \"%1\"").arg(seen) : QStringLiteral("on no page")});
  }
  return found;
}

// The page each shown row prints on (-1: none found), row by row from the top: a row lies on no page before
// the row above it, and after a page break the program placed, on a later one (the page above the break may
// end with blank paper where the row's place would seem to be).
inline std::vector<int> RowPages(const layout::Sheet& s, const std::vector<Page>& pages, const Placement& place) {
  std::vector<int> on(s.heights.size(), -1);
  int page = 0;
  bool broken = false;
  for (int r = 0; r < int(s.heights.size()); ++r) {
    broken = broken || (r < int(s.rowBreakBefore.size()) && s.rowBreakBefore[r] && r > 0);
    if (s.rowHidden[r]) continue;
    const double sheetY = (s.top(r) + s.top(r + 1)) / 2;
    for (int p = page + (broken ? 1 : 0); p < int(pages.size()); ++p) {
      if (std::isnan(place.ay[p])) continue;
      const double y = place.ay[p] + place.scale * sheetY;
      if (y > 0 && y < pages[p].height) {
        on[r] = page = p;
        broken = false;
        break;
      }
    }
  }
  return on;
}

// A header row: one that holds any of these column titles. A table runs from its header down to the first
// shown row with nothing in the header's columns; its columns reach from the titles over the cells beside
// them. A table continued on a later page has its whole header row printed again right above its first row
// there: every cell of the row, each in its columns.
inline std::vector<Finding> Headers(const layout::Sheet& s, const std::vector<Page>& pages, const Placement& place,
                                    const QStringList& titles) {
  std::vector<Finding> found;
  struct Table { int header, first, last, colFrom, colTo; QString title; };
  std::vector<Table> tables;
  const int rowCount = int(s.heights.size());
  const auto hasText = [&](int row, int from, int to) {
    for (int col = from; col <= to; ++col)
      if (const layout::Cell* c = s.cell(row, col); c && !c->covered && !c->text.trimmed().isEmpty()) return true;
    return false;
  };
  for (int r = 0; r < rowCount; ++r) {
    if (s.rowHidden[r]) continue;
    int from = INT_MAX, to = -1;
    QString title;
    for (const layout::Cell& c : s.cells)
      if (c.row == r && !c.covered && titles.contains(c.text.trimmed())) {
        from = std::min(from, c.col);
        to = std::max(to, c.col + c.cols - 1);
        if (title.isEmpty()) title = c.text.trimmed();
      }
    if (to < 0) continue;
    // The header's columns: from its first title cell to the last written cell of the row beside it, and
    // leftwards over the written cells that adjoin it.
    for (const layout::Cell& c : s.cells)
      if (c.row == r && !c.covered && c.col > to && hasText(r, to + 1, c.col)) to = std::max(to, c.col + c.cols - 1);
    for (bool grew = true; grew;) {
      grew = false;
      for (const layout::Cell& c : s.cells)
        if (c.row == r && !c.covered && c.col + c.cols == from && !c.text.trimmed().isEmpty()) {
          from = c.col;
          grew = true;
        }
    }
    int last = r;
    while (last + 1 < rowCount && (s.rowHidden[last + 1] || hasText(last + 1, from, to))) ++last;
    tables.push_back({r, r + 1, last, from, to, title});
  }
  const std::vector<int> onPage = RowPages(s, pages, place);
  for (const Table& t : tables) {
    int headerPage = onPage[t.header];
    for (int r = t.first; r <= t.last; ++r) {
      if (s.rowHidden[r] || !hasText(r, t.colFrom, t.colTo)) continue;
      const int page = onPage[r];
      if (page < 0 || page == headerPage) continue;
      // Continued on a later page: each cell of the header row printed there in its columns, in the height of
      // the header right above the row.
      const double rowTop = place.ay[page] + place.scale * s.top(r);
      const double headerTop = rowTop - place.scale * s.height(t.header) - 3;
      for (const layout::Cell& h : s.cells) {
        if (h.row != t.header || h.covered || h.col < t.colFrom || h.col > t.colTo || NoSpace(h.text).isEmpty()) continue;
        const double x0 = place.ax + place.scale * s.left(h.col), x1 = place.ax + place.scale * s.left(h.col + h.cols);
        std::vector<const Word*> in;
        for (const Word& w : pages[page].words)
          if (w.cx() > x0 - 1.5 && w.cx() < x1 + 1.5 && w.cy() > headerTop && w.cy() < rowTop + 1) in.push_back(&w);
        std::sort(in.begin(), in.end(), [](const Word* a, const Word* b) {
          if (std::abs(a->cy() - b->cy()) > 2) return a->cy() < b->cy();
          return a->x0 < b->x0;
        });
        QString printed;
        for (const Word* w : in) printed += NoSpace(w->text);
        if (!printed.contains(NoSpace(h.text)))
          found.push_back({s.name, layout::Address(t.header, h.col), kHeaderless, h.text,
                           QStringLiteral("row %1 continues on page %2 without this header cell above it (there: \"%3\")")
                               .arg(r + 1).arg(page + 1).arg(printed)});
      }
      headerPage = page;  // one finding per page
    }
  }
  return found;
}

// Height of a word's box in pdftotext's -bbox output per point of font size (Noto Sans CJK JP).
constexpr double kBoxPerPoint = 1.3008;

// What a reader of one printed sheet meets, all checks at once: words printed below `floor` points, texts
// that do not fit their cells, texts not printed where their cells lie, tables continued without their
// header row (tables headed by any of `titles`).
inline std::vector<Finding> Everything(const layout::Sheet& s, const std::vector<Page>& pages, double floor,
                                       const QStringList& titles) {
  std::vector<Finding> found;
  for (const Page& page : pages)
    for (const Word& w : page.words)
      if ((w.y1 - w.y0) / kBoxPerPoint < floor - 0.05)
        found.push_back({s.name, QStringLiteral("*"), kSmall, w.text,
                         QStringLiteral("%1 pt").arg((w.y1 - w.y0) / kBoxPerPoint, 0, 'f', 1)});
  for (auto& f : Fit(s, floor)) found.push_back(f);
  const Placement place = Place(s, pages);
  if (!place.valid()) {
    found.push_back({s.name, QStringLiteral("*"), kMisplaced, QString(), QStringLiteral("the sheet found on no page")});
    return found;
  }
  for (auto& f : Placed(s, pages, place)) found.push_back(f);
  for (auto& f : Headers(s, pages, place, titles)) found.push_back(f);
  return found;
}

}  // namespace printcheck

namespace printcheck {

// Figures a reader looks up: on the line that reads `row` (a run of words), the words that follow it,
// left to right, hold `values` in their order (separated by spaces; numbers as designed).
struct Figure {
  const char* house;
  const char* sheet;
  const char* row;
  const char* values;
};

// The words after the first line's run that reads `row`; empty when no line reads it.
inline QStringList FollowingWords(const std::vector<Page>& pages, const QString& rowText) {
  const QString row = NoSpace(rowText);
  for (const Page& page : pages) {
    for (const Word& first : page.words) {
      if (NoSpace(first.text).isEmpty() || !row.startsWith(NoSpace(first.text))) continue;
      std::vector<const Word*> line;
      for (const Word& w : page.words)
        if (std::abs(w.cy() - first.cy()) < 2.5 && w.x0 >= first.x0 - 0.1) line.push_back(&w);
      std::sort(line.begin(), line.end(), [](const Word* a, const Word* b) { return a->x0 < b->x0; });
      QString run;
      size_t i = 0;
      for (; i < line.size() && run.size() < row.size(); ++i) run += NoSpace(line[i]->text);
      if (run != row) continue;
      QStringList after;
      for (; i < line.size(); ++i) after << NoSpace(line[i]->text);
      return after.isEmpty() ? QStringList{QString()} : after;
    }
  }
  return {};
}

// A printed word shows a designed figure: the same text, or for a number the designed value rounded to the
// decimals printed, with as many decimals as it has up to two ("39.74" or "39.744" for 39.744, not "39.7").
inline bool Shows(const QString& printed, const QString& designed) {
  if (printed == designed) return true;
  static const QRegularExpression noise(QStringLiteral("[,￥¥]"));
  const QString p = QString(printed).remove(noise), d = QString(designed).remove(noise);
  bool pn = false, dn = false;
  const double pv = p.toDouble(&pn), dv = d.toDouble(&dn);
  if (!pn || !dn) return false;
  const int shown = p.contains(u'.') ? int(p.size() - p.indexOf(u'.') - 1) : 0;
  int needed = 0;
  while (needed < 2 && std::abs(dv * std::pow(10, needed) - std::round(dv * std::pow(10, needed))) > 1e-6) ++needed;
  return shown >= needed && std::abs(pv - dv) <= 0.5 * std::pow(10, -shown) + 1e-9;
}

}  // namespace printcheck
