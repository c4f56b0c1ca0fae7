/*
 * Tests the DK fan combination search in two ways: a table of hand-picked cases run against both
 * the pruned and the exhaustive search, and a random comparison that requires the two to agree
 * exactly. The table pins down the order of preference: fewest units first, then lowest price,
 * then the first combination in counter order, with at most kDkMaxUnitsPerFan units of each fan.
 * The random test draws from small pools of prices and airflows so that ties are frequent. It then
 * checks that every status came up often enough for the comparison to mean something.
 */
#include "main/steps/DkSearch.h"

#include <gtest/gtest.h>

#include <iterator>
#include <cstring>
#include <random>
#include <ostream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

using Search = DkSearchResult (*)(const QList<DkCandidate>&, double);

// Each search is paired with a label, so every table case runs once per search and SCOPED_TRACE
// names the one that failed.
const struct {
  const char* name;
  Search search;
} kSearches[] = {
    {"pruned", &SearchDkFanCombinations},
    {"exhaustive", &SearchDkFanCombinationsExhaustive},
};

// Gives a candidate exactly one airflow row, the shape the search accepts; cases that need zero or
// two rows build the candidate inline instead.
DkCandidate Fan(const char* code, int price, double airflow) { return {code, price, {airflow}}; }

// Stricter than ==: two sums that differ only in the last bit fail, and so do 0.0 and -0.0, so
// both searches must add the same terms in the same order.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Trace text for a failing random round; for example, required 100 with A(30000, 60) gives
// "required 100.000000: A(30000/60.000000)", because std::to_string prints doubles with six
// decimals.
std::string Describe(const QList<DkCandidate>& candidates, double required) {
  std::string s = "required " + std::to_string(required) + ":";
  for (const DkCandidate& c : candidates) {
    s += " " + c.code.toStdString() + "(" + std::to_string(c.price);
    for (double a : c.airflows) s += "/" + std::to_string(a);
    s += ")";
  }
  return s;
}

}  // namespace

// Counts has one entry per candidate, and breakdown lists every fan, zeros included; when no
// combination is found, counts are all zero with the candidates' length and breakdown is empty.
TEST(DkSearch, ChoosesFewestUnitsThenPriceThenCounterOrder) {
  using S = DkSearchStatus;
  struct Case {
    const char* name;
    QList<DkCandidate> candidates;
    double required;
    S status;
    QList<int> counts;
    int units;
    qint64 price;
    double airflow;
    QString breakdown;
  } cases[] = {
      {"one large unit rather than two small", {Fan("A", 30000, 60), Fan("B", 50000, 110)}, 100,
       S::Found, {0, 1}, 1, 50000, 110, "A:0,B:1,"},
      {"fewer units win even when dearer", {Fan("A", 30000, 60), Fan("B", 70000, 110)}, 100,
       S::Found, {0, 1}, 1, 70000, 110, "A:0,B:1,"},
      {"equal units: the cheaper wins though later", {Fan("A", 50000, 120), Fan("B", 40000, 110)}, 100,
       S::Found, {0, 1}, 1, 40000, 110, "A:0,B:1,"},
      {"equal units and price: the earlier fan wins", {Fan("A", 40000, 110), Fan("B", 40000, 120)}, 100,
       S::Found, {1, 0}, 1, 40000, 110, "A:1,B:0,"},
      // Two units at 20000 each way; counter order has the last fan as its highest digit,
      // so B+B (counter 12) comes before A+C (37), B+C (42) and C+C (72).
      {"equal units and price: the first in counter order",
       {Fan("A", 10000, 40), Fan("B", 10000, 50), Fan("C", 10000, 60)}, 100,
       S::Found, {0, 2, 0}, 2, 20000, 100, "A:0,B:2,C:0,"},
      {"exactly reachable with five of each", {Fan("A", 30000, 60), Fan("B", 50000, 110)}, 850,
       S::Found, {5, 5}, 10, 400000, 850, "A:5,B:5,"},
      // Summed from the last fan first, {0,5,5,3} would reach 1474.74 and {0,5,4,4} would not.
      {"airflows summed in candidate order",
       {Fan("A", 45000, 100), Fan("B", 10000, 105.98), Fan("C", 60000, 120), Fan("D", 52800, 116.21)}, 1474.74,
       S::Found, {0, 5, 4, 4}, 13, 501200, 5 * 105.98 + 4 * 120 + 4 * 116.21, "A:0,B:5,C:4,D:4,"},
      {"beyond five of each", {Fan("A", 30000, 60), Fan("B", 50000, 110)}, 850.5,
       S::NotReachable, {0, 0}, 0, 0, 0, ""},
      {"no candidate fan", {}, 100, S::NotReachable, {}, 0, 0, 0, ""},
      {"nothing required: no unit needed", {Fan("A", 30000, 60)}, 0, S::Found, {0}, 0, 0, 0, "A:0,"},
      {"a fan without airflow row", {Fan("A", 30000, 60), {"B", 50000, {}}}, 100,
       S::AirflowMismatch, {0, 0}, 0, 0, 0, ""},
      // As many airflow rows as fans, yet not one each.
      {"one fan with two rows, another with none", {{"A", 30000, {60, 65}}, {"B", 50000, {}}}, 100,
       S::AirflowMismatch, {0, 0}, 0, 0, 0, ""},
  };
  for (const auto& search : kSearches) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(search.name) + ": " + c.name);
      // Both searches get the same inputs, so a case that fails for only one label points at that
      // search.
      const DkSearchResult r = search.search(c.candidates, c.required);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.counts, c.counts);
      EXPECT_EQ(r.units, c.units);
      EXPECT_EQ(r.price, c.price);
      // Exact double comparison; the expected airflow of the candidate-order case is written as
      // the same left-to-right sum, so it matches bit for bit.
      EXPECT_EQ(r.airflow, c.airflow);
      EXPECT_EQ(r.breakdown, c.breakdown);
    }
  }
}

// The pruned search must give exactly the exhaustive one's answer; the small value pools make
// ties in units, price and airflow common, and some requirements land on a sum or past the reach.
TEST(DkSearch, PrunedMatchesExhaustiveOnRandomInputs) {
  // A fixed seed makes all 3000 rounds, and any failure they find, repeatable.
  std::mt19937 rng(20240611);
  // Pools repeat values and contain 0, so equal prices, equal airflows, free fans and fans with no
  // airflow turn up often.
  const int prices[] = {0, 10000, 10000, 20000, 30000, 45000, 45000, 52800};
  const double airflows[] = {0, 0.1, 33.3, 40, 50, 57.5, 60, 60, 100, 105.98, 110, 116.21, 123.45};
  auto pick = [&rng](const auto& pool) {
    return pool[std::uniform_int_distribution<size_t>(0, std::size(pool) - 1)(rng)];
  };
  auto roll = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

  int found = 0, unreachable = 0, mismatch = 0;
  for (int round = 0; round < 3000; ++round) {
    // About one round in thirteen uses six fans; otherwise 0 to 5 fans, so empty candidate lists
    // are tested too.
    const int n = roll(0, 12) == 0 ? 6 : roll(0, 5);
    QList<DkCandidate> candidates;
    double reach = 0;
    for (int i = 0; i < n; ++i) {
      DkCandidate c{QString(QChar(u'A' + i)), pick(prices), {pick(airflows)}};
      // About one fan in 200 gets either no airflow row or two rows, which makes the round an
      // AirflowMismatch.
      if (roll(0, 199) == 0) c.airflows = roll(0, 1) ? QList<double>{} : QList<double>{40, 50};
      // Reach is the largest total the search may build; value(0) counts 0 for a fan without rows.
      reach += c.airflows.value(0) * kDkMaxUnitsPerFan;
      candidates.append(c);
    }
    double required = 0;
    // Cases 3 and 4 both go to default, so two rounds in five use a requirement that some
    // combination makes exactly. Case 1 lands exactly on the reach or 0.01 past it, and case 2 is
    // a uniform value up to 110 % of the reach.
    switch (roll(0, 4)) {
      case 0: required = 0; break;
      case 1: required = reach + roll(0, 1) * 0.01; break;
      case 2: required = std::uniform_real_distribution<double>(0, reach * 1.1)(rng); break;
      default:  // a sum some combination actually makes, summed in candidate order
        // Summed in candidate order, as the search sums, so the requirement equals a reachable sum
        // bit for bit rather than falling just above it.
        for (const DkCandidate& c : candidates) required += roll(0, kDkMaxUnitsPerFan) * c.airflows.value(0);
    }

    const DkSearchResult a = SearchDkFanCombinations(candidates, required);
    const DkSearchResult b = SearchDkFanCombinationsExhaustive(candidates, required);
    SCOPED_TRACE(Describe(candidates, required));
    ASSERT_EQ(a.status, b.status);
    ASSERT_EQ(a.counts, b.counts);
    ASSERT_EQ(a.units, b.units);
    ASSERT_EQ(a.price, b.price);
    // Airflow is compared with SameBits rather than ASSERT_EQ, so the pruned search must reproduce
    // the exhaustive sum exactly.
    ASSERT_TRUE(SameBits(a.airflow, b.airflow)) << a.airflow << " vs " << b.airflow;
    ASSERT_EQ(a.breakdown, b.breakdown);
    // Each status is tallied for the coverage check at the end.
    found += a.status == DkSearchStatus::Found;
    unreachable += a.status == DkSearchStatus::NotReachable;
    mismatch += a.status == DkSearchStatus::AirflowMismatch;
  }
  // The inputs must have exercised every outcome, or the comparison above proves little.
  EXPECT_GT(found, 1000);
  EXPECT_GT(unreachable, 100);
  EXPECT_GT(mismatch, 5);
}
