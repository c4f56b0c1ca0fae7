/*
 * Drives the energy plan window through MainFixture, which creates the main form together with the
 * window, and checks what the window shows, asks and writes. Settings go in as "Energy" keys of
 * the INI file and table or condition files go into the fixture's directory before start().
 * form.reset() ends the program, so the tests compare the files and INI keys afterwards or after
 * the next start(). Message boxes are recorded in script->shown, which also hands out queued
 * answers. Workbook output runs against automation::FakeOffice in one test and against the real
 * office in the EnergyWindowOffice suite.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QWindow>
#include <QAbstractItemView>
#include <stdexcept>

#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "energy/EnergyWorkbook.h"
#include "dialogs/CalculationNow.h"
#include "dialogs/ModalRun.h"
#include "energy/EnergyWindow.h"
#include "main/Columns.h"
#include "platform/XlsReader.h"
#include "tests/main/MainFixture.h"

using msg::Answer;

namespace {
// The header row both tables start with, eleven columns. The tests index cells by these positions:
// 1–3 fan code, number and name, 4–6 hood code, number and name, 7 the count, 8 the run setting, 9
// the fan type code and 10 the DK type.
const QStringList kHeader = {"No",     "ファンCD", "ファン品番", "ファン名",     "フードCD", "フード品番",
                             "フード名", "台数",     "運転設定",   "ファン種別CD", "DKタイプ"};
// One width per column of kHeader. Only columns 0, 3, 6 and 7 are nonzero; the others stay hidden
// at width 0.
const char* const kDefaultWidths = "50,0,0,100,0,0,100,100,0,0,0";

// Builds a sheet whose row r and column c come straight from rows[r][c]. An all-empty row such as
// {} still takes up its row index, which leaves a gap in the sheet.
XlsSheet Sheet(const QString& caption, const std::vector<QStringList>& rows) {
  XlsSheet s(caption);
  // rows.size() is unsigned, so it is cast to match the int row index passed to setCell.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) s.setCell(r, c, rows[r][c]);
  return s;
}

// A small master: supply type FS1, exhaust types FS2 and FS3, DK supply type FS7; a type without the
// energy mark (FS9) and one below a gap (FS5) are never listed.
std::unique_ptr<XlsWorkbook> Master() {
  std::vector<XlsSheet> sheets;
  // Columns 4 and 5 mark supply and exhaust and column 6 the energy mark. FS3 follows FS9, so the
  // exhaust list FS2, FS3 keeps the sheet's order while FS9 drops out for lacking that mark.
  sheets.push_back(Sheet("ファン種別マスタ", {{"ファン種別CD", "ファン種別名", "DKタイプ", "カラー", "給気", "排気", "省エネ"},
                                             {"FS1", "給気ファン", "", "", "○", "", "○"},
                                             {"FS2", "ダクト用排気", "", "", "", "○", "○"},
                                             {"FS7", "DKファン", "◯", "", "○", "", "○"},
                                             {"FS9", "給気口", "", "", "○", "", ""},
                                             {"FS3", "パイプ用排気", "", "", "", "○", "○"},
                                             {},
                                             {"FS5", "薄型給気", "", "", "○", "", "○"}}));
  // The fan master has code, number, name and type in columns 0–3, placeholder headers h4–h10 in
  // columns 4–10, and the sold mark in column 11.
  QStringList fanHead = {"CD", "品番", "品名", "種別"};
  for (int c = 4; c < 11; ++c) fanHead << QStringLiteral("h%1").arg(c);
  fanHead << "販売中";
  // Each fan row gets seven empty cells after the type, so the sold mark lands in column 11 under
  // "販売中".
  const auto fan = [](const char* cd, const char* num, const char* name, const char* type, const char* sold) {
    QStringList row = {cd, num, name, type};
    for (int c = 4; c < 11; ++c) row << QString();
    return row << sold;
  };
  // Of these rows, only F001 ends up in the supply fan list and only E001 and E002 in the exhaust
  // fan list.
  sheets.push_back(Sheet("ファンマスタ", {fanHead,
                                         fan("F001", "TV-SF100", "給気ファンA", "fs1", "○"),  // type in other case
                                         fan("F002", "TV-SF200", "給気ファンB", "FS1", ""),   // not sold
                                         fan("E001", "TV-EF100", "排気ファンA", "FS2", "○"),
                                         fan("D001", "TV-DK100", "DKファン", "FS7", "○"),
                                         fan("E002", "TV-EF200", "換気扇", "FS3", "○"),
                                         fan("S001", "TV-SV1", "給気口", "FS9", "○")}));
  // The in-use mark sits in column 7. HS2 is not in use, so its hood H201 appears in no list in
  // these tests.
  sheets.push_back(Sheet("フードシリーズマスタ", {{"CD", "名", "", "", "", "", "", "使用中"},
                                                 {"HS1", "S", "", "", "", "", "", "○"},
                                                 {"HS2", "旧", "", "", "", "", "", ""},
                                                 {"HS4", "DK", "", "", "", "", "", "○"}}));
  // Column 4 holds the use. Supply lists take uses 1 and 3, exhaust lists take 2 and 3, and the DK
  // kind takes 4. H103's lower-case series "hs1" still counts as HS1.
  sheets.push_back(Sheet("フードマスタ", {{"フードCD", "シリーズCD", "品番", "品名", "用途"},
                                         {"H101", "HS1", "TV-HS", "給気フード", "1"},
                                         {"H102", "HS1", "TV-HE", "排気フード", "2"},
                                         {"H103", "hs1", "TV-HW", "給排気フード", "3"},
                                         {"H201", "HS2", "TV-XS", "旧フード", "1"},
                                         {"H401", "HS4", "TV-DH", "DKフード", "4"}}));
  // Returned as a unique_ptr so withMaster can assign it straight to the window's masterWorkbook.
  return std::make_unique<XlsWorkbook>(std::move(sheets));
}

// An unopenable file reads as "<missing>", so an absent file never matches an expected empty
// content such as the "no file" condition-list case.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a void function; a failed open ends only this helper, and the calling test
// then fails on its own checks.
void WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Widths as strings, so they can be joined with ',' and compared with lists such as kDefaultWidths
// or the stored INI values.
QStringList Widths(const TextGrid* g) {
  QStringList w;
  for (int c = 0; c < g->colCount(); ++c) w << QString::number(g->colWidth(c));
  return w;
}

// Row 0 is always the header row, so an empty table gives exactly {kHeader}.
QList<QStringList> Rows(const TextGrid* g) {
  QList<QStringList> rows;
  for (int r = 0; r < g->rowCount(); ++r) rows << g->rowTexts(r);
  return rows;
}
}  // namespace

// Fixture helpers for the energy window. TextGrid calls in these tests take the column first and
// then the row, as in cell(7, 1) for the count of the first data row.
class EnergyWindow : public MainFixture {
 protected:
  // The program's start; the missing master workbook's errors are no concern here.
  EnergyPlanWindow& start() {
    // create() builds the main form, which sets energyPlanWindow.
    create();
    // Boxes raised during creation are dropped, so a test sees only the boxes its own steps raise.
    script->shown.clear();
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a reference.
    EXPECT_NE(energyPlanWindow, nullptr);
    return *energyPlanWindow;
  }
  // Program end (the energy window writes its files) and the next start.
  EnergyPlanWindow& restart() {
    // Destroying the form must clear energyPlanWindow, which the next line checks before start()
    // creates a new form.
    form.reset();
    EXPECT_EQ(energyPlanWindow, nullptr);
    return start();
  }
  // The small master in place of the unreadable file, with the lists built as at creation.
  EnergyPlanWindow& withMaster() {
    // The test master replaces the one loaded at creation; the lists are then rebuilt from it.
    EnergyPlanWindow& e = start();
    e.masterWorkbook = Master();
    // The type lists are built before the fan and hood lists, matching the order at creation.
    e.BuildFanTypeLists();
    e.BuildSupplyHoodList();
    e.BuildSupplyFanList();
    e.BuildExhaustHoodList();
    e.BuildExhaustFanList();
    return e;
  }
  // The settings file lives in the fixture's directory.
  QString ini() const { return dir.path("Tolvernaxis.ini"); }
  void writeIni(const std::vector<std::pair<QString, QString>>& keys) {
    // Every key goes into the "Energy" section, and save() writes the file before the next start
    // reads it.
    IniFile file(ini());
    for (const auto& [k, v] : keys) file.writeString("Energy", k, v);
    file.save();
  }
  QString stored(const QString& key) const { return IniFile(ini()).readString("Energy", key, "<none>"); }
};

// With no INI keys and no files, the defaults are: kind 0, 50 Hz, both hood types 1, both tabs
// shown and tables holding only the header.
TEST_F(EnergyWindow, FirstStartWithoutSettingsOrFiles) {
  EnergyPlanWindow& e = start();
  EXPECT_EQ(e.windowTitle(), "省エネ計画");
  EXPECT_EQ(e.DesignType, 0);
  EXPECT_EQ(e.EnergyWave, 0);
  EXPECT_EQ(e.EnergyInputFoodType, 1);
  EXPECT_EQ(e.EnergyOutputFoodType, 1);
  EXPECT_TRUE(e.typeOneRadio->isChecked());  // "第一種換気システム(DKファン以外)"
  EXPECT_TRUE(e.fiftyHzRadio->isChecked());  // "50Hz(東日本)"
  EXPECT_TRUE(e.sideTabs->isTabVisible(0));
  EXPECT_TRUE(e.sideTabs->isTabVisible(1));
  EXPECT_EQ(e.sideTabs->currentIndex(), 0);
  EXPECT_FALSE(e.deleteSupplyButton->isEnabled());
  EXPECT_FALSE(e.deleteExhaustButton->isEnabled());
  EXPECT_TRUE(e.supplyMissingLabel->isHidden());
  EXPECT_TRUE(e.exhaustMissingLabel->isHidden());
  for (const TextGrid* g : {e.supplyTable, e.exhaustTable}) {
    EXPECT_EQ(Rows(g), QList<QStringList>{kHeader});
    EXPECT_EQ(Widths(g).join(','), kDefaultWidths);
  }
  e.show();
  // 440×640 is the default and also the smallest size, as the next test shows.
  EXPECT_EQ(e.size(), QSize(440, 640));
  for (const TextGrid* g : {e.supplyTable, e.exhaustTable}) {  // no width left unused beside the names
    // The total counts both frame edges, the scroll bar and every column. Reaching the grid width
    // within a pixel means the spare width went to columns 3 and 6, which end above their default
    // of 100.
    int used = 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < g->colCount(); ++c) used += g->colWidth(c);
    EXPECT_GE(used, g->width() - 1);
    EXPECT_GT(g->colWidth(3), 100);
    EXPECT_GT(g->colWidth(6), 100);
  }
  e.close();
  EXPECT_FALSE(e.isVisible());
  // Closing keeps the object, so later opens reuse the same window.
  EXPECT_EQ(energyPlanWindow, &e);  // closing only hides it
}

// Each width and height is raised to at least 440×640, and text that is no number gives the
// default. For example, "439"×"700" shows as 440×700 and "abc"×"" shows as 440×640.
TEST_F(EnergyWindow, KeptSizeHasAFloorAndACloseKeepsTheSize) {
  struct Case {
    const char *width, *height;
    QSize shown;
  };
  const Case cases[] = {{"300", "500", {440, 640}}, {"439", "700", {440, 700}}, {"520", "641", {520, 641}},
                        {"abc", "", {440, 640}}};
  for (const Case& c : cases) {
    // The previous form is ended before the INI is written, so that form's own save cannot
    // overwrite the keys just written.
    form.reset();
    writeIni({{"FormWidth", c.width}, {"FormHeight", c.height}});
    EnergyPlanWindow& e = start();
    e.show();
    EXPECT_EQ(e.size(), c.shown) << c.width << "x" << c.height;
    e.close();
  }
  EnergyPlanWindow& e = restart();
  e.show();
  e.resize(600, 700);
  // Column 3 is set by hand to 180; column 6 receives spare width from the wider window, so its
  // value is read back rather than fixed.
  e.supplyTable->setColWidth(3, 180);
  // The wider window's spare width went to the names.
  const int hood = e.supplyTable->colWidth(6);
  EXPECT_GT(hood, 100);
  const QString kept = QString("50,0,0,180,0,0,%1,100,0,0,0").arg(hood);
  e.close();  // the close box
  // The close box itself updates FormWidth and InputColWidthList; the INI values appear only after
  // the program ends.
  EXPECT_EQ(e.FormWidth, 600);
  EXPECT_EQ(e.InputColWidthList, kept);
  // Ending the program writes FormWidth, FormHeight and the width list, and the new window lays
  // its columns out from that list.
  restart();
  EXPECT_EQ(stored("FormWidth"), "600");
  EXPECT_EQ(stored("FormHeight"), "700");
  EXPECT_EQ(Widths(energyPlanWindow->supplyTable).join(','), kept);
}

// Each text key is given the value "値 " plus its own name, so every value is unique and a mixed-up
// key shows at once.
TEST_F(EnergyWindow, SettingsSectionRoundTrips) {
  const QStringList texts = {"EnergyInputFanTypeCD",  "EnergyInputFanType",   "EnergyInputFanDKType",
                             "EnergyInputFoodCD",     "EnergyInputFoodNum",   "EnergyInputFoodName",
                             "EnergyInputFanCD",      "EnergyInputFanNum",    "EnergyInputFanName",
                             "EnergyOutputFanTypeCD", "EnergyOutputFanType",  "EnergyOutputFanDKType",
                             "EnergyOutputFoodCD",    "EnergyOutputFoodNum",  "EnergyOutputFoodName",
                             "EnergyOutputFanCD",     "EnergyOutputFanNum",   "EnergyOutputFanName",
                             "SelectColWidthList",    "PoolColWidthList"};
  // EnergyPlan is read as 7 but, as checked below, written back as 1. OutputColWidthList "x,0"
  // gives the defaults.
  std::vector<std::pair<QString, QString>> keys = {
      {"FormWidth", "500"},          {"FormHeight", "700"},
      {"EnergyWave", "1"},           {"EnergyPlan", "7"},
      {"DesignType", "1"},           {"EnergyInputFoodType", "2"},
      {"EnergyOutputFoodType", "0"}, {"InputColWidthList", "60,5,5,120,5,5,130,40,5,5,5"},
      {"OutputColWidthList", "x,0"}};
  for (const QString& k : texts) keys.emplace_back(k, "値 " + k);
  writeIni(keys);

  EnergyPlanWindow& e = start();
  EXPECT_EQ(e.FormWidth, 500);
  EXPECT_EQ(e.EnergyPlan, 7);
  EXPECT_EQ(e.EnergyInputFoodType, 2);
  EXPECT_EQ(e.EnergyOutputFoodType, 0);
  EXPECT_EQ(e.EnergyOutputFanTypeCD, "値 EnergyOutputFanTypeCD");
  // DesignType 1 checks the type-three radio, hides tab 0 and selects tab 1; EnergyWave 1 checks
  // 60 Hz.
  EXPECT_TRUE(e.typeThreeRadio->isChecked());  // kind 1: "第三種換気システム"
  EXPECT_TRUE(e.sixtyHzRadio->isChecked());
  EXPECT_FALSE(e.sideTabs->isTabVisible(0));
  EXPECT_EQ(e.sideTabs->currentIndex(), 1);
  EXPECT_EQ(e.supplyFanChoice->text(), "値 EnergyInputFanName");
  EXPECT_EQ(e.supplyHoodChoice->text(), "値 EnergyInputFoodName");
  EXPECT_EQ(e.exhaustFanChoice->text(), "値 EnergyOutputFanName");
  EXPECT_EQ(e.exhaustHoodChoice->text(), "値 EnergyOutputFoodName");
  // Column 0 and the hidden columns are set whatever the list says; bad entries give 100.
  EXPECT_EQ(Widths(e.supplyTable).join(','), "50,0,0,120,0,0,130,40,0,0,0");
  EXPECT_EQ(Widths(e.exhaustTable).join(','), kDefaultWidths);

  // With no close in between, the width lists below are written back exactly as read, not as the
  // grids show them.
  restart();
  for (const QString& k : texts) EXPECT_EQ(stored(k), "値 " + k) << k.toStdString();
  const std::pair<const char*, const char*> integers[] = {
      {"FormWidth", "500"}, {"FormHeight", "700"}, {"EnergyWave", "1"},          {"EnergyPlan", "1"},
      {"DesignType", "1"},  {"EnergyInputFoodType", "2"}, {"EnergyOutputFoodType", "0"},
      {"InputColWidthList", "60,5,5,120,5,5,130,40,5,5,5"}, {"OutputColWidthList", "x,0"}};  // widths as read
  for (const auto& [k, v] : integers) EXPECT_EQ(stored(k), v) << k;
}

// Every out-of-range value ends up as the value of whichever control the window checks for it.
TEST_F(EnergyWindow, ValuesOutOfRangeAreTakenAsTheControlsShowThem) {
  writeIni({{"EnergyWave", "2"},
            {"DesignType", "5"},
            {"EnergyInputFoodType", "x"},
            {"EnergyInputFoodName", "旧フード"},
            {"EnergyInputFoodCD", "H9"},
            {"EnergyOutputFanName", "旧ファン"}});
  EnergyPlanWindow& e = start();
  // Kind 5 checks "第一種換気システム(DKファンのみ)", which changes the kind to 2 and clears the names.
  EXPECT_EQ(e.DesignType, 2);
  EXPECT_TRUE(e.typeOneDkRadio->isChecked());
  EXPECT_TRUE(e.sideTabs->isTabVisible(0));
  EXPECT_FALSE(e.sideTabs->isTabVisible(1));
  // The food type "x" becomes 0.
  EXPECT_EQ(e.EnergyInputFoodType, 0);
  EXPECT_EQ(e.supplyHoodChoice->text(), "");
  EXPECT_EQ(e.exhaustFanChoice->text(), "");
  // Only the names are cleared; the hood code "H9" survives the kind change and is stored again.
  EXPECT_EQ(e.EnergyInputFoodCD, "H9");
  // EnergyWave 2 becomes 1, with 60 Hz checked.
  EXPECT_EQ(e.EnergyWave, 1);
  EXPECT_TRUE(e.sixtyHzRadio->isChecked());
  // The corrected values, not the values first read, are what the next start finds in the INI
  // file.
  restart();
  EXPECT_EQ(stored("DesignType"), "2");
  EXPECT_EQ(stored("EnergyWave"), "1");
  EXPECT_EQ(stored("EnergyInputFoodName"), "");
  EXPECT_EQ(stored("EnergyInputFoodCD"), "H9");
}

// The cells hold a quote, a comma and a CRLF, and row 2 is checked; the files must keep all three
// texts but not the check.
TEST_F(EnergyWindow, TableFilesAreByteExactAndComeBack) {
  EnergyPlanWindow& e = start();
  e.addSupplyRow();
  e.addSupplyRow();
  e.supplyTable->setCell(3, 1, "給気\"A\"ファン");
  e.supplyTable->setCell(6, 2, "フード,1");
  e.supplyTable->setCell(2, 2, "二行\r\n目");
  e.supplyTable->setChecked(0, 2, true);
  restart();

  // The file starts with a UTF-8 byte-order mark, and every field is quoted and every record ends
  // in CRLF.
  const QByteArray head = "\xEF\xBB\xBF\"No\",\"ファンCD\",\"ファン品番\",\"ファン名\",\"フードCD\",\"フード品番\","
                          "\"フード名\",\"台数\",\"運転設定\",\"ファン種別CD\",\"DKタイプ\"\r\n";
  // Quotes inside a field are doubled, and the comma and CRLF stay inside their quotes. New rows
  // carry count "1" and "強".
  EXPECT_EQ(ReadBytes(dir.path("EnergyInputData.dat")),
            head + "\"1\",\"\",\"\",\"給気\"\"A\"\"ファン\",\"\",\"\",\"\",\"1\",\"強\",\"\",\"\"\r\n"
                   "\"2\",\"\",\"二行\r\n目\",\"\",\"\",\"\",\"フード,1\",\"1\",\"強\",\"\",\"\"\r\n");
  EXPECT_EQ(ReadBytes(dir.path("EnergyOutputData.dat")), head);

  EnergyPlanWindow& again = *energyPlanWindow;
  const TextGrid* g = again.supplyTable;
  ASSERT_EQ(g->rowCount(), 3);
  EXPECT_EQ(g->rowTexts(0), kHeader);
  EXPECT_EQ(g->rowTexts(1), QStringList({"1", "", "", "給気\"A\"ファン", "", "", "", "1", "強", "", ""}));
  EXPECT_EQ(g->rowTexts(2), QStringList({"2", "", "二行\r\n目", "", "", "", "フード,1", "1", "強", "", ""}));
  for (int r : {1, 2}) {
    // Each data row gets an unchecked box again in column 0, and the header row gets none.
    EXPECT_TRUE(g->hasCheckBox(0, r));
    EXPECT_FALSE(g->isChecked(0, r));
  }
  EXPECT_FALSE(g->hasCheckBox(0, 0));
  EXPECT_EQ(again.exhaustTable->rowCount(), 1);

  // Numbering comes back as saved, even when it was not 1, 2, ...
  form.reset();
  // A record of two fields is padded with empty cells to eleven, and its "7" is kept rather than
  // renumbered.
  WriteBytes(dir.path("EnergyOutputData.dat"), head + "\"7\",\"E1\"\r\n");
  start();
  EXPECT_EQ(energyPlanWindow->exhaustTable->rowTexts(1), QStringList({"7", "E1", "", "", "", "", "", "", "", "", ""}));
}

// A folder, or bytes that are no text, in place of the input table file: one error box names the
// file, the table stays empty, and the thing is left as it was.
TEST_F(EnergyWindow, ATableFileThatCannotBeReadIsNotReplaced) {
  const struct Case {
    const char* name;
    bool folder;           // a folder of the file's name, else a file of these bytes
    QByteArray bytes;
    const char* why;
  } cases[] = {
      {"folder", true, {}, "フォルダです"},
      {"binary", false, QByteArray("\x00\x01\"No\"\xFF\xFE\x80\r\n", 10), "テキストファイルではありません"},
  };
  const QString path = dir.path("EnergyInputData.dat");
  for (const Case& c : cases) {
    form.reset();
    // The previous case's folder or file is removed first; rmdir only removes an empty folder, and
    // remove only removes a file.
    QDir(dir.path()).rmdir("EnergyInputData.dat");
    QFile::remove(path);
    if (c.folder) ASSERT_TRUE(QDir(dir.path()).mkdir("EnergyInputData.dat"));
    else WriteBytes(path, c.bytes);
    script->shown.clear();
    create();
    // Only boxes that mention this file's name count; exactly one is expected, with caption "エラー".
    const QStringList boxes = script->texts().filter("EnergyInputData.dat");
    ASSERT_EQ(boxes.size(), 1) << c.name;
    EXPECT_EQ(boxes[0], QString("ファイル %1 を読み込めません。(%2)").arg(path, c.why)) << c.name;
    EXPECT_EQ(script->shown[script->texts().indexOf(boxes[0])].caption, "エラー");
    EXPECT_EQ(energyPlanWindow->supplyTable->rowCount(), 1) << c.name;
    // The exhaust side is changed so that ending the program has something to write.
    energyPlanWindow->addExhaustRow();
    script->shown.clear();
    form.reset();
    // Ending the program raises no box at all: the unreadable file is neither replaced nor
    // reported again.
    EXPECT_TRUE(script->shown.empty()) << script->texts().join('|').toStdString();
    if (c.folder) EXPECT_TRUE(QFileInfo(path).isDir());
    else EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    // The output file was written even though the input file was refused.
    EXPECT_TRUE(ReadBytes(dir.path("EnergyOutputData.dat")).contains("\"1\",\"\""));
  }
}

// A pipe or an endless device in place of one of the window's files: the program opens at once, says
// which file and why, and leaves the thing as it found it at the end.
TEST_F(EnergyWindow, APipeOrADeviceInPlaceOfAFileIsRefusedAtOnce) {
  for (const char* name : {"EnergyInputData.dat", "EnergyOutputData.dat", "EnergyPattern.dat"}) {
    // Every file name is tried with both kinds of special file, six cases in all.
    for (const auto kind : {testsupport::Special::Fifo, testsupport::Special::EndlessDevice}) {
      const std::string what = std::string(name) + ", " + testsupport::nameOf(kind);
      form.reset();
      const QString path = dir.path(name);
      testsupport::makeSpecial(path, kind);
      script->shown.clear();
      {
        // The guard spans only create(), the step where reading from a pipe could otherwise block.
        const testsupport::NoHang guard(10);
        create();
      }
      const QStringList boxes = script->texts().filter(name);
      ASSERT_EQ(boxes.size(), 1) << what;
      EXPECT_EQ(boxes[0], QString("ファイル %1 を読み込めません。(普通のファイルではありません)").arg(path)) << what;
      ASSERT_NE(energyPlanWindow, nullptr) << what;
      EXPECT_EQ(energyPlanWindow->supplyTable->rowCount(), 1) << what;
      // As with the unreadable file, a change is made so that ending the program writes.
      energyPlanWindow->addExhaustRow();  // "終了" writes the condition list
      form.reset();
      const QFileInfo after(path);
      // The device kind sits behind a symbolic link and the pipe does not; neither one may have
      // become a regular file.
      EXPECT_EQ(after.isSymLink(), kind == testsupport::Special::EndlessDevice) << what;
      EXPECT_FALSE(after.isFile()) << what;
      // The special file is removed so the next case starts clean.
      QFile::remove(path);
    }
  }
}

TEST_F(EnergyWindow, TableFilesFromElsewhereAreReadAndKeptUntilChanged) {
  // Pads a row to the tables' eleven columns.
  const auto row = [](QStringList cells) {
    while (cells.size() < 11) cells << QString();
    return cells;
  };
  // "blank lines" also includes a line of only spaces, which is skipped like the empty ones.
  const struct Case {
    const char* name;
    QByteArray bytes;
    QList<QStringList> rows;
  } cases[] = {
      // "No","ファンCD" / "1","ファン" in the Windows Japanese code page, without a byte-order mark.
      {"Windows code page", "\"No\",\"\x83\x74\x83\x40\x83\x93" "CD\"\r\n\"1\",\"\x83\x74\x83\x40\x83\x93\"\r\n",
       {row({"No", "ファンCD"}), row({"1", "ファン"})}},
      {"blank lines", "\xEF\xBB\xBF\r\n\"No\"\r\n\r\n\"1\",\"A\"\r\n   \r\n\"2\",\"B\"\r\n\r\n",
       {row({"No"}), row({"1", "A"}), row({"2", "B"})}},
      {"bare line feeds, no quotes", "No,CD\n1,E1\n", {row({"No", "CD"}), row({"1", "E1"})}},
  };
  const QString path = dir.path("EnergyInputData.dat");
  for (const Case& c : cases) {
    form.reset();
    WriteBytes(path, c.bytes);
    EXPECT_EQ(Rows(start().supplyTable), c.rows) << c.name;
    restart();
    // When nothing is changed, ending the program leaves the file byte for byte as it was,
    // whatever its encoding.
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;  // unchanged: the file as it was
    EXPECT_EQ(Rows(energyPlanWindow->supplyTable), c.rows) << c.name;
  }
  // Changed, the table is written in the system's own form, the Japanese text intact.
  form.reset();
  WriteBytes(path, cases[0].bytes);
  // One added row is enough to make the file be written again.
  start().addSupplyRow();
  form.reset();
  // The header is the one read from the file, padded to eleven quoted cells rather than replaced
  // by kHeader. The new row is numbered 2 and gets count "1" and "強".
  EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF" + QString("\"No\",\"ファンCD\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                                     "\"1\",\"ファン\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
                                     "\"2\",\"\",\"\",\"\",\"\",\"\",\"\",\"1\",\"強\",\"\",\"\"\r\n")
                                 .toUtf8());
}

// The input file is a link to a shared file with its own permissions, and the other two files are
// read-only. Writing must go through the link, and the read-only files must come through
// unchanged.
TEST_F(EnergyWindow, DataFilesKeepWhatTheUserSetOnThem) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("共有"));
  const QString shared = dir.path("共有/給気.dat");
  WriteBytes(shared, "");
  // Owner read and write plus group read; the same set is expected back at the end.
  ASSERT_TRUE(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  ASSERT_TRUE(QFile::link("共有/給気.dat", dir.path("EnergyInputData.dat")));
  const QByteArray kept = "\xEF\xBB\xBF\"No\"\r\n";
  const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  for (const char* name : {"EnergyOutputData.dat", "EnergyPattern.dat"}) {
    WriteBytes(dir.path(name), kept);
    ASSERT_TRUE(QFile::setPermissions(dir.path(name), readOnly));
  }
  EnergyPlanWindow& e = start();
  // Pressing "終了" raises std::runtime_error here.
  EXPECT_THROW(e.onFinish(), std::runtime_error);  // "終了" with a read-only condition list
  e.addSupplyRow();
  e.addExhaustRow();
  form.reset();
  // Ending the program raises exactly one box, for the read-only output file; the read-only
  // condition list raises none here.
  EXPECT_EQ(script->texts(),
            QStringList({QString("ファイル %1 に書き込めません。(読み取り専用のファイルです)").arg(dir.path("EnergyOutputData.dat"))}));
  for (const char* name : {"EnergyOutputData.dat", "EnergyPattern.dat"}) {
    EXPECT_EQ(ReadBytes(dir.path(name)), kept) << name;
    EXPECT_EQ(QFile::permissions(dir.path(name)) & readOnly, readOnly) << name;
    EXPECT_FALSE(QFile::permissions(dir.path(name)) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
  }
  EXPECT_TRUE(QFileInfo(dir.path("EnergyInputData.dat")).isSymLink());
  EXPECT_TRUE(ReadBytes(shared).contains("\"1\",\"\""));
  // Qt also reports ReadUser and WriteUser because the test process owns the file, so this is the
  // same set that was given above.
  EXPECT_EQ(QFile::permissions(shared),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

// The condition list is kept byte for byte as read, whatever its encoding, and only onFinish
// writes it; the close box writes nothing.
TEST_F(EnergyWindow, ConditionListIsWrittenBackAsReadByTheEndButtonOnly) {
  struct Case {
    const char* name;
    QByteArray read;     // "" : no file
    QByteArray written;  // after "終了"
    QStringList lines;   // as the window holds them
  };
  // A UTF-16 little-endian file with a byte-order mark; its length is given because of the NUL
  // bytes.
  const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + QByteArray("a\0,\0b\0\r\0\n\0", 10);
  // Written by the earlier installation in the Windows Japanese code page: "条件,50", "①~".
  const QByteArray cp932("\x8F\xF0\x8C\x8F\x2C\x35\x30\x0D\x0A\x87\x40\x7E\x0D\x0A");
  // Length 4 because the second byte is NUL.
  const QByteArray binary("\x81\x00\xFF\xA0", 4);
  const Case cases[] = {
      {"no file", "", "", {}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\"条件1\",\"50\"\r\n\"条件2\"\r\n", "\xEF\xBB\xBF\"条件1\",\"50\"\r\n\"条件2\"\r\n",
       {"\"条件1\",\"50\"", "\"条件2\""}},
      {"bare line breaks", "\xEF\xBB\xBF" "a\nb", "\xEF\xBB\xBF" "a\nb", {"a", "b"}},
      {"UTF-16 with BOM", utf16, utf16, {"a,b"}},
      {"UTF-8 without BOM", "x,y\r\n\r\n条件\r\n", "x,y\r\n\r\n条件\r\n", {"x,y", "", "条件"}},
      {"CP932 without BOM", cp932, cp932, {"条件,50", "①~"}},
      {"neither UTF-8 nor CP932", binary, binary, {}},
  };
  const QString path = dir.path("EnergyPattern.dat");
  for (const Case& c : cases) {
    form.reset();
    QFile::remove(path);
    // An empty read value means no file is written at all.
    if (!c.read.isEmpty()) WriteBytes(path, c.read);
    EnergyPlanWindow& e = start();
    // The "no file" and binary cases expect no lines and are not checked here.
    if (!c.lines.isEmpty()) {
      EXPECT_EQ(e.PatternLines, c.lines) << c.name;
    }
    // The file is removed once read, so whatever exists afterwards was written by the window.
    QFile::remove(path);
    e.show();
    e.close();  // the close box saves nothing
    EXPECT_FALSE(QFile::exists(path)) << c.name;
    e.show();
    // For "no file", onFinish writes an empty file, which ReadBytes returns as "" instead of
    // "<missing>".
    e.onFinish();
    EXPECT_FALSE(e.isVisible()) << c.name;
    EXPECT_EQ(ReadBytes(path), c.written) << c.name;
  }
}

// Deletion asks first, keeps the unchecked rows and renumbers them, and leaves the other table
// alone.
TEST_F(EnergyWindow, AddingAndDeletingRows) {
  EnergyPlanWindow& e = withMaster();
  // Before any choice: empty fan and hood cells, one unit, "強".
  e.addExhaustRow();
  EXPECT_EQ(e.exhaustTable->rowTexts(1), QStringList({"1", "", "", "", "", "", "", "1", "強", "", ""}));
  EXPECT_TRUE(e.exhaustTable->hasCheckBox(0, 1));
  EXPECT_FALSE(e.exhaustTable->isChecked(0, 1));

  e.EnergyInputFanTypeCD = "FS1";  // from the settings file only
  // The first supply fan is 給気ファンA, and the second supply hood, H103, is 給排気フード.
  e.supplyFanChoice->userPick(0);
  e.supplyHoodChoice->userPick(1);
  EXPECT_EQ(e.EnergyInputFanName, "給気ファンA");
  EXPECT_EQ(e.EnergyInputFoodCD, "H103");
  // Each new row copies the current choices, and column 9 gets the fan type code set above.
  for (int i = 0; i < 4; ++i) e.addSupplyRow();
  TextGrid* g = e.supplyTable;
  EXPECT_EQ(g->rowTexts(4), QStringList({"4", "F001", "TV-SF100", "給気ファンA", "H103", "TV-HW", "給排気フード", "1",
                                         "強", "FS1", ""}));
  // Rows 1 and 4 get counts 11 and 44, and rows 2 and 3 are checked, so after deletion the kept
  // rows can be told apart by their counts.
  g->setCell(7, 1, "11");
  g->setCell(7, 4, "44");
  g->setChecked(0, 2, true);
  g->setChecked(0, 3, true);

  // With No, all four data rows stay.
  script->answer(Answer::No);
  e.deleteSupplyRows();
  EXPECT_EQ(g->rowCount(), 5);
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "選択されているデータを削除しますか?");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);

  script->answer(Answer::Yes);
  // With Yes, the checked rows 2 and 3 go, and the rows left are renumbered 1 and 2.
  e.deleteSupplyRows();
  ASSERT_EQ(g->rowCount(), 3);
  EXPECT_EQ(g->colTexts(0), QStringList({"No", "1", "2"}));
  EXPECT_EQ(g->colTexts(7), QStringList({"台数", "11", "44"}));
  EXPECT_EQ(e.exhaustTable->rowCount(), 2);  // the other side is untouched
}

TEST_F(EnergyWindow, TimerEnablesOutputAndDeleteAndShowsWarnings) {
  struct Case {
    int radio;  // 1 "第三種換気システム", 2 "…(DKファン以外)", 3 "…(DKファンのみ)"
    int supplyRows, exhaustRows;
    bool output, supplyWarning, exhaustWarning;
  };
  // Reading the table: kind 1 needs only an exhaust row, kind 2 needs a row on each side, and kind
  // 3 needs only a supply row. A side shows its warning only while the kind needs it and it has no
  // row.
  const Case cases[] = {
      {1, 0, 0, false, false, true}, {1, 3, 0, false, false, true}, {1, 0, 1, true, false, false},
      {2, 0, 0, false, true, true},  {2, 1, 0, false, false, true}, {2, 0, 1, false, true, false},
      {2, 2, 1, true, false, false}, {3, 0, 0, false, true, false}, {3, 0, 2, false, true, false},
      {3, 1, 0, true, false, false},
  };
  EnergyPlanWindow& e = start();
  // The array is indexed by Case::radio, so index 0 is never used.
  RadioChoice* radios[] = {nullptr, e.typeThreeRadio, e.typeOneRadio, e.typeOneDkRadio};
  for (const Case& c : cases) {
    radios[c.radio]->setCheckedSilently(true);
    // Row counts include the header row.
    e.supplyTable->setRowCount(1 + c.supplyRows);
    e.exhaustTable->setRowCount(1 + c.exhaustRows);
    // refreshStates is called directly rather than waiting for stateTimer, which must stay active
    // throughout.
    e.refreshStates();
    const std::string at = "radio " + std::to_string(c.radio) + " rows " + std::to_string(c.supplyRows) + "/" +
                           std::to_string(c.exhaustRows);
    EXPECT_EQ(e.outputButton->isEnabled(), c.output) << at;
    EXPECT_EQ(!e.supplyMissingLabel->isHidden(), c.supplyWarning) << at;
    EXPECT_EQ(!e.exhaustMissingLabel->isHidden(), c.exhaustWarning) << at;
    EXPECT_TRUE(e.stateTimer->isActive());
  }

  // "削除" of a side: exactly while one of its rows is checked.
  e.addSupplyRow();
  e.addSupplyRow();
  e.addExhaustRow();
  e.refreshStates();
  EXPECT_FALSE(e.deleteSupplyButton->isEnabled());
  // userToggle(0, 2) flips the box in column 0 of row 2; a second toggle clears it again.
  e.supplyTable->userToggle(0, 2);
  e.refreshStates();
  EXPECT_TRUE(e.deleteSupplyButton->isEnabled());
  EXPECT_FALSE(e.deleteExhaustButton->isEnabled());
  e.supplyTable->userToggle(0, 2);
  e.exhaustTable->userToggle(0, 1);
  e.refreshStates();
  EXPECT_FALSE(e.deleteSupplyButton->isEnabled());
  EXPECT_TRUE(e.deleteExhaustButton->isEnabled());
}

TEST_F(EnergyWindow, ListsFollowTheSystemKind) {
  EnergyPlanWindow& e = withMaster();
  EXPECT_EQ(e.SupplyTypeCDs, QStringList({"FS1"}));
  EXPECT_EQ(e.ExhaustTypeCDs, QStringList({"FS2", "FS3"}));
  EXPECT_EQ(e.SupplyFanNames, QStringList({"給気ファンA"}));
  EXPECT_EQ(e.SupplyFanCDs, QStringList({"F001"}));
  EXPECT_EQ(e.ExhaustFanNames, QStringList({"排気ファンA", "換気扇"}));
  EXPECT_EQ(e.SupplyHoodNames, QStringList({"給気フード", "給排気フード"}));
  EXPECT_EQ(e.ExhaustHoodNames, QStringList({"排気フード", "給排気フード"}));
  EXPECT_EQ(e.ExhaustHoodNums, QStringList({"TV-HE", "TV-HW"}));
  // The drop-down shows exactly the built names.
  EXPECT_EQ(e.exhaustFanChoice->items(), e.ExhaustFanNames);
  EXPECT_EQ(e.fanMaster->cell(0, 0), "ファンCD");
  EXPECT_EQ(e.fanMaster->cell(11, 0), "販売中");
  // The window's fanMaster has seven rows, so six fans under its header, with the sold mark in
  // column 11.
  EXPECT_EQ(e.fanMaster->rowCount(), 7);

  // The second exhaust fan is 換気扇 (E002, TV-EF200); its number survives the kind change below.
  e.supplyFanChoice->userPick(0);
  e.supplyHoodChoice->userPick(0);
  e.exhaustFanChoice->userPick(1);
  e.exhaustHoodChoice->userPick(0);
  e.addSupplyRow();

  // Kind 2: DK supply types and hoods of use "4"; the exhaust tab goes, its lists stay as built.
  e.typeOneDkRadio->userClick();
  EXPECT_EQ(e.DesignType, 2);
  EXPECT_FALSE(e.sideTabs->isTabVisible(1));
  EXPECT_EQ(e.sideTabs->currentIndex(), 0);
  EXPECT_EQ(e.SupplyTypeCDs, QStringList({"FS7"}));
  EXPECT_EQ(e.SupplyTypeDkMarks, QStringList({"DK"}));
  EXPECT_EQ(e.ExhaustTypeCDs, QStringList({"FS2", "FS3"}));
  for (ChoiceBox* box : {e.supplyFanChoice, e.supplyHoodChoice, e.exhaustFanChoice, e.exhaustHoodChoice}) EXPECT_EQ(box->text(), "");
  // The kind change clears the chosen names and sets EnergyInputFoodType to 0, but keeps the codes
  // and numbers.
  EXPECT_EQ(e.EnergyInputFanName, "");
  EXPECT_EQ(e.EnergyOutputFoodName, "");
  EXPECT_EQ(e.EnergyInputFoodType, 0);
  EXPECT_EQ(e.EnergyInputFanCD, "F001");
  EXPECT_EQ(e.EnergyOutputFanNum, "TV-EF200");
  EXPECT_EQ(e.supplyTable->rowCount(), 2);  // the tables stay
  // The new row carries the kept codes and numbers with empty names and type, for example F001 and
  // TV-SF100 with no fan name.
  e.addSupplyRow();
  EXPECT_EQ(e.supplyTable->rowTexts(2),
            QStringList({"2", "F001", "TV-SF100", "", "H101", "TV-HS", "", "1", "強", "", ""}));
  // Opening a drop-down rebuilds its list for the current kind: only the use-4 hood and the FS7
  // fan.
  e.onSupplyHoodDropDown();
  EXPECT_EQ(e.SupplyHoodNames, QStringList({"DKフード"}));
  e.onSupplyFanDropDown();
  EXPECT_EQ(e.SupplyFanNames, QStringList({"DKファン"}));

  // Kind 1: no supply hood at all; the exhaust tab is shown and selected.
  e.typeThreeRadio->userClick();
  EXPECT_FALSE(e.sideTabs->isTabVisible(0));
  EXPECT_EQ(e.sideTabs->currentIndex(), 1);
  e.onSupplyHoodDropDown();
  EXPECT_TRUE(e.SupplyHoodNames.isEmpty());
  EXPECT_EQ(e.SupplyTypeCDs, QStringList({"FS1"}));

  // The same kind again changes nothing; a hood-type position out of range leaves the hood list alone.
  e.EnergyOutputFanName = "残る";
  // Choosing the kind already in force does not clear the names again.
  e.chooseTypeThree();
  EXPECT_EQ(e.EnergyOutputFanName, "残る");
  // Hood type 3 is outside the positions the drop-down knows, so its list is left as set.
  e.EnergyOutputFoodType = 3;
  e.ExhaustHoodNames = QStringList({"前の一覧"});
  e.onExhaustHoodDropDown();
  EXPECT_EQ(e.ExhaustHoodNames, QStringList({"前の一覧"}));
}

// Typing or picking a name in a cell fills that row's codes from the lists. The main fan and hood,
// after a Yes, overwrite columns 1–6 of every row but leave the count and type columns alone.
TEST_F(EnergyWindow, ChoosingInCellsAndApplyingTheMainFanAndHood) {
  EnergyPlanWindow& e = withMaster();
  // Rows added now carry "FS3" in column 9.
  e.EnergyOutputFanTypeCD = "FS3";
  e.EnergyOutputFanDKType = "";
  e.addExhaustRow();
  e.addExhaustRow();
  TextGrid* g = e.exhaustTable;
  EXPECT_EQ(g->editorItems(3, 1), e.ExhaustFanNames);
  EXPECT_EQ(g->editorItems(6, 1), e.ExhaustHoodNames);
  EXPECT_EQ(g->editorItems(8, 1), QStringList({"強", "弱"}));
  // userEdit returns whether the text was taken; a fan name fills columns 1 and 2, and a hood name
  // fills 4 and 5.
  ASSERT_TRUE(g->userEdit(3, 1, "換気扇"));
  ASSERT_TRUE(g->userEdit(6, 2, "給排気フード"));
  ASSERT_TRUE(g->userEdit(7, 2, "3"));
  EXPECT_EQ(g->rowTexts(1), QStringList({"1", "E002", "TV-EF200", "換気扇", "", "", "", "1", "強", "FS3", ""}));
  EXPECT_EQ(g->rowTexts(2), QStringList({"2", "", "", "", "H103", "TV-HW", "給排気フード", "3", "強", "FS3", ""}));

  // Index 0 is 排気ファンA (E001) and 排気フード (H102).
  e.exhaustFanChoice->userPick(0);
  e.exhaustHoodChoice->userPick(0);
  // With No, row 1 keeps E002.
  script->answer(Answer::No);
  e.applyExhaustFan();
  EXPECT_EQ(g->cell(1, 1), "E002");
  // The two Yes answers are queued in order, the first for the fan question and the second for the
  // hood question.
  script->answer(Answer::Yes).answer(Answer::Yes);
  e.applyExhaustFan();
  e.applyExhaustHood();
  for (int r : {1, 2}) {
    EXPECT_EQ(g->rowTexts(r).mid(1, 6), QStringList({"E001", "TV-EF100", "排気ファンA", "H102", "TV-HE", "排気フード"}));
    EXPECT_EQ(g->cell(9, r), "FS3");
  }
  // The count typed in row 2 survives both overwrites.
  EXPECT_EQ(g->cell(7, 2), "3");
  // Three boxes were shown: the refused fan question, then the fan and hood questions that were
  // answered Yes.
  ASSERT_EQ(script->shown.size(), 3u);
  EXPECT_EQ(script->shown[0].text, "現在の設計にメインファンを上書きしますか?\n(すべてのファンがメインファンに上書きされます)");
  EXPECT_EQ(script->shown[2].text, "現在の設計にメインフードを上書きしますか?\n(すべてのフードがメインフードに上書きされます)");
  EXPECT_EQ(script->shown[2].caption, "確認");
  EXPECT_EQ(script->shown[2].buttons, msg::Buttons::YesNo);
}

TEST_F(EnergyWindow, OutputHandsBothTablesOverAndBuildsTheWorkbook) {
  // ScopedBackend routes workbook building to the FakeOffice for this test's scope.
  automation::FakeOffice office;
  automation::ScopedBackend use(office);
  EnergyPlanWindow& e = start();
  MainWindow& f = *form;
  f.PrintFileDirectory = dir.path("templates");
  // The template is registered with one cover and one data sheet for each kind.
  office.addFile(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx",
                 {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"});
  f.AutoPrintSaveFlag = false;
  e.addSupplyRow();
  e.addSupplyRow();
  e.supplyTable->setCell(1, 2, "F9");
  e.addExhaustRow();
  e.exhaustTable->setCell(8, 1, "弱");
  // The air-volume lists start non-empty, so their clearing by onOutput can be seen.
  f.SupplyListAirVolumes = {"1"};
  f.ExhaustListAirVolumes = {"2", "3"};
  // The handed-over grid starts with a size and text of its own, which onOutput must replace.
  f.supplyHandOver->setColCount(16);
  f.supplyHandOver->setRowCount(9);
  f.supplyHandOver->setCell(0, 8, "前回");
  e.sixtyHzRadio->userClick();

  e.onOutput();
  EXPECT_TRUE(f.SupplyListAirVolumes.isEmpty());
  EXPECT_TRUE(f.ExhaustListAirVolumes.isEmpty());
  const std::pair<const TextGrid*, const TextGrid*> pairs[] = {{e.supplyTable, f.supplyHandOver},
                                                               {e.exhaustTable, f.exhaustHandOver}};
  for (const auto& [own, handed] : pairs) {
    ASSERT_EQ(handed->rowCount(), own->rowCount());
    EXPECT_EQ(handed->colCount(), 16);  // the builder's five columns follow the eleven handed over
    for (int r = 0; r < own->rowCount(); ++r) EXPECT_EQ(handed->rowTexts(r).mid(0, 11), own->rowTexts(r));
    // Column 12 of the handed-over header is one of the five columns the builder adds after the
    // eleven.
    EXPECT_EQ(handed->cell(12, 0), "消費電力");
    EXPECT_EQ(own->colCount(), 11);  // the window's tables stay as they were
  }
  // Built for kind 0 at 60 Hz, then opened read-only.
  ASSERT_EQ(office.instanceCount(), 1);
  ASSERT_EQ(office.instance(1).books.size(), 1);
  const automation::FakeBook& shown = *office.instance(1).books[0];
  EXPECT_EQ(QFileInfo(shown.path).fileName(), "エネルギー消費性能計算表.xlsx");
  EXPECT_TRUE(shown.readOnly);
  // The frequency lands in H23 of the kind-0 data sheet; the shown book has no 第3種データ sheet.
  EXPECT_EQ(shown.sheet("第1種データ")->cell("H23"), "60");
  EXPECT_EQ(shown.sheet("第3種データ"), nullptr);

  // Kind 2 hides the exhaust tab; its table is still handed over.
  e.typeOneDkRadio->userClick();
  e.fiftyHzRadio->userClick();
  e.onOutput();
  EXPECT_EQ(f.exhaustHandOver->rowCount(), 2);
  EXPECT_EQ(f.exhaustHandOver->cell(8, 1), "弱");
  ASSERT_EQ(office.instanceCount(), 2);
  // Kind 2 at 50 Hz writes "50" into H5 of the heat-exchange data sheet.
  EXPECT_EQ(office.instance(2).books[0]->sheet("熱交換型データ")->cell("H5"), "50");
  EXPECT_NE(office.instance(2).books[0]->path, shown.path);  // every output stores to a place of its own
}

// openEnergyWindow shows the window modally. The played script adds a row and presses "終了" while
// it is open, and afterwards the plan choice is activated again.
TEST_F(EnergyWindow, TheMainWindowShowsItModallyAndFreesIt) {
  dialogs::ModalScript modal;
  EnergyPlanWindow& e = start();
  MainWindow& f = *form;
  // PlanTypeFlag 3 against item 0 shows that the activation afterwards sets the choice from the
  // flag.
  f.PlanTypeFlag = 3;
  f.planChoice->setItemIndex(0);
  modal.play<EnergyPlanWindow>([](EnergyPlanWindow& d) {
    EXPECT_TRUE(d.isVisible());
    d.addExhaustRow();
    d.onFinish();
  });
  f.openEnergyWindow();
  EXPECT_TRUE(modal.failures.isEmpty()) << modal.failures.join('|').toStdString();
  EXPECT_EQ(modal.shown, QStringList({"省エネ計画"}));
  EXPECT_FALSE(e.isVisible());
  EXPECT_EQ(f.planChoice->itemIndex(), 3);  // the activation afterwards
  EXPECT_TRUE(QFile::exists(dir.path("EnergyPattern.dat")));
  // onDestroy frees both windows and writes the energy files, with the kind stored as 0.
  f.onDestroy();
  EXPECT_EQ(energyPlanWindow, nullptr);
  EXPECT_EQ(busyWindow, nullptr);
  EXPECT_TRUE(ReadBytes(dir.path("EnergyOutputData.dat")).contains("\"1\",\"\""));
  EXPECT_EQ(stored("DesignType"), "0");
}

// The bundled sample master, read by the window itself.
TEST_F(EnergyWindow, SampleMasterFillsTheLists) {
  {
    IniFile file(ini());
    // The INI points the master at the sample under TV_PROGRAM_DIR in the "SetUp" section, not
    // "Energy".
    file.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
    file.save();
  }
  MainWindow& f = create();
  EXPECT_TRUE(script->shown.empty()) << "the sample master must load";
  EnergyPlanWindow& e = *energyPlanWindow;
  ASSERT_NE(e.masterWorkbook, nullptr);
  // The pointers are compared, so the two windows hold the same workbook object.
  EXPECT_EQ(e.masterWorkbook, f.MasterWorkbook) << "both windows share one read";
  EXPECT_TRUE(e.SupplyFanNames.contains("給気ファン SF100"));
  EXPECT_FALSE(e.SupplyFanNames.contains("給気ファン SF080(旧型)"));  // not sold
  EXPECT_TRUE(e.SupplyHoodNames.contains("ステンレス給気フード HS100S"));
  EXPECT_FALSE(e.ExhaustFanNames.isEmpty());
  EXPECT_EQ(e.supplyFanChoice->items(), e.SupplyFanNames);
}


// Enter wherever the focus stands presses no button: no row is added, nothing is output, the window stays.
TEST_F(EnergyWindow, EnterKeyPressesNoButton) {
  EnergyPlanWindow& e = withMaster();
  e.show();
  e.addSupplyRow();
  e.addExhaustRow();
  const std::pair<const char*, QWidget*> places[] = {
      {"supply table", e.supplyTable}, {"system kind", e.typeOneRadio}, {"frequency", e.fiftyHzRadio},
      {"supply fan choice", e.supplyFanChoice}, {"exhaust table", e.exhaustTable}};
  for (const auto& [name, widget] : places) {
    SCOPED_TRACE(name);
    // The exhaust table sits on tab 1, which must be current before it can take the focus.
    if (widget == e.exhaustTable) e.sideTabs->setCurrentIndex(1);
    widget->setFocus();
    QApplication::processEvents();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // Each key goes to whatever widget took the focus, or to the widget itself if none did, just
      // as a user's key would.
      QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : widget, &press);
      QApplication::processEvents();
    }
    // Two rows each means the header and the one added row: Enter added nothing.
    EXPECT_EQ(e.supplyTable->rowCount(), 2);
    EXPECT_EQ(e.exhaustTable->rowCount(), 2);
    EXPECT_TRUE(e.isVisible());
  }
  // No push button is a default button.
  for (QPushButton* b : e.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
  EXPECT_TRUE(script->shown.empty());
  e.hide();
}

// The window has no Cancel: Esc wherever the focus stands leaves it open; an editor open in a table is
// only cancelled.
TEST_F(EnergyWindow, EscapeLeavesTheWindowOpen) {
  EnergyPlanWindow& e = withMaster();
  e.show();
  e.addSupplyRow();
  const std::pair<const char*, QWidget*> places[] = {
      {"window", &e}, {"supply table", e.supplyTable}, {"system kind", e.typeOneRadio},
      {"supply fan choice", e.supplyFanChoice}, {"end button", e.finishButton}};
  for (const auto& [name, widget] : places) {
    SCOPED_TRACE(name);
    widget->setFocus();
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : widget, &press);
    QApplication::processEvents();
    EXPECT_TRUE(e.isVisible());
  }
  e.supplyTable->setFocus();
  // Opens an editor on the count cell of row 1.
  e.supplyTable->edit(e.supplyTable->model()->index(1, FanListCol::Units));
  QApplication::processEvents();
  QWidget* editor = QApplication::focusWidget();
  // The editor, not the table, must hold the focus for Esc to reach it.
  ASSERT_NE(editor, e.supplyTable);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(editor, &press);
  QApplication::processEvents();
  EXPECT_TRUE(e.isVisible());
  // Esc dropped the edit and the cell still reads "1".
  EXPECT_EQ(e.supplyTable->cell(FanListCol::Units, 1), "1");
  e.hide();
}

// "台数" takes whole numbers from 0 up, full-width digits as typed with a Japanese input method.
TEST_F(EnergyWindow, UnitCountsAreWholeNumbersTypedInEitherWidth) {
  struct Case {
    const char* typed;
    const char* kept;  // nullptr: refused, the cell keeps "4"
  };
  // Accepted: full-width digits, surrounding spaces and leading zeros, as in "007" giving "7".
  // Refused: any sign, decimal point, empty text, non-digit characters, and "99999999999" with its
  // eleven digits, more than the 2147483647 a 32-bit int holds.
  const Case cases[] = {{"２", "2"},    {"１０", "10"}, {" 3 ", "3"},  {"007", "7"},     {"0", "0"},
                        {"-", nullptr}, {"-2", nullptr}, {"－２", nullptr}, {"1.5", nullptr}, {"１．５", nullptr},
                        {"", nullptr},  {"二", nullptr}, {"99999999999", nullptr}};
  EnergyPlanWindow& e = start();
  e.addSupplyRow();
  TextGrid* g = e.supplyTable;
  for (const Case& c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    // The cell is reset to "4" before each case, so a refused entry can be seen to leave it
    // unchanged.
    g->setCell(7, 1, "4");
    script->shown.clear();
    EXPECT_EQ(g->userEdit(7, 1, typed), c.kept != nullptr) << c.typed;
    EXPECT_EQ(g->cell(7, 1), c.kept ? QString::fromUtf8(c.kept) : QString("4")) << c.typed;
    if (c.kept) {
      EXPECT_TRUE(script->shown.empty()) << c.typed;
    } else {
      ASSERT_EQ(script->shown.size(), 1u) << c.typed;
      // The box quotes the text exactly as typed, full width included.
      EXPECT_EQ(script->shown[0].text, "台数「" + typed + "」は入力できません。\n台数には0以上の整数を入力してください。");
      EXPECT_EQ(script->shown[0].caption, "エラー");
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    }
  }
}

// Files of earlier versions may hold counts typed in full width, or counts that are no number at all.
TEST_F(EnergyWindow, KeptCountsAreConvertedAndTheWorkbookNeverGetsATextCount) {
  const QByteArray head = "\xEF\xBB\xBF\"No\",\"ファンCD\",\"ファン品番\",\"ファン名\",\"フードCD\",\"フード品番\","
                          "\"フード名\",\"台数\",\"運転設定\",\"ファン種別CD\",\"DKタイプ\"\r\n";
  const auto row = [](int no, const char* count) {
    return QStringLiteral("\"%1\",\"F1\",\"\",\"\",\"\",\"\",\"\",\"%2\",\"強\",\"\",\"\"\r\n").arg(no).arg(count).toUtf8();
  };
  // Six counts: full-width, negative, text, plain, empty and full-width decimal.
  WriteBytes(dir.path("EnergyInputData.dat"), head + row(1, "２") + row(2, "-2") + row(3, "abc") + row(4, "3") +
                                                  row(5, "") + row(6, "１．５"));
  WriteBytes(dir.path("EnergyOutputData.dat"), head + row(1, "１２"));
  EnergyPlanWindow& e = start();
  // On reading, full-width characters become half-width ("１．５" becomes "1.5"), and every other
  // text is kept as it was.
  EXPECT_EQ(e.supplyTable->colTexts(7), QStringList({"台数", "2", "-2", "abc", "3", "", "1.5"}));
  EXPECT_EQ(e.exhaustTable->colTexts(7), QStringList({"台数", "12"}));
  e.HandOver();
  // HandOver turns anything that is not a whole number from 0 up into "0": "-2", "abc", "" and
  // "1.5" all become "0".
  EXPECT_EQ(form->supplyHandOver->colTexts(7), QStringList({"台数", "2", "0", "0", "3", "0", "0"}));
  EXPECT_EQ(form->exhaustHandOver->colTexts(7), QStringList({"台数", "12"}));
  EXPECT_EQ(e.supplyTable->cell(7, 2), "-2");  // the window's own table shows what the file held
}

// Only the name and count columns can be sized by the user; the widths outlive the run.
TEST_F(EnergyWindow, NameAndCountColumnsAreSizedByDraggingAndKept) {
  EnergyPlanWindow& e = start();
  for (const TextGrid* g : {e.supplyTable, e.exhaustTable})
    for (int c = 0; c < 11; ++c) EXPECT_EQ(g->isColSizable(c), c == 3 || c == 6 || c == 7) << c;
  e.show();
  e.addSupplyRow();  // the header row is then drawn above the data rows
  QApplication::processEvents();
  TextGrid* g = e.supplyTable;
  QStringList dragged = Widths(g);
  // The expected result is column 3 wider by 80 and every other column unchanged.
  dragged[3] = QString::number(g->colWidth(3) + 80);
  // A drag from the right boundary of "ファン名" in the header row, to the right.
  const QPoint from(g->columnViewportPosition(3) + g->columnWidth(3),
                    g->visualRect(g->model()->index(0, 3)).center().y());
  const QPoint global = g->viewport()->mapToGlobal(from);
  // The events go to whichever child lies under that point, as a real drag would.
  QWidget* target = e.childAt(e.mapFromGlobal(global));
  ASSERT_NE(target, nullptr);
  // Each event sits dx pixels right of the start; press, two moves and release make the drag.
  const auto send = [&](QEvent::Type type, int dx, Qt::MouseButtons buttons) {
    const QPoint at = global + QPoint(dx, 0);
    QMouseEvent m(type, target->mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &m);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  send(QEvent::MouseMove, 40, Qt::LeftButton);
  send(QEvent::MouseMove, 80, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 80, Qt::NoButton);
  EXPECT_EQ(Widths(g), dragged);
  // The close keeps the widths, and the restart writes them to InputColWidthList.
  e.close();
  restart();
  EXPECT_EQ(stored("InputColWidthList"), dragged.join(','));
  EXPECT_EQ(Widths(energyPlanWindow->supplyTable), dragged);
}

// A click on the text of a fan or hood choice opens its list, which stays open after the button is let go.
// The events go through the window, as a user's do, so the open list takes the release.
TEST_F(EnergyWindow, AClickOnAChoiceOpensItsList) {
  EnergyPlanWindow& e = withMaster();
  e.show();
  QApplication::processEvents();
  QWindow* window = e.windowHandle();
  ASSERT_NE(window, nullptr);
  for (ChoiceBox* box : {e.supplyFanChoice, e.supplyHoodChoice}) {
    // The centre of the line edit in window coordinates, which is where the window events are
    // aimed.
    const QPoint at = box->lineEdit()->mapTo(&e, box->lineEdit()->rect().center());
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
      QMouseEvent m(type, at, e.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      // Sent to the QWindow, so Qt passes the press and release to whatever widget or popup is
      // under the point.
      QApplication::sendEvent(window, &m);
      QApplication::processEvents();
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_TRUE(box->view()->isVisible()) << box->objectName().toStdString();
    // A second click on the text puts the list away.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_FALSE(box->view()->isVisible()) << box->objectName().toStdString();
    // The popup is put away before the next box is tried.
    box->hidePopup();
  }
  // In the tables a click on a fan or hood cell opens its list at once.
  e.addSupplyRow();
  QApplication::processEvents();
  TextGrid* g = e.supplyTable;
  for (int col : {3, 6}) {
    // Row 1's fan name cell (column 3) and hood name cell (column 6).
    const QPoint p = g->visualRect(g->model()->index(1, col)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent m(type, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(g->viewport(), &m);
    }
    QApplication::processEvents();
    EXPECT_TRUE(g->isEditorListOpen()) << col;
    // The current cell moves to column 0 of row 1 before the next column is tried.
    g->setCurrentCell(0, 1);
    QApplication::processEvents();
  }
  e.hide();
}

// Picking the name a cell shows already brings the codes of that name back.
TEST_F(EnergyWindow, PickingTheSameNameAgainRefillsTheCodes) {
  EnergyPlanWindow& e = withMaster();
  e.EnergyOutputFanTypeCD = "FS3";
  e.addExhaustRow();
  TextGrid* g = e.exhaustTable;
  // userPick returns whether the pick was taken.
  ASSERT_TRUE(g->userPick(3, 1, "換気扇"));
  ASSERT_TRUE(g->userPick(6, 1, "排気フード"));
  for (int c : {1, 2, 4, 5, 9}) g->setCell(c, 1, "");
  EXPECT_TRUE(g->userPick(3, 1, "換気扇"));
  EXPECT_TRUE(g->userPick(6, 1, "排気フード"));
  EXPECT_EQ(g->rowTexts(1), QStringList({"1", "E002", "TV-EF200", "換気扇", "H102", "TV-HE", "排気フード", "1", "強", "FS3", ""}));
}

// The sample template in the office itself: counts typed in full width give figures, never #VALUE!.
class EnergyWindowOffice : public EnergyWindow {
 protected:
  // Runs once after every test of this suite, so the office is shut down a single time.
  static void TearDownTestSuite() { automation::shutdownOffice(); }
};

TEST_F(EnergyWindowOffice, FullWidthCountsGiveFiguresInTheWorkbook) {
  EnergyPlanWindow& e = start();
  MainWindow& f = *form;
  f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
  // The template comes from the build target named in the message.
  ASSERT_TRUE(QFile::exists(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx"))
      << "build the target energy_template_xlsx";
  // Fan master: power at 50 Hz in column 5; airflow master: fan and hood codes in 0 and 3, airflow in 6.
  FillCells(f.fanMaster, 30, {{{0, "F1"}, {2, "給気ファン"}, {5, "4.2"}}, {{0, "E1"}, {2, "排気ファン"}, {5, "3.5"}}});
  FillCells(f.airflowMaster, 13, {{{0, "F1"}, {3, "H1"}, {6, "100"}}, {{0, "E1"}, {3, "H2"}, {6, "90"}}});
  const std::pair<TextGrid*, QStringList> sides[] = {{e.supplyTable, {"F1", "TV-SF1", "給気ファン", "H1"}},
                                                     {e.exhaustTable, {"E1", "TV-EF1", "排気ファン", "H2"}}};
  e.addSupplyRow();
  e.addExhaustRow();
  for (const auto& [g, cells] : sides)
    for (int c = 0; c < cells.size(); ++c) g->setCell(c + 1, 1, cells[c]);
  // Full-width counts: 2 for supply and 3 for exhaust, which HandOver passes on as numbers.
  ASSERT_TRUE(e.supplyTable->userEdit(7, 1, "２"));
  ASSERT_TRUE(e.exhaustTable->userEdit(7, 1, "３"));

  e.HandOver();
  const QString path = BuildEnergyWorkbook(f, 0, 0);
  ASSERT_TRUE(QFile::exists(path));
  const QList<QStringList> data = automation::readSheet(path, "第1種データ");
  const QList<QStringList> cover = automation::readSheet(path, "第1種表紙");
  // Converts the sheet's 1-based row and column to list indices; value() returns an empty string
  // for cells beyond the read range.
  const auto at = [](const QList<QStringList>& sheet, int row, int column) {
    return sheet.value(row - 1).value(column - 1);
  };
  EXPECT_EQ(at(data, 28, 25), "2");      // Y28
  EXPECT_EQ(at(data, 28, 27), "8.4");    // AA28: 4.2 W × 2
  EXPECT_EQ(at(data, 28, 30), "200");    // AD28: 100 m3/h × 2
  EXPECT_EQ(at(data, 34, 27), "10.5");   // the exhaust fan: 3.5 W × 3
  // 8.4 + 10.5 = 18.9.
  EXPECT_EQ(at(data, 13, 14), "18.9");   // N13: both sides
  EXPECT_EQ(at(cover, 7, 6), "18.9");    // the cover's power
  // A cell starting with '#' or "Err:" would be a spreadsheet error value, which must appear on
  // neither sheet.
  for (const auto& [name, sheet] : {std::pair{"data", data}, std::pair{"cover", cover}})
    for (const QStringList& row : sheet)
      for (const QString& text : row)
        EXPECT_FALSE(text.startsWith('#') || text.startsWith("Err:")) << name << ": " << text.toStdString();
}
