// The sample master workbook that the build makes from data/master/*.csv: it loads into the ten tables,
// and its products let every plan and the branches of the design steps be reached.
#include <gtest/gtest.h>

#include <QSet>
#include <array>
#include <functional>
#include <memory>

#include "main/MasterTables.h"
#include "platform/NumText.h"
#include "platform/TextGrid.h"
#include "platform/XlsReader.h"
#include "tests/support/TestSupport.h"

namespace {

const QString O = QStringLiteral("○");
const QString BigO = QStringLiteral("◯");

struct Master {
  XlsWorkbook book;
  std::array<std::unique_ptr<TextGrid>, kMasterTableCount> owned;
  std::array<TextGrid*, kMasterTableCount> grids{};

  Master() {
    testsupport::ensureApp();
    book = XlsWorkbook::load(QStringLiteral(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls"));
    for (size_t i = 0; i < owned.size(); ++i) {
      owned[i] = std::make_unique<TextGrid>();
      grids[i] = owned[i].get();
    }
    InitMasterTables(grids);
    LoadMasterTables(book, grids);
  }
  const TextGrid& operator[](MasterTable t) const { return *grids[size_t(t)]; }
  const XlsSheet& sheet(MasterTable t) const { return *book.findSheet(masterSheetName(t)); }

  // Data rows (from row 1) for which `pred` holds.
  std::vector<int> rows(MasterTable t, const std::function<bool(int row)>& pred) const {
    std::vector<int> out;
    for (int r = 1; r < (*this)[t].rowCount(); ++r)
      if (pred(r)) out.push_back(r);
    return out;
  }
  int find(MasterTable t, int col, const QString& text) const {
    for (int r = 1; r < (*this)[t].rowCount(); ++r)
      if ((*this)[t].cell(col, r) == text) return r;
    return -1;
  }
  QString at(MasterTable t, int col, int row) const { return (*this)[t].cell(col, row); }
};

const Master& master() {
  static const Master m;
  return m;
}

using T = MasterTable;

TEST(MasterSample, LoadsIntoTheTenTablesWithTheirShapes) {
  const Master& m = master();
  ASSERT_EQ(m.book.sheetCount(), kMasterTableCount);
  struct Case {
    MasterTable table;
    int cols;
    QStringList headStart;
  };
  const std::vector<Case> cases = {
      {T::Fan, 30, {"ファンCD", "品番", "品名", "ファン種別CD"}},
      {T::FanType, 7, {"ファン種別CD", "ファン種別名"}},
      {T::HoodSeries, 8, {"シリーズCD", "シリーズ名"}},
      {T::Hood, 13, {"フードCD", "シリーズCD", "品番", "品名", "用途"}},
      {T::Airflow, 13, {"ファンCD"}},
      {T::Room, 5, {"室名", "居室区分", "換気対象", "個室", "使用区分"}},
      {T::Duct, 4, {"ダクトCD", "内壁名"}},
      {T::Colour, 9, {"色CD", "色名"}},
      {T::DuctCurve50, 24, {"No", "ファンCD"}},
      {T::DuctCurve60, 24, {"No", "ファンCD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(masterSheetName(c.table).toStdString());
    const TextGrid& g = m[c.table];
    const XlsSheet& s = m.sheet(c.table);
    EXPECT_EQ(g.colCount(), c.cols);
    EXPECT_EQ(g.rowTexts(0).mid(0, c.headStart.size()), c.headStart);
    // Every used column has a header and no key is missing inside the data: the table is the whole sheet.
    EXPECT_EQ(g.colCount(), s.colCount());
    EXPECT_EQ(g.rowCount(), s.rowCount());
    EXPECT_GT(g.rowCount(), 2);
  }
  // Numbers come back in the general number format, codes as they stand.
  const int f001 = m.find(T::Fan, 0, "F001");
  ASSERT_GT(f001, 0);
  EXPECT_EQ(m.at(T::Fan, 8, f001), "18500");
  EXPECT_EQ(m.at(T::Fan, 5, f001), "4.2");
  EXPECT_EQ(m.at(T::Duct, 2, m.find(T::Duct, 0, "DU01")), "0.02");
  EXPECT_EQ(m.at(T::Colour, 2, m.find(T::Colour, 1, "ホワイト")), "-W");
}

TEST(MasterSample, KeysPartNumbersMarksAndNumbersAreWellFormed) {
  const Master& m = master();
  auto unique = [&](MasterTable t, const std::vector<int>& cols) {
    QSet<QString> seen;
    for (int r = 1; r < m[t].rowCount(); ++r) {
      QStringList key;
      for (int c : cols) key << m.at(t, c, r);
      EXPECT_FALSE(seen.contains(key.join('|'))) << masterSheetName(t).toStdString() << " row " << r;
      seen.insert(key.join('|'));
    }
  };
  for (T t : {T::Fan, T::FanType, T::HoodSeries, T::Hood, T::Room, T::Duct, T::Colour}) unique(t, {0});
  unique(T::Fan, {1});
  unique(T::Hood, {2});
  unique(T::Airflow, {0, 3});
  unique(T::DuctCurve50, {1});
  unique(T::DuctCurve60, {1});

  // A set's parts are rows of their own table.
  for (auto [t, col] : {std::pair{T::Fan, 1}, std::pair{T::Hood, 2}}) {
    for (int r = 1; r < m[t].rowCount(); ++r) {
      if (!m.at(t, col, r).contains('+')) continue;
      for (const QString& part : m.at(t, col, r).split('+')) EXPECT_GT(m.find(t, col, part), 0) << part.toStdString();
    }
  }

  // Marks are the exact circle or nothing.
  struct MarkCols {
    MasterTable table;
    std::vector<int> cols;
    QString mark;
  };
  const std::vector<MarkCols> marks = {
      {T::Fan, {9, 11, 16, 17, 18, 19, 21, 23, 24}, O},
      {T::FanType, {2, 3}, BigO},
      {T::FanType, {4, 5, 6}, O},
      {T::HoodSeries, {2, 3, 4, 5, 6, 7}, O},
      {T::Hood, {12}, O},
      {T::Room, {1, 2, 3, 4}, O},
      {T::Duct, {3}, O},
      {T::Colour, {6, 7, 8}, O},
  };
  for (const auto& mc : marks)
    for (int c : mc.cols)
      for (int r = 1; r < m[mc.table].rowCount(); ++r) {
        const QString v = m.at(mc.table, c, r);
        EXPECT_TRUE(v.isEmpty() || v == mc.mark)
            << masterSheetName(mc.table).toStdString() << " (" << c << ", " << r << ")";
      }
  for (int r : m.rows(T::Fan, [&](int r) { return m.at(T::Fan, 9, r) == O; }))
    EXPECT_TRUE(m.at(T::Fan, 22, r).isEmpty() || m.at(T::Fan, 22, r) == O) << r;

  // Stored as numbers where the master holds numbers, as text for codes.
  struct NumberCols {
    MasterTable table;
    std::vector<int> cols;
    bool integer;
  };
  const std::vector<NumberCols> numbers = {
      {T::Fan, {8}, true},
      {T::Hood, {5}, true},
      {T::Airflow, {6, 7, 8, 9, 11, 12}, false},
      {T::DuctCurve50, {2, 12, 23}, false},
      {T::DuctCurve60, {2, 12, 23}, false},
      {T::Duct, {2}, false},
  };
  for (const auto& nc : numbers)
    for (int c : nc.cols)
      for (int r = 1; r < m[nc.table].rowCount(); ++r) {
        SCOPED_TRACE(masterSheetName(nc.table).toStdString() + " col " + std::to_string(c) + " row " +
                     std::to_string(r));
        EXPECT_EQ(m.sheet(nc.table).kind(r, c), XlsSheet::Kind::Number);
        if (nc.integer) {
          EXPECT_FALSE(m.sheet(nc.table).text(r, c).contains('.'));
        }
      }
  for (T t : {T::Fan, T::Hood, T::Airflow, T::FanType})
    for (int r = 1; r < m[t].rowCount(); ++r) EXPECT_EQ(m.sheet(t).kind(r, 0), XlsSheet::Kind::Text);
}

// Fan and hood codes as the design steps pair them.
struct Pairs {
  std::vector<QString> fans, hoods;
};

TEST(MasterSample, EveryPairADesignCanFormHasOneAirflowRow) {
  const Master& m = master();
  auto codes = [&](MasterTable t, const std::function<bool(int)>& pred) {
    std::vector<QString> out;
    for (int r : m.rows(t, pred)) out.push_back(m.at(t, 0, r));
    return out;
  };
  auto offered = [&](int r) { return m.at(T::Fan, 11, r) == O; };
  auto kind = [&](int r) { return m.at(T::Fan, 3, r); };
  auto seriesOf = [&](int hoodRow) { return m.find(T::HoodSeries, 0, m.at(T::Hood, 1, hoodRow)); };
  auto supplySeries = [&](int r) {
    const int s = seriesOf(r);
    return s > 0 && m.at(T::HoodSeries, 2, s) == O && m.at(T::HoodSeries, 7, s) == O;
  };
  auto dkSeries = [&](int r) {
    const int s = seriesOf(r);
    return s > 0 && m.at(T::HoodSeries, 4, s) == O && m.at(T::HoodSeries, 7, s) == O;
  };
  auto use = [&](int r, const char* a, const char* b) { return m.at(T::Hood, 4, r) == a || m.at(T::Hood, 4, r) == b; };
  auto dkType = [&](const QString& cd) {
    const int t = m.find(T::FanType, 0, cd);
    return t > 0 && !m.at(T::FanType, 2, t).isEmpty();
  };

  const std::vector<std::pair<const char*, Pairs>> groups = {
      {"supply fans",
       {codes(T::Fan, [&](int r) { return offered(r) && (kind(r) == "FS1" || kind(r) == "FS5"); }),
        codes(T::Hood, [&](int r) { return supplySeries(r) && use(r, "1", "3"); })}},
      {"exhaust, sensor and duct fans",
       {codes(T::Fan,
              [&](int r) { return offered(r) && (m.at(T::Fan, 9, r) == O || kind(r) == "FS2" || kind(r) == "FS6"); }),
        codes(T::Hood, [&](int r) { return supplySeries(r) && use(r, "2", "3"); })}},
      {"DK fans",
       {codes(T::Fan, [&](int r) { return offered(r) && dkType(kind(r)); }),
        codes(T::Hood, [&](int r) { return dkSeries(r); })}},
  };
  for (const auto& [what, p] : groups) {
    SCOPED_TRACE(what);
    EXPECT_GE(p.fans.size(), 2u);
    EXPECT_GE(p.hoods.size(), 2u);
    for (const QString& f : p.fans)
      for (const QString& h : p.hoods) {
        const auto rows =
            m.rows(T::Airflow, [&](int r) { return m.at(T::Airflow, 0, r) == f && m.at(T::Airflow, 3, r) == h; });
        ASSERT_EQ(rows.size(), 1u) << f.toStdString() << " + " << h.toStdString();
        const int r = rows[0];
        for (int c : {6, 7, 8, 9, 11, 12}) EXPECT_GT(numtext::parse(m.at(T::Airflow, c, r)), 0) << r << ":" << c;
        EXPECT_NE(m.at(T::Airflow, 6, r), m.at(T::Airflow, 7, r)) << r;
        EXPECT_LT(numtext::parse(m.at(T::Airflow, 8, r)), numtext::parse(m.at(T::Airflow, 6, r))) << r;
      }
  }
}

TEST(MasterSample, DuctFansHaveCurvesOfTwentyTwoPoints) {
  const Master& m = master();
  for (int r : m.rows(T::Fan, [&](int r) {
         return m.at(T::Fan, 11, r) == O && (m.at(T::Fan, 3, r) == "FS2" || m.at(T::Fan, 3, r) == "FS6");
       }))
    EXPECT_GT(m.find(T::DuctCurve50, 1, m.at(T::Fan, 0, r)), 0) << m.at(T::Fan, 0, r).toStdString();
  int only50 = 0;
  for (int r = 1; r < m[T::DuctCurve50].rowCount(); ++r)
    if (m.find(T::DuctCurve60, 1, m.at(T::DuctCurve50, 1, r)) < 0) ++only50;
  EXPECT_EQ(only50, 1);
  for (T t : {T::DuctCurve50, T::DuctCurve60})
    for (int r = 1; r < m[t].rowCount(); ++r) {
      double prev = 1e9;
      for (int c = 2; c <= 23; ++c) {
        double v = 0;
        ASSERT_TRUE(numtext::tryParse(m.at(t, c, r), v)) << r << ":" << c;
        EXPECT_LE(v, prev) << "a fan curve falls as the airflow grows";
        prev = v;
      }
    }
}

TEST(MasterSample, BranchesOfTheDesignStepsCanBeReached) {
  const Master& m = master();
  using Pred = std::function<bool(int)>;
  auto count = [&](MasterTable t, const Pred& pred) { return int(m.rows(t, pred).size()); };
  auto has = [&](MasterTable t, const Pred& pred) { return count(t, pred) > 0; };
  auto fan = [&](int c, int r) { return m.at(T::Fan, c, r); };
  auto hood = [&](int c, int r) { return m.at(T::Hood, c, r); };
  auto series = [&](int c, int r) { return m.at(T::HoodSeries, c, r); };
  auto colour = [&](int c, int r) { return m.at(T::Colour, c, r); };
  auto room = [&](int c, int r) { return m.at(T::Room, c, r); };
  auto fanType = [&](int c, int r) { return m.at(T::FanType, c, r); };

  auto offered = [&](int r) { return fan(11, r) == O; };
  auto ofKind = [&](const char* kind) { return [&, kind](int r) { return offered(r) && fan(3, r) == kind; }; };
  auto model = [&](int r) { return offered(r) && fan(9, r) == O; };
  auto noSwitch = [&](int r) { return fan(13, r) == "0" || fan(13, r) == "2"; };
  auto withSwitch = [&](int r) { return fan(13, r) == "1" || fan(13, r) == "2"; };
  auto sized = [&](int col, const Pred& sw) {
    return [&, col, sw](int r) { return model(r) && fan(col, r) == O && sw(r); };
  };
  auto sensor = [&](int r) { return offered(r) && fan(17, r) == O && (fan(3, r) == "FS2" || fan(3, r) == "FS6"); };
  auto dkFan = [&](int r) {
    const int t = m.find(T::FanType, 0, fan(3, r));
    return offered(r) && t > 0 && fanType(2, t) == BigO;
  };
  auto hoodWith = [&](int col, const char* value) { return [&, col, value](int r) { return hood(col, r) == value; }; };
  auto inUse = [&](int col) { return [&, col](int r) { return series(col, r) == O && series(7, r) == O; }; };
  const int white = m.find(T::Colour, 1, "ホワイト");

  // Plan 0 with 400 m3/h of supply: the first medium model without switch with the first exhaust hood of
  // the first supply series counts four units (the first multiple above 370, within 430).
  auto fourMediumUnits = [&]() {
    const auto medium = m.rows(T::Fan, sized(22, noSwitch));
    const auto supplySeries = m.rows(T::HoodSeries, inUse(2));
    if (medium.empty() || supplySeries.empty()) return false;
    const auto hoods = m.rows(T::Hood, [&](int r) {
      return hood(1, r) == series(0, supplySeries[0]) && (hood(4, r) == "2" || hood(4, r) == "3");
    });
    if (hoods.empty()) return false;
    const auto rows = m.rows(T::Airflow, [&](int r) {
      return m.at(T::Airflow, 0, r) == fan(0, medium[0]) && m.at(T::Airflow, 3, r) == hood(0, hoods[0]);
    });
    if (rows.size() != 1) return false;
    const double u = numtext::parse(m.at(T::Airflow, 6, rows[0]));
    int n = 1;
    while (n * u <= 370) ++n;
    return n == 4 && n * u <= 430;
  };

  const std::vector<std::pair<const char*, bool>> checks = {
      {"two offered FS1 supply fans", count(T::Fan, ofKind("FS1")) >= 2},
      {"an FS1 supply fan not offered", has(T::Fan, [&](int r) { return !offered(r) && fan(3, r) == "FS1"; })},
      {"an FS5 supply fan", has(T::Fan, ofKind("FS5"))},
      {"a supply vent without hood", has(T::Fan, [&](int r) { return ofKind("FS9")(r) && fan(16, r) == O; })},
      {"a supply vent with hood", has(T::Fan, [&](int r) { return ofKind("FS9")(r) && fan(16, r).isEmpty(); })},
      {"large models with and without switch", has(T::Fan, sized(21, noSwitch)) && has(T::Fan, sized(21, withSwitch))},
      {"medium models with and without switch", has(T::Fan, sized(22, noSwitch)) && has(T::Fan, sized(22, withSwitch))},
      {"small models", has(T::Fan, sized(23, noSwitch))},
      {"body switch 0, 1 and 2", has(T::Fan, [&](int r) { return model(r) && fan(13, r) == "0"; }) &&
                                     has(T::Fan, [&](int r) { return model(r) && fan(13, r) == "1"; }) &&
                                     has(T::Fan, [&](int r) { return model(r) && fan(13, r) == "2"; })},
      {"five models without switch", count(T::Fan, [&](int r) { return model(r) && noSwitch(r); }) >= 5},
      {"four models with switch", count(T::Fan, [&](int r) { return model(r) && withSwitch(r); }) >= 4},
      {"a model named with a full-width plus",
       has(T::Fan, [&](int r) { return model(r) && fan(2, r).contains("＋"); })},
      {"an exhaust model not offered", has(T::Fan, [&](int r) { return !offered(r) && fan(9, r) == O; })},
      {"sensor fans with and without switch", has(T::Fan, [&](int r) { return sensor(r) && noSwitch(r); }) &&
                                                  has(T::Fan, [&](int r) { return sensor(r) && withSwitch(r); })},
      {"duct fans besides the sensor fans",
       count(T::Fan, [&](int r) { return ofKind("FS2")(r) && fan(17, r).isEmpty(); }) >= 2},
      {"a fan set with a filter", has(T::Fan, [&](int r) { return offered(r) && fan(1, r).contains('+'); })},
      {"two DK types, one in colours", count(T::FanType, [&](int r) { return fanType(2, r) == BigO; }) == 2 &&
                                           count(T::FanType, [&](int r) { return fanType(3, r) == BigO; }) == 1},
      {"DK fans in white and in colours", has(T::Fan, [&](int r) { return dkFan(r) && fan(12, r).isEmpty(); }) &&
                                              has(T::Fan, [&](int r) { return dkFan(r) && !fan(12, r).isEmpty(); })},
      {"DK fans with efficiency and specific power", !has(T::Fan,
                                                          [&](int r) {
                                                            return dkFan(r) &&
                                                                   (fan(26, r).isEmpty() || fan(27, r).isEmpty() ||
                                                                    fan(28, r).isEmpty() || fan(29, r).isEmpty());
                                                          })},
      {"local parts at 100 and 150", has(T::Fan, [&](int r) { return offered(r) && fan(18, r) == O; }) &&
                                         has(T::Fan, [&](int r) { return offered(r) && fan(19, r) == O; })},
      {"delivery classes 1, 2 and others", has(T::Fan, [&](int r) { return fan(20, r) == "1"; }) &&
                                               has(T::Fan, [&](int r) { return fan(20, r) == "2"; }) &&
                                               has(T::Fan, [&](int r) { return model(r) && fan(20, r) == "3"; })},
      {"a product priced 0 and left out of the total",
       has(T::Fan, [&](int r) { return offered(r) && fan(24, r) == O && fan(8, r) == "0"; })},
      {"power at 50 and 60 Hz",
       !has(T::Fan, [&](int r) { return model(r) && (fan(5, r).isEmpty() || fan(7, r).isEmpty()); })},
      {"hood uses 1 to 4", has(T::Hood, hoodWith(4, "1")) && has(T::Hood, hoodWith(4, "2")) &&
                               has(T::Hood, hoodWith(4, "3")) && has(T::Hood, hoodWith(4, "4"))},
      {"colour kinds 3, 2 and none",
       has(T::Hood, hoodWith(7, "3")) && has(T::Hood, hoodWith(7, "2")) && has(T::Hood, hoodWith(7, ""))},
      {"a hood set", has(T::Hood, [&](int r) { return hood(2, r).contains('+'); })},
      {"part numbers ending in - and in -W", has(T::Hood, [&](int r) { return hood(2, r).endsWith("-"); }) &&
                                                 has(T::Hood, [&](int r) { return hood(2, r).endsWith("-W"); })},
      {"a hood left out of the total", has(T::Hood, [&](int r) { return hood(12, r) == O && hood(5, r) == "0"; })},
      {"white with -W marked for both colour kinds", white > 0 && colour(2, white) == "-W" && colour(6, white) == O &&
                                                         colour(7, white) == O && colour(8, white) == O},
      {"colours with and without delivery",
       has(T::Colour, [&](int r) { return colour(6, r) == O && colour(7, r) == O && colour(8, r).isEmpty(); }) &&
           has(T::Colour, [&](int r) { return colour(6, r) == O && colour(7, r).isEmpty(); })},
      {"supply, DK and outdoor series in use", has(T::HoodSeries, inUse(2)) && has(T::HoodSeries, inUse(4)) &&
                                                   has(T::HoodSeries, inUse(5)) && has(T::HoodSeries, inUse(6))},
      {"a supply series not in use",
       has(T::HoodSeries, [&](int r) { return series(2, r) == O && series(7, r).isEmpty(); })},
      {"habitable rooms",
       count(T::Room, [&](int r) { return room(1, r) == O && room(2, r) == O && !room(4, r).isEmpty(); }) >= 4},
      {"ventilated private rooms",
       has(T::Room, [&](int r) { return room(1, r).isEmpty() && room(2, r) == O && !room(3, r).isEmpty(); })},
      {"ventilated other rooms",
       has(T::Room, [&](int r) { return room(1, r).isEmpty() && room(2, r) == O && room(3, r).isEmpty(); })},
      {"a room not ventilated", has(T::Room, [&](int r) { return room(2, r).isEmpty() && !room(4, r).isEmpty(); })},
      {"a room not offered", has(T::Room, [&](int r) { return room(4, r).isEmpty(); })},
      {"inner walls offered and not", count(T::Duct, [&](int r) { return m.at(T::Duct, 3, r) == O; }) >= 2 &&
                                          has(T::Duct, [&](int r) { return m.at(T::Duct, 3, r).isEmpty(); })},
      {"400 m3/h of supply counts four medium units", fourMediumUnits()},
  };
  for (const auto& [what, ok] : checks) EXPECT_TRUE(ok) << what;
}

}  // namespace
