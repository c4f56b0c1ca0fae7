#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// The DK fan combination search: pure, no widgets, so the DK page and the tests share it.

// One offered DK fan of the chosen type and colour, in fan master order.
struct DkCandidate {
  QString code;  // fan CD
  int price = 0;  // unit price, yen
  // Every airflow row of this fan with the chosen hood at the current frequency, m3/h.
  // Exactly one is expected; none or several means the airflow master is inconsistent.
  QList<double> airflows;
};

enum class DkSearchStatus {
  Found,
  NotReachable,  // no combination of at most five units of each fan reaches the requirement
  AirflowMismatch,  // a candidate has no airflow row or more than one
};

struct DkSearchResult {
  DkSearchStatus status = DkSearchStatus::NotReachable;
  QList<int> counts;  // units per candidate, in candidate order; all 0 unless Found
  int units = 0;
  qint64 price = 0;  // yen
  double airflow = 0;  // m3/h, the very sum that was compared with the requirement
  QString breakdown;  // "CD:count," per candidate, e.g. "A:0,B:1,"; empty unless Found
};

inline constexpr int kDkMaxUnitsPerFan = 5;

// Among all combinations of 0..5 units of each candidate whose total airflow reaches requiredAirflow:
// the fewest units, then the lowest price; between equal ones the first in the order of a base-6
// counter whose lowest digit is the first candidate. Prunes what cannot win.
DkSearchResult SearchDkFanCombinations(const QList<DkCandidate>& candidates, double requiredAirflow);

// The same search visiting every combination in counter order; the yardstick for the pruned one.
DkSearchResult SearchDkFanCombinationsExhaustive(const QList<DkCandidate>& candidates,
                                                 double requiredAirflow);
