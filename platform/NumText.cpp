#include "platform/NumText.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace numtext {

QString general(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0) return QStringLiteral("0");  // also -0

  // 15 significant digits as d.dddddddddddddde±x. Only the digits and the exponent are taken, so the
  // C library's decimal point (the user's locale once Qt has set it) does not matter.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exp = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = value < 0 ? "-" : "";
  if (exp < -5 || exp >= 15) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp);
  } else if (exp >= 0) {
    const size_t intLen = size_t(exp) + 1;
    if (digits.size() <= intLen) {
      out += digits + std::string(intLen - digits.size(), '0');
    } else {
      out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  } else {
    out += "0." + std::string(size_t(-exp - 1), '0') + digits;
  }
  return QString::fromLatin1(out);
}

bool tryParse(const QString& text, double& value) {
  // Plain decimal notation only: no group separators, no "inf"/"nan", no hex.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  const QString t = text.trimmed();
  value = 0;
  if (!number.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);  // always the C locale
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

double parse(const QString& text) {
  double v = 0;
  return tryParse(text, v) ? v : 0;
}

}  // namespace numtext
