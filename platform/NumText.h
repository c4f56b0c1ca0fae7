#pragma once
#include <QString>

// Numbers as text, one place for the whole program.
namespace numtext {
// General number format: 15 significant digits, trailing zeros and a trailing point dropped,
// "." always (whatever the locale); fixed notation unless |v| < 1e-5 or more than 15 integer digits.
QString general(double value);
// Reads a decimal text ("12", "-3.5", " 2.4 "); empty or not a number gives 0.
double parse(const QString& text);
// As parse, but tells whether the text was a number.
bool tryParse(const QString& text, double& value);
}  // namespace numtext
