#include "main/TextHelpers.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/TestSupport.h"

TEST(RoundToText, Modes) {
  struct Case { int mode; int digits; double value; const char* text; };
  const Case cases[] = {
      // half up; the 16th-character rule clears the binary noise of 1.005, 2.675, 99.995
      {0, 2, 1.005, "1.01"},
      {0, 2, 2.675, "2.68"},
      {0, 2, 0.125, "0.13"},
      {0, 2, 99.995, "100.00"},
      {0, 2, -1.005, "-1.01"},
      {0, 2, 0, "0.00"},
      {0, 2, 3.525, "3.53"},
      {0, 2, 1.004, "1.00"},
      {0, 2, -0.001, "0.00"},  // no "-0.00"
      {0, 1, 9.96, "10.0"},
      {0, 0, 1234.5, "1235"},
      {0, 0, 0.4, "0"},
      {0, -1, 1234.5, "1230"},
      {0, -1, 1235, "1240"},
      {0, -2, 1250, "1300"},
      {0, -5, 56789, "100000"},  // rounds above the first digit
      {0, -5, 1234.5, "0"},
      {0, 3, 2.5, "2.500"},
      {0, 40, 0.5, "0.5000000000000000000000000000000000000000"},
      // half to even: only an exact half goes to the even neighbour
      {1, 2, 0.125, "0.12"},
      {1, 2, 0.135, "0.14"},
      {1, 2, 0.1251, "0.13"},
      {1, 0, 2.5, "2"},
      {1, 0, 3.5, "4"},
      {1, -2, 1250, "1200"},
      {1, -2, 1350, "1400"},
      {1, 2, -0.125, "-0.12"},
      // toward zero
      {2, 2, 1.999, "1.99"},
      {2, 2, -1.999, "-1.99"},
      {2, 0, 0.9, "0"},
      {2, 2, 1.005, "1.00"},
      // away from zero, unless nothing is dropped
      {3, 2, 1.001, "1.01"},
      {3, 2, -1.001, "-1.01"},
      {3, 2, 1.0, "1.00"},
      {3, 0, 1.5, "2"},
      {3, -1, 1230, "1230"},
      {3, -1, 1231, "1240"},
      // the 16th character only rounds when it is a 9: 1.0000000000000051 keeps 1.0000000000000
      {3, 14, 1.0000000000000051, "1.00000000000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundToText(c.mode, c.digits, c.value), QString::fromLatin1(c.text))
        << "mode " << c.mode << " digits " << c.digits << " value " << c.value;
}

TEST(RoundToText, SinglePrecisionVolume) {
  const float volume = 2.5f * 1.41f;  // as the rooms table computes it
  EXPECT_EQ(double(volume), 3.5249998569488525);
  EXPECT_EQ(RoundToText(0, 2, volume), "3.52");
  EXPECT_EQ(RoundToText(0, 2, 2.5 * 1.41), "3.53");
}

TEST(RoundToText, OtherModesAndInfiniteValuesGiveTheGeneralFormat) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RoundToText(5, 2, 1.005), "1.005");
  EXPECT_EQ(RoundToText(-1, 2, 2.5), "2.5");
  EXPECT_EQ(RoundToText(4, 0, 0.1 + 0.2), "0.3");
  EXPECT_EQ(RoundToText(0, 2, inf), "INF");
  EXPECT_EQ(RoundToText(0, 2, -inf), "-INF");
  EXPECT_EQ(RoundToText(0, 2, std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST(RoundToText, LargeValuesKeepTheirPoint) {
  // From 15 integer digits on, the point sits at character 16 or later.
  EXPECT_EQ(RoundToText(0, 2, 123456789012345.67), "123456789012345.00");
  EXPECT_EQ(RoundToText(0, 0, 1e20), "100000000000000000000");
}

TEST(ToHalfWidth, Conversions) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"１２．５", "12.5"},
      {"－３", "-3"},
      {"−３", "-3"},  // minus sign
      {"ＡＢｃ　１", "ABc 1"},
      {"（１，０００）", "(1,000)"},
      {"12.5", "12.5"},
      {"", ""},
      {"カタカナ", "ｶﾀｶﾅ"},
      {"ガパヴ", "ｶﾞﾊﾟｳﾞ"},
      {"ァー、。「」・", "ｧｰ､｡｢｣･"},
      {"ひらがな漢字", "ひらがな漢字"},
      {"ヵé", "ヵé"},  // no half-width form
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToHalfWidth(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
