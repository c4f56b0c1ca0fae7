// Every page and dialog as the user sees it on houses designed with the first offered choices of the
// bundled sample master, one of short room names and one of its longest: no caption, label, header, list
// item, field or cell text is cut, every window lies on the screen, and no dialog speaks English. The tests
// run once on each screen size the program is used on; each window shown is kept as a picture under
// screens/ in the build folder, named by its size.
#include <algorithm>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QRegularExpression>

#include "automation/FakeOffice.h"
#include "dialogs/AdminSetUp.h"
#include "dialogs/CalculationNow.h"
#include "dialogs/GeneralSetUp.h"
#include "dialogs/MediaAbt.h"
#include "dialogs/PasswordCheck.h"
#include "dialogs/PathEdit.h"
#include "dialogs/RoomMasterUnit.h"
#include "energy/EnergyWindow.h"
#include "platform/QtJapanese.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "tests/main/TextsOnScreen.h"
#include "tests/main/steps/SampleRoad.h"

class Texts : public SampleRoad {
 protected:
  // The page of `stage` about to be shown, with its name in the step history.
  static void onTo(MainWindow& f, Stage stage) {
    f.HideCurrentPage();
    f.StepHistory << MainWindow::StepName(stage);
    f.UpdateStepButtons();
  }
  // Labels and buttons in English words ("OK" is the one every dialog has).
  static QStringList english(const QWidget* window) {
    static const QRegularExpression words(QStringLiteral("^[A-Za-z &]+$"));
    QStringList found;
    for (const QLabel* l : window->findChildren<QLabel*>())
      if (words.match(l->text()).hasMatch()) found << l->text();
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
      if (b->text() != QStringLiteral("OK") && words.match(b->text()).hasMatch()) found << b->text();
    return found;
  }
  // Every text of the shown window whole, the window on the screen; its picture kept as `name`.
  void expectWhole(QWidget* window, const QString& name) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    SCOPED_TRACE((name + " on " + size).toStdString());
    window->show();
    QApplication::processEvents();
    QDir().mkpath(TV_BINARY_DIR "/screens");
    window->grab().save(QString(TV_BINARY_DIR "/screens/texts-") + size + "-" + name + ".png");
    EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().width() << "x" << window->geometry().height();
    const QStringList cut = texts::cutTexts(window);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_EQ(english(window), QStringList());
  }
  // The item of the list with the longest text.
  static int longest(const QStringList& items) {
    int at = 0;
    for (int i = 0; i < items.size(); ++i)
      if (items[i].size() > items[at].size()) at = i;
    return at;
  }
  // The longest name the room master offers.
  static QString longestRoomName(const MainWindow& f) { return f.RoomNameChoices.value(longest(f.RoomNameChoices)); }
  void walk(const QString& prefix, const std::function<struct House(MainWindow&)>& house);
  // Where the duct runs are calculated (the walk gives each 60 m3/h at once).
  automation::FakeOffice office;
  automation::ScopedBackend use{office};
};

// A house walked through every page: its rooms, the row marked as a DK room and the place typed on the
// local-parts page.
struct House {
  std::vector<std::array<QString, 3>> rooms;
  int dkRow = 1;
  QString place;
};

void Texts::walk(const QString& prefix, const std::function<House(MainWindow&)>& house) {
  onCustomerPage = [&](MainWindow& f) { expectWhole(&f, prefix + "0-customer"); };
  MainWindow& f = start(0);
  const House h = house(f);
  rooms(h.rooms);
  markDk(h.dkRow);
  // The room's list open on the row of the longest name.
  int longestRow = 0;
  for (int i = 0; i < int(h.rooms.size()); ++i)
    if (h.rooms[i][1].size() > h.rooms[longestRow][1].size()) longestRow = i;
  f.roomsTable->setCurrentCell(RoomCol::Name, longestRow + 1);
  f.roomsTable->edit(f.roomsTable->model()->index(longestRow + 1, RoomCol::Name));
  expectWhole(&f, prefix + "1-house");
  f.roomsTable->setCurrentCell(RoomCol::Floor, longestRow + 1);

  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), StageSupplyFan);
  supplyFans(f);
  expectWhole(&f, prefix + "2-supply-fans");

  script->answer(msg::Answer::Yes);  // ducts
  f.SupplyFans->onSupplyFanNext();
  ASSERT_EQ(f.stepPages->activePage(), StageDuct);
  f.ductHoodChoice->userPick(0);
  TextGrid* d = f.ductTable;
  // Every list of a row but the last, the first row complete and ticked: its room is listed on the
  // exhaust page.
  f.PrintFileDirectory = dir.path("templates");
  office.addFile(f.PrintFileDirectory + "/圧力損失計算表.xls", {"圧力損失計算表", "圧力損失実計算"});
  office.readHook = [](const QString& sheet, const QString& cell) -> std::optional<QString> {
    if (sheet != "圧力損失実計算") return std::nullopt;
    if (cell == "M28" || cell == "AH28") return QString("TRUE");
    if (cell == "AG26") return QString("60");
    return std::nullopt;
  };
  for (int r = 1; r < d->rowCount(); ++r) {
    ASSERT_TRUE(d->userEdit(3, r, "4"));
    ASSERT_TRUE(d->userEdit(4, r, "2"));
    pickFirst(d, r, {5, 6});
  }
  pickFirst(d, 1, {7});
  d->userToggle(0, 1);
  ASSERT_EQ(d->cell(8, 1), "60");
  expectWhole(&f, prefix + "4-duct");

  f.Ducts->onDuctNext();
  ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan);
  longestExhaustChoices(f);
  // Every unit a room, each of another one; a room's editor open as the user sees it. A second unit
  // added by hand where the count placed one.
  TextGrid* x = f.exhaustFanTable;
  if (x->colTexts(ExhaustCol::MediumMark).count("○") == 1) {
    ASSERT_TRUE(x->userEdit(ExhaustCol::SmallMark, ExhaustRow::FirstData, "○"));
  }
  QStringList used;
  for (int r = 3; r < x->rowCount(); ++r)
    for (int col : {2, 5, 8}) {
      if (x->cell(col + 1, r) != "○") continue;
      QStringList rooms = x->editorItems(col, r);
      for (const QString& u : used) rooms.removeAll(u);
      rooms.removeAll("");
      if (rooms.isEmpty()) continue;
      const QString room = rooms[longest(rooms)];
      ASSERT_TRUE(x->userEdit(col, r, room)) << room.toStdString();
      used << room;
    }
  ASSERT_GE(used.size(), 2);
  x->setCurrentCell(5, 3);
  x->edit(x->model()->index(3, 5));
  expectWhole(&f, prefix + "5-exhaust");
  // The longest model names in a size that reads, in two lines rather than smaller.
  for (int col : {4, 7, 10}) EXPECT_GE(x->lookOf(col, 3).fontSize.value_or(12), 11) << col;
  x->setCurrentCell(5, 4);

  onTo(f, StageFanRemoval);
  f.ShowFanRemovalStep(true);
  expectWhole(&f, prefix + "6-removal");

  onTo(f, StageDkFan);
  f.ShowDkFanStep(true);
  for (int r = 1; r < f.dkTable->rowCount(); ++r) pickFirst(f.dkTable, r, {2, 3, 4});
  expectWhole(&f, prefix + "7-dk");

  onTo(f, StageLocalParts);
  f.ShowLocalPartsStep(true);
  for (auto [grid, series] : {std::pair{f.localParts150Table, f.localSeries150Choice}, std::pair{f.localParts100Table, f.localSeries100Choice}}) {
    series->userPick(0);
    series->userLeave();
    for (int r = 1; r < grid->rowCount(); ++r) {
      if (r % 2 == 1) grid->userEdit(1, r, h.place);
      pickFirst(grid, r, {3, 4});
    }
  }
  expectWhole(&f, prefix + "8-local-parts");
}

TEST_F(Texts, PagesOfAHouseWithDuctsADkRoomAndLocalParts) {
  walk("", [](MainWindow&) {
    return House{{{"1階", "LDK", "24"}, {"1階", "和室", "10"}, {"1階", "トイレ", "2"}, {"1階", "洗面所", "3.5"},
                  {"1階", "浴室", "3"}, {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}, {"2階", "トイレ", "2"},
                  {"2階", "納戸", "3"}}, 1, "洗面所"};
  });
}

// The master's two longest room names (as long as its editor takes) on every page and floor: a DK room,
// rooms with supply fans, duct rows, exhaust units, and a local-parts place with its floor.
TEST_F(Texts, PagesOfAHouseWithTheLongestRoomNames) {
  walk("long-", [](MainWindow& f) {
    QStringList names = f.RoomNameChoices;
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    EXPECT_GE(names.value(1).size(), 20) << "the sample master keeps two names of 20 characters";
    const QString a = names.value(0), b = names.value(1);
    return House{{{"1階", a, "30"}, {"1階", b, "4"}, {"1階", "トイレ", "2"}, {"1階", "浴室", "3"}, {"2階", a, "40"},
                  {"2階", b, "4"}, {"2階", "トイレ", "2"}, {"3階", a, "30"}, {"3階", b, "3"}},
                 1, "2階" + b};
  });
}

// With a room of the master's longest name as well.
TEST_F(Texts, SupplyVentPage) {
  MainWindow& f = start(4);
  rooms({{"1階", "リビング", "20"}, {"1階", "ダイニング", "10"}, {"1階", "キッチン", "8"}, {"2階", "主寝室", "13"},
         {"2階", longestRoomName(f), "20"}});
  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), StageSupplyVent);
  f.supplyVentSeriesChoice->userPick(0);
  f.supplyVentSeriesChoice->userLeave();
  for (int r = 1; r < f.supplyVentTable->rowCount(); ++r) pickFirst(f.supplyVentTable, r, {3, 4});
  expectWhole(&f, "3-supply-vents");
  // The vents' headers stand as the supply fans' do.
  for (int c = 0; c < f.supplyVentTable->colCount(); ++c)
    EXPECT_EQ(f.supplyVentTable->lookOf(c, 0).alignment, f.supplyFanTable->lookOf(c, 0).alignment) << c;
}

TEST_F(Texts, Dialogs) {
  MainWindow& f = start(0);
  {
    AboutDialog about(&f);
    expectWhole(&about, "about");
  }
  {
    GeneralSetUpDialog general(f);
    expectWhole(&general, "general-settings");
    // A long path shows from its start.
    EXPECT_EQ(general.masterFileEdit->lineEdit()->cursorPosition(), 0);
  }
  {
    f.MasterDirectory = "/home/営業部/ドキュメント/トルヴェルナ簡易設計見積システム/マスタデータ/2026年12月版/Tolvernaxis_Master.xls";
    f.PrintFileDirectory = "/home/営業部/ドキュメント/トルヴェルナ簡易設計見積システム/印刷用雛形ファイル/2026年12月版";
    GeneralSetUpDialog general(f);
    expectWhole(&general, "general-settings-long-paths");
  }
  {
    installQtJapanese(*qApp);
    testsupport::TempDir files;
    for (const char* name : {"居室設計履歴.csv", "Tolvernaxis_Master.xls", "メモ.txt"}) QFile(files.path(QString::fromUtf8(name))).open(QIODevice::WriteOnly);
    QFileDialog dialog(&f, "居室データを開く", files.path(), "CSV (*.csv *.CSV);;すべてのファイル (*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectNameFilter("すべてのファイル (*)");
    msg::prepareFileDialog(dialog);
    dialog.show();
    auto* list = dialog.findChild<QAbstractItemView*>("treeView");
    ASSERT_NE(list, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (list->model()->rowCount(list->rootIndex()) < 3 && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    expectWhole(&dialog, "file-dialog");
    dialog.hide();
  }
  {
    PasswordDialog password(f);
    expectWhole(&password, "password");
  }
  {
    AdminSetUpDialog admin(f);
    expectWhole(&admin, "administrator-settings");
  }
  {
    RoomMasterDialog rooms(f);
    expectWhole(&rooms, "room-master");
  }
  {
    BusyWindow busy;
    expectWhole(&busy, "busy");
  }
  ASSERT_NE(energyPlanWindow, nullptr);
  EnergyPlanWindow& e = *energyPlanWindow;
  // Rows of the longest names and of the first ones, added one after another.
  for (int pass = 0; pass < 3; ++pass) {
    for (ChoiceBox* c : {e.supplyFanChoice, e.supplyHoodChoice, e.exhaustFanChoice, e.exhaustHoodChoice}) {
      if (c->onDropDown) c->onDropDown();
      c->userPick(pass == 1 ? longest(c->items()) : 0);
    }
    e.addSupplyRow();
    e.addExhaustRow();
  }
  expectWhole(&e, "energy-supply");
  e.sideTabs->setCurrentIndex(1);
  expectWhole(&e, "energy-exhaust");
  e.hide();
}

// The removal page with a room of the master's longest name to give a supply unit back: the sample house
// that reaches the page, its bedroom and kitchen renamed.
TEST_F(Texts, RemovalPageOfTheLongestRoomName) {
  MainWindow& f = start(0);
  const QString name = longestRoomName(f);  // a room with supply fans
  rooms({{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", name, "13"}, {"1階", name, "8"}, {"1階", "洗面所", "3"}});
  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), StageSupplyFan);
  f.supplyFanSeriesChoice->userPick(0);
  f.supplyFanSeriesChoice->userLeave();
  TextGrid* s = f.supplyFanTable;
  for (int r = SupplyRow::FirstData; r < s->rowCount(); ++r) {
    if (s->cell(SupplyCol::Room, r) != name) continue;
    ASSERT_TRUE(s->userEdit(SupplyCol::Fan, r, "小型給気ファン SF030"));
    ASSERT_TRUE(s->userEdit(SupplyCol::Extra, r, "1"));
  }
  ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
  script->answer(msg::Answer::No);  // no ducts
  f.SupplyFans->onSupplyFanNext();
  exhaustChoices(f);
  TextGrid* x = f.exhaustFanTable;
  for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r)
    for (int mark : {ExhaustCol::LargeMark, ExhaustCol::MediumMark, ExhaustCol::SmallMark})
      if (x->cell(mark, r) == "○" && x->cell(mark - 1, r).isEmpty()) {
        ASSERT_TRUE(x->userEdit(mark - 1, r, x->editorItems(mark - 1, r).value(0)));
      }
  ASSERT_TRUE(f.exhaustNextButton->isEnabled());
  // 洗面所 has no exhaust unit: kept in the target, no second design; then the removal.
  script->answer(msg::Answer::No).answer(msg::Answer::No).answer(msg::Answer::Yes);
  f.Balance->onExhaustNext();
  ASSERT_EQ(f.stepPages->activePage(), StageFanRemoval) << script->texts().join('\n').toStdString();
  ASSERT_TRUE(f.removalTable->colTexts(RemovalCol::Room).contains(name));
  f.removalTable->userEdit(RemovalCol::Chosen, RemovalRow::FirstData, "○");
  expectWhole(&f, "long-6-removal-reached");
}
