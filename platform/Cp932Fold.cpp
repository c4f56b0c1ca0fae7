#include "platform/Cp932Fold.h"

namespace userfile {

namespace {

// What Japanese input on other systems types, and the character of the Windows code page at the code
// Windows writes for it (U+301C is written as 0x8160, which reads back as U+FF5E, and so on).
struct Fold {
  char16_t from, to;
};
constexpr Fold kFolds[] = {
    {u'\u00A2', u'\uFFE0'},  // ¢ → 0x8191
    {u'\u00A3', u'\uFFE1'},  // £ → 0x8192
    {u'\u00A6', u'\uFFE4'},  // ¦ → 0xFA55
    {u'\u00AC', u'\uFFE2'},  // ¬ → 0x81CA
    {u'\u2014', u'\u2015'},  // — → 0x815C
    {u'\u2016', u'\u2225'},  // ‖ → 0x8161
    {u'\u2212', u'\uFF0D'},  // − → 0x817C
    {u'\u301C', u'\uFF5E'},  // 〜 → 0x8160
};

}  // namespace

QString cp932Folded(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    for (const Fold& f : kFolds)
      if (c.unicode() == f.from) {
        c = QChar(f.to);
        break;
      }
  return out;
}

}  // namespace userfile
