#include <QDir>
#include <QFile>

#include "main/steps/RoomsFile.h"
#include "tests/main/MainFixture.h"

class RoomsFileTest : public MainFixture {
 protected:
  TFormMain& ready(int plan = 0) {
    TFormMain& f = create();
    script->shown.clear();
    f.PlanTypeFlag = plan;
    TextGrid* g = f.AdvStringGrid3;
    const QStringList rows[3] = {{"1階", "リビング", "2.4", "16.56", "39.74", "○", "○", ""},
                                 {"1階", "書斎,\"A\"", "2.4", "5", "12.00", " ", "○", ""},
                                 {"2階", "寝室", "2.5", "10", "25.00", "○", "○", "○"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 8; ++c) g->setCell(c, r + 1, rows[r][c]);
    if (plan == 3) { g->setColHidden(5, true); g->setColHidden(7, true); }
    return f;
  }
  QByteArray read(const QString& path) {
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
  }
};

TEST_F(RoomsFileTest, SavedFileByteForByte) {
  TFormMain& f = ready();
  script->file(dir.path("家"));
  f.Rooms->Button19Click();
  const QByteArray bytes = read(dir.path("家.csv"));
  QByteArray empty = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  QByteArray expected = "\xEF\xBB\xBF" + empty;
  expected += QString("1階,リビング,2.4,16.56,39.74,○,○,\"\"\r\n").toUtf8();
  expected += QString("1階,\"書斎,\"\"A\"\"\",2.4,5,12.00, ,○,\"\"\r\n").toUtf8();
  expected += QString("2階,寝室,2.5,10,25.00,○,○,○\r\n").toUtf8();
  for (int i = 0; i < 56; ++i) expected += empty;
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.count("\r\n"), 60);
}

TEST_F(RoomsFileTest, ExtensionRule) {
  struct Case { QString chosen, written; } cases[] = {
      {"a", "a.csv"}, {"a.CSV", "a.CSV"}, {"a.csv", "a.csv"}, {"a.Csv", "a.Csv.csv"}, {"x.csv.bak", "x.csv.bak"}};
  for (const auto& c : cases) EXPECT_EQ(RoomsFile::WithCsvExtension(c.chosen), c.written);
}

TEST_F(RoomsFileTest, OverwriteAsksAndCancelKeepsTheFile) {
  TFormMain& f = ready();
  QFile old(dir.path("x.csv"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  script->file(dir.path("x.csv")).answer(msg::Answer::Cancel);
  f.Rooms->Button19Click();
  EXPECT_EQ(script->shown.back().text, "同じファイルがありますが、上書きしてもよろしいですか？");
  EXPECT_EQ(script->shown.back().buttons, msg::Buttons::OkCancel);
  EXPECT_EQ(read(dir.path("x.csv")), QByteArray("old"));
}

TEST_F(RoomsFileTest, RoundTripWithPlan3HiddenColumns) {
  TFormMain& f = ready(3);
  const QStringList before = f.AdvStringGrid3->rowTexts(3);
  script->file(dir.path("p3.csv"));
  f.Rooms->Button19Click();
  EXPECT_TRUE(f.AdvStringGrid3->isColHidden(5));
  f.AdvStringGrid3->clearRowsFrom(1);
  f.AdvStringGrid3->setCell(0, 10, "残る");
  script->file(dir.path("p3.csv"));
  f.Rooms->Button20Click();
  EXPECT_EQ(f.AdvStringGrid3->rowTexts(3), before);
  EXPECT_EQ(f.AdvStringGrid3->cell(1, 2), "書斎,\"A\"");
  EXPECT_EQ(f.AdvStringGrid3->cell(7, 3), "○");
  EXPECT_TRUE(f.AdvStringGrid3->isColHidden(7));
  EXPECT_EQ(f.AdvStringGrid3->cell(0, 10), "");  // the file's empty line 11 lands there
}

TEST_F(RoomsFileTest, UnwritableFolderRaisesAndLeavesNoFile) {
  TFormMain& f = ready(3);
  script->file(dir.path("no-such-folder/x"));
  EXPECT_ANY_THROW(f.Rooms->Button19Click());
  EXPECT_FALSE(QFile::exists(dir.path("no-such-folder/x.csv")));
  EXPECT_TRUE(f.AdvStringGrid3->isColHidden(5));  // layout as before
}

TEST_F(RoomsFileTest, EmptyFileRaisesAndKeepsTable) {
  TFormMain& f = ready();
  QFile e(dir.path("e.csv"));
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.close();
  script->file(dir.path("e.csv"));
  EXPECT_ANY_THROW(f.Rooms->Button20Click());
  EXPECT_EQ(f.AdvStringGrid3->cell(1, 1), "リビング");
}
