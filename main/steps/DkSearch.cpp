#include "main/steps/DkSearch.h"

#include <vector>

namespace {

struct Input {
  std::vector<double> airflow;
  std::vector<qint64> price;
};

struct Best {
  bool found = false;
  int units = 0;
  qint64 price = 0;
  double airflow = 0;
  std::vector<int> counts;
};

// Strictly better only: an equal combination found later never displaces the earlier one.
bool Beats(const Best& best, int units, qint64 price) {
  return !best.found || units < best.units || (units == best.units && price < best.price);
}

void Take(Best& best, const std::vector<int>& counts, int units, qint64 price, double airflow) {
  best.found = true;
  best.units = units;
  best.price = price;
  best.airflow = airflow;
  best.counts = counts;
}

bool ReadInput(const QList<DkCandidate>& candidates, Input& in) {
  for (const DkCandidate& c : candidates) {
    if (c.airflows.size() != 1) return false;
    in.airflow.push_back(c.airflows.front());
    in.price.push_back(c.price);
  }
  return true;
}

DkSearchResult MakeResult(const QList<DkCandidate>& candidates, bool airflowsMatch, const Best& best) {
  DkSearchResult r;
  r.counts = QList<int>(candidates.size(), 0);
  if (!airflowsMatch) {
    r.status = DkSearchStatus::AirflowMismatch;
    return r;
  }
  if (!best.found) {
    r.status = DkSearchStatus::NotReachable;
    return r;
  }
  r.status = DkSearchStatus::Found;
  r.units = best.units;
  r.price = best.price;
  r.airflow = best.airflow;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    r.counts[i] = best.counts[i];
    r.breakdown += candidates[i].code + u':' + QString::number(best.counts[i]) + u',';
  }
  return r;
}

// Airflow summed in candidate order, as the requirement is compared with: with decimal airflows
// another order can round a sum across the requirement and choose another set.
double SumAirflow(const Input& in, const std::vector<int>& counts) {
  double airflow = 0.0;
  for (size_t i = 0; i < counts.size(); ++i) airflow += counts[i] * in.airflow[i];
  return airflow;
}

// Depth-first from the last candidate down to the first, each from 0 to 5 units: the first
// candidate varies fastest, which is the counter order.
class PrunedSearch {
 public:
  PrunedSearch(const Input& in, double required)
      : in_(in), required_(required), counts_(in.airflow.size(), 0) {}

  Best Run() {
    Visit(static_cast<int>(counts_.size()) - 1, 0, 0);
    return best_;
  }

 private:
  void Visit(int k, int units, qint64 price) {
    if (k < 0) {
      if (!Beats(best_, units, price)) return;
      const double airflow = SumAirflow(in_, counts_);
      if (airflow >= required_) Take(best_, counts_, units, price, airflow);
      return;
    }
    for (int c = 0; c <= kDkMaxUnitsPerFan; ++c) {
      const int u = units + c;
      const qint64 p = price + c * in_.price[k];
      // Further units only add to u, and a completion with equal units is this very combination:
      // once the prefix no longer beats the best, neither it, its completions nor larger c can.
      if (best_.found && !Beats(best_, u, p)) break;
      counts_[k] = c;
      Visit(k - 1, u, p);
    }
    counts_[k] = 0;
  }

  const Input& in_;
  const double required_;
  std::vector<int> counts_;
  Best best_;
};

}  // namespace

DkSearchResult SearchDkFanCombinations(const QList<DkCandidate>& candidates, double requiredAirflow) {
  Input in;
  if (!ReadInput(candidates, in)) return MakeResult(candidates, false, {});
  return MakeResult(candidates, true, PrunedSearch(in, requiredAirflow).Run());
}

DkSearchResult SearchDkFanCombinationsExhaustive(const QList<DkCandidate>& candidates,
                                                 double requiredAirflow) {
  Input in;
  if (!ReadInput(candidates, in)) return MakeResult(candidates, false, {});
  const int n = static_cast<int>(in.airflow.size());
  std::vector<int> counts(n, 0);
  Best best;
  for (;;) {
    int units = 0;
    qint64 price = 0;
    for (int i = 0; i < n; ++i) {
      units += counts[i];
      price += counts[i] * in.price[i];
    }
    const double airflow = SumAirflow(in, counts);
    if (airflow >= requiredAirflow && Beats(best, units, price)) Take(best, counts, units, price, airflow);
    int digit = 0;
    while (digit < n && counts[digit] == kDkMaxUnitsPerFan) counts[digit++] = 0;
    if (digit == n) break;
    ++counts[digit];
  }
  return MakeResult(candidates, true, best);
}
