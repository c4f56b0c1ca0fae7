// What the fake stores for a typed entry where the office's reading depends on the day or is not modelled;
// the forms both offices read alike are in the contract test.
#include "automation/FakeOffice.h"
#include "automation/TypedEntry.h"

#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

TEST(TypedEntry, DatesWithoutAYearTakeTodaysYear) {
  const struct {
    QString text;
    QDate today;
    QString stored;
  } cases[] = {
      {"1/2", QDate(2026, 12, 31), "46024"},    {"1/2", QDate(2027, 1, 1), "46389"},
      {"2/29", QDate(2028, 6, 1), "46812"},     {"2/29", QDate(2027, 6, 1), "2/29"},  // no such day: a text
      {"1/2/29", QDate(2026, 1, 1), "47120"},  {"1/2/30", QDate(2026, 1, 1), "10960"},  // 2029, 1930
  };
  for (const auto& c : cases) EXPECT_EQ(typedEntryValue(c.text, c.today), c.stored) << c.text.toStdString();
}

TEST(TypedEntry, FormsNotModelledAreRefused) {
  for (const char* text : {"1/2/123", "13:30 PM", "0:15 AM"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(typedEntryValue(text), Error);
  }
  // Through the fake: the write fails loudly instead of storing a guess.
  FakeOffice office;
  ScopedBackend use(office);
  office.addFile("/t/a.xls", {"S"});
  auto sheet = openHiddenWorkbook("/t/a.xls")->sheet("S");
  EXPECT_THROW(sheet->range("A1")->setValue("1/2/123"), Error);
  sheet->range("A1")->setLiteral("1/2/123");
  EXPECT_EQ(sheet->range("A1")->value(), "1/2/123");
}

}  // namespace
}  // namespace automation
