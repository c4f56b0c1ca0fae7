/*
 * Tests the supply and exhaust fan lists of MainWindow, their hand-over tables and the airflow
 * lists that run beside them. ready() fills small fan, fan-type and hood masters. AppendFanListRow
 * looks each part up in those masters and adds a numbered row. ResetFanLists cuts both lists back
 * to the header row. HandOverFanLists copies the lists into the hand-over tables. Each test calls
 * ResetFanLists before appending, so the lists start from the header alone.
 */
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

namespace {
const QStringList kHeaders = {"No",   "ファンCD", "ファン品番", "ファン名",     "フードCD", "フード品番",
                              "フード名", "台数",     "運転設定",   "ファン種別CD", "DKタイプ"};
}  // namespace

// The fan lists over small masters: a supply fan, a DK fan, a fan whose type is not in the type master,
// and a vent and a hood without part numbers.
class FanLists : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    // Fan master columns as the expectations read them: 0 code, 1 part number, 2 name, 3 type
    // code. V1 has no part number, so it must never match an empty part.
    FillCells(f.fanMaster, 9,
              {{{0, "F1"}, {1, "TV-SF100"}, {2, "給気ファン"}, {3, "FS1"}},
               {{0, "K1"}, {1, "TV-DK100"}, {2, "DKファン"}, {3, "FS7"}},
               {{0, "E1"}, {1, "TV-EP100"}, {2, "排気ファン"}, {3, "FSX"}},
               {{0, "V1"}, {2, "給気口(品番なし)"}, {3, "FS9"}}});
    // Only FS7 has a mark in column 2, and only its rows get "DK" in the last column. FS1 carries
    // a name in column 1 and still gets none. FS9 has a code alone.
    FillCells(f.fanTypeMaster, 3, {{{0, "FS1"}, {1, "給気ファン"}}, {{0, "FS7"}, {1, "DK"}, {2, "◯"}}, {{0, "FS9"}}});
    // The hood master keeps its part number in column 2 and its name in column 3. H9 has no part
    // number.
    FillCells(f.hoodMaster, 8,
              {{{0, "H1"}, {2, "TV-HS100S"}, {3, "給気フード"}}, {{0, "H9"}, {3, "品番なしフード"}}});
    return f;
  }
};

TEST_F(FanLists, StartWithHeadersAndEmptyRows) {
  MainWindow& f = create();
  for (const TextGrid* list : {f.supplyFanList, f.exhaustFanList}) {
    EXPECT_EQ(list->colCount(), 11);
    EXPECT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->rowTexts(0), kHeaders);
    // Joining the texts checks every cell of the row at once: any non-empty cell breaks the match.
    for (int r = 1; r < 10; ++r) EXPECT_EQ(list->rowTexts(r).join(""), "") << r;
  }
  EXPECT_EQ(f.supplyHandOver->colCount(), 5);
  EXPECT_EQ(f.supplyHandOver->rowCount(), 10);
  EXPECT_EQ(f.supplyHandOver->cell(0, 0), "給気ファン設計");
  EXPECT_EQ(f.exhaustHandOver->colCount(), 5);
  EXPECT_EQ(f.exhaustHandOver->rowCount(), 10);
  EXPECT_EQ(f.exhaustHandOver->cell(0, 0), "排気ファン設計");
  EXPECT_TRUE(f.SupplyListAirVolumes.isEmpty());
  EXPECT_TRUE(f.ExhaustListAirVolumes.isEmpty());
}

TEST_F(FanLists, AppendedRowsTakeTheMasterCodesAndNeverMerge) {
  MainWindow& f = ready();
  ResetFanLists(f);
  struct Case {
    const char* name;
    int kind;
    QString fanPart, hoodPart;
    int count;
    QString airflow;
    bool supply;
    QStringList expected;
  };
  // Numbering is counted per list. Supply rows get 1, 2, 3, then 4 after two exhaust rows numbered
  // 1 and 2.
  const std::vector<Case> cases = {
      {"other letter case finds the fan; the caller's text stays", 1, "tv-sf100", "tv-hs100s", 2, "45", true,
       {"1", "F1", "tv-sf100", "給気ファン", "H1", "tv-hs100s", "給気フード", "2", "", "FS1", ""}},
      {"a DK type marks the row", 1, "TV-DK100", "TV-HS100S", 1, "60.5", true,
       {"2", "K1", "TV-DK100", "DKファン", "H1", "TV-HS100S", "給気フード", "1", "", "FS7", "DK"}},
      {"the same parts again: a new row", 1, "tv-sf100", "tv-hs100s", 2, "45", true,
       {"3", "F1", "tv-sf100", "給気ファン", "H1", "tv-hs100s", "給気フード", "2", "", "FS1", ""}},
      {"kind 2: exhaust; a type missing from the type master is no DK", 2, "TV-EP100", "", 3, "100", false,
       {"1", "E1", "TV-EP100", "排気ファン", "", "", "", "3", "", "FSX", ""}},
      {"any kind but 1 is exhaust; unknown parts keep only the caller's texts", 7, "TV-NONE", "TV-NONE", 1, "",
       false, {"2", "", "TV-NONE", "", "", "TV-NONE", "", "1", "", "", ""}},
      // Master rows without a part number must not lend their codes to a row without product.
      {"empty parts find nothing", 1, "", "", 4, "", true, {"4", "", "", "", "", "", "", "4", "", "", ""}},
  };
  for (const Case& c : cases) {
    AppendFanListRow(f, c.kind, c.fanPart, c.hoodPart, c.count, c.airflow);
    const TextGrid* list = c.supply ? f.supplyFanList : f.exhaustFanList;
    EXPECT_EQ(list->rowTexts(list->rowCount() - 1), c.expected) << c.name;
  }
  // Each count includes the header: 5 is the header plus four supply rows, and 3 is the header
  // plus two exhaust rows.
  EXPECT_EQ(f.supplyFanList->rowCount(), 5);
  EXPECT_EQ(f.exhaustFanList->rowCount(), 3);
  // One airflow is kept per appended row, in order, even an empty one or a repeat. The
  // unknown-part exhaust row adds the empty entry.
  EXPECT_EQ(f.SupplyListAirVolumes, (QStringList{"45", "60.5", "45", ""}));
  EXPECT_EQ(f.ExhaustListAirVolumes, (QStringList{"100", ""}));

  ResetFanLists(f);
  for (const TextGrid* list : {f.supplyFanList, f.exhaustFanList}) {
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->rowTexts(0), kHeaders);
  }
  EXPECT_TRUE(f.SupplyListAirVolumes.isEmpty());
  EXPECT_TRUE(f.ExhaustListAirVolumes.isEmpty());
  AppendFanListRow(f, 2, "TV-EP100", "", 1, "90");
  EXPECT_EQ(f.exhaustFanList->rowTexts(1).first(), "1");  // numbering starts again
}

TEST_F(FanLists, HandOverCopiesEveryCellAndShape) {
  MainWindow& f = ready();
  ResetFanLists(f);
  AppendFanListRow(f, 1, "TV-SF100", "TV-HS100S", 2, "45");
  AppendFanListRow(f, 1, "TV-DK100", "", 1, "60");
  // The hand-over table as the energy builder left it: wider, longer, with old rows.
  f.exhaustHandOver->setColCount(16);
  f.exhaustHandOver->setRowCount(6);
  f.exhaustHandOver->setCell(15, 0, "有効換気量");
  f.exhaustHandOver->setCell(3, 4, "古い行");
  // The hand-over tables take the shape of the fan lists, not their own old size.
  HandOverFanLists(f);

  const TextGrid* supply = f.supplyHandOver;
  // ASSERT here stops the row loop below from reading rows the copy never made.
  ASSERT_EQ(supply->colCount(), 11);
  ASSERT_EQ(supply->rowCount(), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(supply->rowTexts(r), f.supplyFanList->rowTexts(r)) << r;
  EXPECT_EQ(supply->rowTexts(0), kHeaders);
  // No exhaust product: the header alone arrives.
  const TextGrid* exhaust = f.exhaustHandOver;
  EXPECT_EQ(exhaust->colCount(), 11);
  // A single row shows that the six old rows are gone, "古い行" with them.
  ASSERT_EQ(exhaust->rowCount(), 1);
  EXPECT_EQ(exhaust->rowTexts(0), kHeaders);
  // The airflow lists stay with the fan lists.
  EXPECT_EQ(f.SupplyListAirVolumes, (QStringList{"45", "60"}));
  EXPECT_TRUE(f.ExhaustListAirVolumes.isEmpty());
}
