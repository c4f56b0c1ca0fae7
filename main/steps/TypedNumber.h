#pragma once
#include <QString>

// Numbers the user types into a table cell. The text is converted to half width; a text that is not
// what the cell takes is refused with a message naming what is expected, and the cell keeps its text.
namespace typednumber {
enum class Kind {
  Measure,  // a number of 0 or more (lengths, heights, areas)
  Count,    // a whole number from 0 to 99
};
// The largest count a cell takes; no room of a house holds more units of one kind.
constexpr int kMaxCount = 99;
// true: `text` holds the converted text to keep. An empty text is always taken.
bool Take(QString& text, Kind kind, const QString& what);
}  // namespace typednumber
