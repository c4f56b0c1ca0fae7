#pragma once
// How names wrap in the printed forms' cells, worked out without the office: a wide (full-width) character
// takes one em of its font, any other at most 0.6 em (the Japanese font sets Latin letters and digits
// narrower). Lines break between any two characters, as the office breaks Japanese text.
#include <QString>

#include <algorithm>
#include <cmath>

namespace printed {

// Lines `text` takes in a cell `ems` wide.
inline int Lines(const QString& text, double ems) {
  int lines = 1;
  double used = 0;
  for (const QChar c : text) {
    const ushort u = c.unicode();
    const double w = (u < 0x1100 || (u >= 0xFF61 && u <= 0xFFDC)) ? 0.6 : 1.0;
    if (used > 0 && used + w > ems) {
      ++lines;
      used = 0;
    }
    used += w;
  }
  return lines;
}

// Points a cell needs for `lines` lines of text at `points` points: the office gives each line the font's
// full line height, and a point to spare.
inline double Height(int lines, double points) { return lines * 1.45 * points + 1; }

}  // namespace printed
