#pragma once
#include <QString>

// Rounds value to `digits` decimals (negative: tens, hundreds, ...) and writes it with max(digits, 0)
// decimals. Modes: 0 half up, 1 half to even, 2 toward zero, 3 away from zero. Works on the decimal text
// of the value, so 1.005 rounds to "1.01". Another mode, an infinite value or NaN gives the general format.
QString RoundToText(int mode, int digits, double value);

// Full-width digits, letters, signs, space and katakana turned into their half-width forms.
QString ToHalfWidth(const QString& text);
