#include "main/TextHelpers.h"

#include "platform/NumText.h"

#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// printf("%0.*f") without the C library's locale: "." always.
std::string fixed(double v, int decimals) {
  std::string buf(size_t(decimals) + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  buf.resize(size_t(r.ptr - buf.data()));
  return buf;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one at index i and carries leftwards over the point; true when a "1" had to be put in front.
bool addOne(std::string& s, std::ptrdiff_t i) {
  for (; i >= 0; --i) {
    if (s[size_t(i)] == '.') continue;
    if (s[size_t(i)] == '9') {
      s[size_t(i)] = '0';
      continue;
    }
    ++s[size_t(i)];
    return false;
  }
  s.insert(0, 1, '1');
  return true;
}

}  // namespace

QString RoundToText(int mode, int digits, double value) {
  if (mode < 0 || mode > 3 || !std::isfinite(value)) return numtext::general(value);
  // Below this every digit is dropped anyway; keeps the padding below bounded.
  digits = std::max(digits, -400);

  const bool negative = value < 0;
  std::string s = fixed(std::fabs(value), 30);

  // Keep the first 15 characters, rounded up only when the 16th is a 9 (clears binary noise such as
  // 1.00499999999999989...). Only digits are cleared, so a point beyond character 15 stays.
  if (s.size() > 15 && s[15] == '9') addOne(s, 15);
  for (size_t i = 15; i < s.size(); ++i)
    if (isDigit(s[i])) s[i] = '0';

  std::ptrdiff_t point = std::ptrdiff_t(s.find('.'));
  std::ptrdiff_t last = digits >= 1 ? point + digits : point - 1 + digits;  // last kept digit
  if (last < 0) {  // rounding above the first digit: lead with zeros
    s.insert(0, size_t(-last), '0');
    point -= last;
    last = 0;
  }
  if (last >= std::ptrdiff_t(s.size())) s.resize(size_t(last) + 1, '0');

  const int kept = s[size_t(last)] - '0';
  int first = -1;  // first dropped digit
  bool allZero = true, restZero = true;
  for (size_t i = size_t(last) + 1; i < s.size(); ++i) {
    if (!isDigit(s[i])) continue;
    if (first < 0) {
      first = s[i] - '0';
    } else if (s[i] != '0') {
      restZero = false;
    }
    if (s[i] != '0') allZero = false;
  }
  if (first < 0) first = 0;

  bool up = false;
  switch (mode) {
    case 0: up = first >= 5; break;
    case 1: up = (first == 5 && restZero) ? kept % 2 == 1 : first >= 5; break;
    case 2: up = false; break;
    case 3: up = true; break;
  }
  if (up && !allZero && addOne(s, last)) {
    ++last;
    ++point;
  }
  for (size_t i = size_t(last) + 1; i < s.size(); ++i)
    if (isDigit(s[i])) s[i] = '0';
  s.resize(digits >= 1 ? size_t(last) + 1 : size_t(point));

  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  if (negative && v != 0) v = -v;  // no "-0.00"
  return QString::fromLatin1(fixed(v, std::max(digits, 0)));
}

QString ToHalfWidth(const QString& text) {
  // Katakana and their marks: the half-width forms U+FF61..U+FF9F decompose to their full-width ones.
  // Voiced kana decompose to a base and a combining mark, which map to two half-width characters.
  static const QHash<char16_t, char16_t> kana = [] {
    QHash<char16_t, char16_t> m;
    for (char16_t h = 0xFF61; h <= 0xFF9F; ++h) {
      const QString full = QChar(h).decomposition();
      if (full.size() == 1) m.insert(full[0].unicode(), h);
    }
    m.insert(0x309B, 0xFF9E);  // spacing voiced mark
    m.insert(0x309C, 0xFF9F);  // spacing semi-voiced mark
    return m;
  }();

  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) {
      out += QChar(char16_t(u - 0xFEE0));  // full-width ASCII
    } else if (u == 0x3000) {
      out += QLatin1Char(' ');
    } else if (u == 0x2212) {
      out += QLatin1Char('-');  // minus sign, as some input methods type it
    } else if (auto it = kana.constFind(u); it != kana.constEnd()) {
      out += QChar(*it);
    } else if (c.decompositionTag() == QChar::Canonical) {
      const QString parts = c.decomposition();  // e.g. ガ -> カ + combining voiced mark
      bool mapped = !parts.isEmpty();
      for (QChar p : parts) mapped = mapped && kana.contains(p.unicode());
      if (mapped) {
        for (QChar p : parts) out += QChar(kana.value(p.unicode()));
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}
