// The sheet "局所換気部材" written from the two local-parts tables into the recording fake.
#include "automation/FakeOffice.h"
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

namespace {
const QString kSheet = "局所換気部材";

// One place of a local-parts table: place, hood row (name, part number, price), part row (the same).
void Place(TextGrid* t, int place, const QString& where, const QStringList& hood, const QStringList& part) {
  const int row = 2 * place - 1;
  t->setCell(1, row, where);
  const int cols[] = {3, 5, 6};
  for (int i = 0; i < 3; ++i) {
    t->setCell(cols[i], row, hood.value(i));
    t->setCell(cols[i], row + 1, part.value(i));
  }
}
}  // namespace

class LocalPartsSheet : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.localParts150Table->clearRowsFrom(1);
    f.localParts100Table->clearRowsFrom(1);
    office.addFile("/t/トルヴェルナ見積シート.xls", {"見積シート", kSheet});
    app = automation::newApplication();
    sheet = app->workbooks().open("/t/トルヴェルナ見積シート.xls")->sheet(kSheet);
    return f;
  }
  QStringList run() {
    office.clearLog();
    WriteLocalPartsSheet(*form, *sheet);
    return office.log();
  }
  QString cell(const QString& address) {
    return office.instanceState(office.instanceCount()).books[0]->sheet(kSheet)->cell(address);
  }

  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  std::unique_ptr<automation::Application> app;
  std::shared_ptr<automation::Sheet> sheet;
};

// Every row of both tables goes to its sheet row; place titles only on the odd rows; one total twice.
TEST_F(LocalPartsSheet, BothTablesAndTheirTotal) {
  MainWindow& f = ready();
  Place(f.localParts150Table, 1, "台所", {"フード甲", "PF-1S [受20]", "8000"}, {"レンジ扇", "VF-2", "12000"});
  Place(f.localParts100Table, 3, "浴室", {"フード乙", "PF-2", "5000"}, {});
  const QStringList log = run();
  EXPECT_EQ(log.size(), 2 * (5 + 10 * 3) + 2 + 2);
  QStringList places;
  for (const QString& line : log)
    if (line.contains(R"(Range("H)")) places << line.section('"', 1, 1);
  EXPECT_EQ(places, QStringList({"H21", "H23", "H25", "H27", "H29", "H35", "H37", "H39", "H41", "H43"}));
  const QStringList first = {cell("H21"), cell("Q21"), cell("AJ21"), cell("AV21"), cell("Q22"), cell("AJ22"),
                             cell("AV22")};
  EXPECT_EQ(first, QStringList({"台所", "フード甲", "PF-1S [受20]", "8000", "レンジ扇", "VF-2", "12000"}));
  const QStringList third = {cell("H39"), cell("Q39"), cell("AJ39"), cell("AV39"), cell("Q40")};
  EXPECT_EQ(third, QStringList({"浴室", "フード乙", "PF-2", "5000", ""}));
  EXPECT_TRUE(log.contains(R"(局所換気部材!Range("AV44").Value = "")"));
  EXPECT_EQ(log.mid(log.size() - 2), QStringList({R"(局所換気部材!Range("AU6").Value = "25000")",
                                                   R"(局所換気部材!Range("AU46").Value = "25000")"}));
}

// The place pairs after the last one a table fills stay out of the print; an empty table keeps its first pair
// (and its size label); a pair with only a price on its indoor row is used.
TEST_F(LocalPartsSheet, UnusedPlacePairsStayOutOfThePrint) {
  const struct {
    const char* name;
    int place;        // pair filled in the 150 table (0: none)
    int priceOnly;    // pair of the 100 table with a price on its indoor row only (0: none)
    QStringList hidden;
  } cases[] = {
      {"one place each", 1, 2, {R"(局所換気部材.Rows("23:30").Hidden = true)", R"(局所換気部材.Rows("39:44").Hidden = true)"}},
      {"empty tables", 0, 0, {R"(局所換気部材.Rows("23:30").Hidden = true)", R"(局所換気部材.Rows("37:44").Hidden = true)"}},
      {"the last pairs used", 5, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready();
    if (c.place) Place(f.localParts150Table, c.place, "浴室", {"フード甲", "PF-1", "8000"}, {"部材", "VF-2", "1200"});
    if (c.priceOnly) f.localParts100Table->setCell(6, 2 * c.priceOnly, "500");
    EXPECT_EQ(run().filter("Hidden"), c.hidden);
  }
}

// Prices: no number adds nothing; the integer part is taken after each price.
TEST_F(LocalPartsSheet, PricesThatAreNoWholeNumbers) {
  struct Case { QStringList prices; QString total; } cases[] = {
      {{"1,000", "abc", "300"}, "300"},
      {{"100.6", "100.6"}, "200"},
      {{"-50", "120"}, "70"},
      {{}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total.toStdString());
    MainWindow& f = ready();
    for (int i = 0; i < c.prices.size(); ++i) f.localParts100Table->setCell(6, i + 1, c.prices[i]);
    run();
    EXPECT_EQ(cell("AU6"), c.total);
    EXPECT_EQ(cell("AU46"), c.total);
  }
}

// An estimate made from another page writes the emptied tables over the template's cells.
TEST_F(LocalPartsSheet, EmptyTablesClearTheTemplateCells) {
  ready();
  office.instanceState(1).books[0]->sheet(kSheet)->setCell("Q30", "見本");
  const QStringList log = run();
  EXPECT_TRUE(log.contains(R"(局所換気部材!Range("Q30").Literal = "")"));
  EXPECT_EQ(cell("Q30"), "");
  EXPECT_EQ(cell("AU6"), "0");
}

// The place is typed by the user: a text starting with "=" is written as it stands, never as a formula.
TEST_F(LocalPartsSheet, TypedPlaceStaysAText) {
  MainWindow& f = ready();
  f.localParts150Table->setCell(1, 3, "=1+1");
  const QStringList log = run();
  EXPECT_TRUE(log.contains(R"(局所換気部材!Range("H23").Literal = "=1+1")"));
  EXPECT_EQ(cell("H23"), "=1+1");
}
