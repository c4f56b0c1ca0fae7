#include "platform/NumText.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <limits>
#include "tests/support/TestSupport.h"

TEST(NumText, GeneralFormat) {
  struct Case { double value; const char* text; };
  const Case cases[] = {
      {50.0, "50"},
      {2.4, "2.4"},
      {0.1 + 0.2, "0.3"},
      {12000, "12000"},
      {-3.5, "-3.5"},
      {0, "0"},
      {-0.0, "0"},
      {2.0 / 3, "0.666666666666667"},
      {99999.99999999999, "100000"},      // rounding to 15 digits carries into a new digit
      {0.00001, "0.00001"},               // smallest magnitude still fixed
      {1e-6, "1E-6"},
      {-1.5e-7, "-1.5E-7"},
      {123456789012345.0, "123456789012345"},  // 15 integer digits: fixed
      {1234567890123456.0, "1.23456789012346E15"},
      {1e300, "1E300"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(numtext::general(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumText, GeneralIgnoresTheUsersLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(numtext::general(2.4), "2.4");
  EXPECT_EQ(numtext::parse("2.4"), 2.4);
  EXPECT_EQ(numtext::parse("2,4"), 0);
  QLocale::setDefault(QLocale::c());
}

TEST(NumText, Parse) {
  struct Case { const char* text; bool ok; double value; };
  const Case cases[] = {
      {"12", true, 12},
      {"-3.5", true, -3.5},
      {" 2.4 ", true, 2.4},
      {"+5", true, 5},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1e3", true, 1000},
      {"", false, 0},
      {"   ", false, 0},
      {"abc", false, 0},
      {"12abc", false, 0},
      {"1,000", false, 0},
      {"1 000", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x1A", false, 0},
      {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(numtext::tryParse(QString::fromLatin1(c.text), v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(numtext::parse(QString::fromLatin1(c.text)), c.value) << c.text;
  }
  EXPECT_EQ(numtext::parse(QStringLiteral("１２")), 0);  // full-width digits are converted elsewhere
}
