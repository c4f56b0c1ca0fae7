// The roads users reported, through the pages on the sample master: a plan switch after an exhaust design,
// a supply edit behind the exhaust page, and edits behind the current page.
#include <QFileInfo>

#include "automation/LibreOffice.h"
#include "main/steps/RoomsFile.h"
#include "tests/main/steps/RoadWalk.h"
#include "tests/support/PassThroughOffice.h"

namespace {
const QList<std::array<QString, 3>> kThreeRooms = {{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}};
}  // namespace

class OutdatedDesign : public RoadWalk {
 public:
  static void TearDownTestSuite() { automation::shutdownOffice(); }

 protected:
  // Plan 0 of three rooms designed up to the exhaust page, its 「次へ」 ready.
  void ToTheExhaustNext(MainWindow& f) {
    Begin(f, 0, 0);
    f.Customer->onCustomerNext();
    Rooms(kThreeRooms).run(f);
    f.House->onHouseNext();
    supplyFans(f);
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    ExhaustRooms(f);
    ASSERT_TRUE(f.exhaustNextButton->isEnabled());
  }
  // Plan 0 designed to its exhaust count, then the customer page's plan switched to 第1種(DKファンのみ)
  // (re-design: Yes) and the pages passed again to the DK page.
  void PlanSwitchToDkOnly(MainWindow& f) {
    Begin(f, 0, 0);
    f.Customer->onCustomerNext();
    Rooms(kThreeRooms).run(f);
    f.House->onHouseNext();
    supplyFans(f);
    ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    ASSERT_GT(f.DesignedExhaustVolume, 0);
    f.GoToStep("顧客情報");
    f.planChoice->userPick(3);
    f.Customer->onCustomerNext();
    f.House->onHouseNext();
    ASSERT_EQ(f.stepPages->activePage(), StageDkFan);
    DkChoices(f, 0);
  }
};

// A plan switch after an exhaust design: the DK-only estimate has no planned exhaust and equals a fresh one.
TEST_F(OutdatedDesign, PlanSwitchLeavesNothingOfTheOldExhaust) {
  MainWindow& f = window();
  Answerer a;
  a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("設計済み")) ? Answer::Yes : Answer::No; };
  PlanSwitchToDkOnly(f);
  if (HasFatalFailure()) return;
  const int before = office.instanceCount();
  f.DkFans->onDkNext();  // local parts: No
  const Cells got = lastEstimate(before);
  ASSERT_FALSE(got.empty()) << a.texts.join("\n").toStdString();
  EXPECT_EQ(At(got, "見積シート", "I54"), "0");

  Inputs fresh;
  fresh.plan = 3;
  fresh.house = {Rooms(kThreeRooms)};
  fresh.pages[StageDkFan] = {{"dk 0", [](MainWindow& f) { DkChoices(f, 0); }}};
  EXPECT_TRUE(Straight(fresh) == got);
}

// A supply edit behind the exhaust page moves the window the exhaust page shows; its "次へ" refuses until the
// supply page is passed again.
TEST_F(OutdatedDesign, ExhaustNextChecksTheSupplyAsItIsNow) {
  MainWindow& f = window();
  Answerer a;
  // The supply page's "次へ" passed again clears the exhaust rooms given: Yes.
  a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("「次へ」で進むと")) ? Answer::Yes : Answer::No; };
  ASSERT_NO_FATAL_FAILURE(ToTheExhaustNext(f));
  const double v = f.DesignedSupplyVolume;

  f.GoToStep("給気ファン設計");
  ASSERT_TRUE(f.supplyFanTable->userEdit(SupplyCol::Extra, SupplyRow::FirstData, "2"));
  ASSERT_GT(f.DesignedSupplyVolume, v + 30);
  f.GoToStep("排気ファン設計");
  EXPECT_EQ(f.exhaustVolumeTable->cell(VolumeCol::Value, VolumeRow::Required),
            MainWindow::RoundToText(0, 2, f.DesignedSupplyVolume + 30) + " m3/h ～ " +
                MainWindow::RoundToText(0, 2, f.DesignedSupplyVolume - 30) + " m3/h");
  EXPECT_FALSE(f.exhaustNextButton->isEnabled());
  a.texts.clear();
  const QStringList history = f.StepHistory;
  const int before = office.instanceCount();
  f.Balance->onExhaustNext();  // the supply page holds a change its "次へ" never took
  EXPECT_EQ(a.texts, QStringList{"給気ファン設計が変更されています。給気ファン設計の「次へ」から設計し直してください。"});
  EXPECT_EQ(f.StepHistory, history);
  EXPECT_EQ(office.instanceCount(), before);

  // Passing the supply page again designs the exhaust anew, inside the window.
  f.GoToStep("給気ファン設計");
  f.SupplyFans->onSupplyFanNext();
  exhaustChoices(f);
  ExhaustRooms(f);
  ASSERT_TRUE(f.exhaustNextButton->isEnabled()) << a.texts.join("\n").toStdString();
  f.Balance->onExhaustNext();
  const Cells got = lastEstimate(before);
  ASSERT_FALSE(got.empty()) << a.texts.join("\n").toStdString();
  const double e = At(got, "見積シート", "I54").toDouble(), s = At(got, "見積シート", "I55").toDouble();
  EXPECT_GT(s, v + 30);
  EXPECT_LE(std::abs(e - s), 30.0) << e << " / " << s;
}

// Edits on an earlier page that its "次へ" never took: no workbook until that page is passed again.
TEST_F(OutdatedDesign, EditsBehindTheCurrentPageRefuseTheEstimate) {
  struct Case {
    const char* name;
    std::vector<QString> areas;  // typed into the living room's floor area behind the DK page
    bool refused;
  } cases[] = {
      {"area changed", {"60"}, true},
      {"typed back as it was", {"60", "20"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = window();
    script->shown.clear();
    Begin(f, 3, 0);
    f.Customer->onCustomerNext();
    Rooms(kThreeRooms).run(f);
    f.House->onHouseNext();
    DkChoices(f, 0);
    script->answer(Answer::No);
    int before = office.instanceCount();
    f.DkFans->onDkNext();
    ASSERT_FALSE(lastEstimate(before).empty());
    const double required = f.RequiredVolume, total = f.TotalRoomVolume;
    const QStringList dk = f.dkTable->rowTexts(DkRow::FirstData);

    f.GoToStep("住宅情報");
    for (const QString& area : c.areas) ASSERT_TRUE(f.roomsTable->userEdit(RoomCol::Area, RoomRow::FirstData, area));
    f.GoToStep("DKファン設計");
    script->shown.clear();
    if (!c.refused) script->answer(Answer::No);
    before = office.instanceCount();
    f.DkFans->onDkNext();
    EXPECT_EQ(lastEstimate(before).empty(), c.refused);
    if (!c.refused) continue;
    // Refused before the local-parts question.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "住宅情報が変更されています。住宅情報の「次へ」から設計し直してください。");
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Information);
    // Nothing of the design changed.
    EXPECT_EQ(f.RequiredVolume, required);
    EXPECT_EQ(f.TotalRoomVolume, total);
    EXPECT_EQ(f.dkTable->rowTexts(DkRow::FirstData), dk);

    // Passed again from the house page, the estimate is that of a fresh design of 60 m2.
    f.GoToStep("住宅情報");
    script->answer(Answer::Yes);  // the DK choices made go
    f.House->onHouseNext();
    DkChoices(f, 0);
    script->answer(Answer::No);
    before = office.instanceCount();
    f.DkFans->onDkNext();
    const Cells got = lastEstimate(before);
    ASSERT_FALSE(got.empty());
    Inputs fresh;
    fresh.plan = 3;
    fresh.house = {Rooms({{"1階", "リビング", "60"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}})};
    fresh.pages[StageDkFan] = {{"dk 0", [](MainWindow& f) { DkChoices(f, 0); }}};
    EXPECT_TRUE(Straight(fresh) == got);
  }
}

// A rooms file loaded behind a finished design, a room added and marked DK: the exhaust page's "次へ" refuses
// before it asks about rooms without an exhaust fan, and leaves the rooms table as the user made it.
TEST_F(OutdatedDesign, ExhaustNextRefusesBeforeItTouchesTheRooms) {
  struct FileAnswerer : Answerer {
    QString path;
    QString openFile(const QString&, const QString&, const QString&) override { return path; }
    QString saveFile(const QString&, const QString&, const QString&) override { return path; }
  } a;
  a.ask = [](const QString&) { return Answer::No; };
  a.path = dir.path("家.csv");
  {
    MainWindow& f = window();
    Begin(f, 0, 0);
    f.Customer->onCustomerNext();
    Rooms({{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"1階", "洗面所", "3"}, {"2階", "主寝室", "13"}}).run(f);
    f.Rooms->saveRoomsFile();
    ASSERT_TRUE(QFileInfo::exists(a.path));
    form.reset();
  }
  MainWindow& f = window();
  ASSERT_NO_FATAL_FAILURE(ToTheExhaustNext(f));
  int before = office.instanceCount();
  f.Balance->onExhaustNext();
  ASSERT_FALSE(lastEstimate(before).empty()) << a.texts.join("\n").toStdString();

  f.GoToStep("住宅情報");
  f.Rooms->loadRoomsFile();
  TextGrid* rooms = f.roomsTable;
  ASSERT_EQ(rooms->cell(RoomCol::Name, RoomRow::FirstData + 2), "洗面所");
  const int added = RoomRow::FirstData + 4;
  ASSERT_TRUE(rooms->userEdit(RoomCol::Name, added, "リビング"));
  ASSERT_TRUE(rooms->userEdit(RoomCol::Floor, added, "2階"));
  ASSERT_TRUE(rooms->userEdit(RoomCol::Area, added, "15"));
  ASSERT_TRUE(rooms->userEdit(RoomCol::Dk, added, kCircle));
  QList<QStringList> table;
  for (int r = 0; r < rooms->rowCount(); ++r) table << rooms->rowTexts(r);
  const QStringList history = f.StepHistory;

  f.GoToStep("排気ファン設計");
  ASSERT_TRUE(f.exhaustNextButton->isEnabled());
  a.texts.clear();
  before = office.instanceCount();
  f.Balance->onExhaustNext();
  EXPECT_EQ(a.texts, QStringList{"住宅情報が変更されています。住宅情報の「次へ」から設計し直してください。"});
  QList<QStringList> after;
  for (int r = 0; r < rooms->rowCount(); ++r) after << rooms->rowTexts(r);
  EXPECT_EQ(after, table);
  EXPECT_EQ(f.StepHistory, history);
  EXPECT_EQ(f.stepPages->activePage(), StageExhaustFan);
  EXPECT_EQ(office.instanceCount(), before);
}

// The plan-switch road once in LibreOffice: the estimate read back from its file equals that of a fresh
// DK-only design, sheet by sheet.
TEST_F(OutdatedDesign, PlanSwitchRoadReadBackFromTheOffice) {
  testsupport::CapturingOffice lo;
  automation::ScopedBackend use(lo);
  const QString templates = dir.path("templates");
  QDir().mkpath(templates);
  for (const QString& name : QDir(TV_PROGRAM_DIR "/印刷用雛形ファイル").entryList(QDir::Files))
    QFile::copy(TV_PROGRAM_DIR "/印刷用雛形ファイル/" + name, templates + u'/' + name);
  const auto estimateIn = [&](const QString& folder) -> std::map<QString, QList<QStringList>> {
    for (const QString& path : lo.saved) {
      if (!path.startsWith(folder) || !path.contains(QStringLiteral("見積"))) continue;
      std::map<QString, QList<QStringList>> sheets;
      for (const QString& sheet : kSheets) sheets[sheet] = automation::readSheet(path, sheet);
      return sheets;
    }
    return {};
  };
  const auto dkOnly = [&](MainWindow& f) {
    f.Customer->onCustomerNext();
    f.House->onHouseNext();
    ASSERT_EQ(f.stepPages->activePage(), StageDkFan);
    DkChoices(f, 0);
    f.DkFans->onDkNext();  // local parts: No
  };

  lo.folder = dir.path("road");
  QDir().mkpath(lo.folder);
  {
    MainWindow& f = window();
    Answerer a;
    a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("設計済み")) ? Answer::Yes : Answer::No; };
    PlanSwitchToDkOnly(f);
    if (HasFatalFailure()) return;
    f.DkFans->onDkNext();  // local parts: No
    ASSERT_TRUE(a.texts.filter("エラー").isEmpty()) << a.texts.join("\n").toStdString();
  }
  form.reset();
  const auto road = estimateIn(lo.folder);
  ASSERT_FALSE(road.empty()) << lo.saved.join("\n").toStdString();
  EXPECT_EQ(road.at("見積シート").value(53).value(8), "0");  // I54: no planned exhaust

  lo.folder = dir.path("fresh");
  QDir().mkpath(lo.folder);
  {
    MainWindow& f = window();
    Answerer a;
    a.ask = [](const QString&) { return Answer::No; };
    Begin(f, 3, 0);
    f.Customer->onCustomerNext();
    Rooms(kThreeRooms).run(f);
    f.GoToStep("顧客情報");
    dkOnly(f);
  }
  form.reset();
  const auto fresh = estimateIn(lo.folder);
  ASSERT_FALSE(fresh.empty());
  for (const QString& sheet : kSheets) EXPECT_EQ(road.at(sheet), fresh.at(sheet)) << sheet.toStdString();
}

// A finished design, back to the exhaust page through the history and its 「次へ」 pressed without a change: the
// DK choices and local parts made after it are not emptied unasked. No keeps everything; Yes goes on as before.
TEST_F(OutdatedDesign, NextAsksBeforeItEmptiesLaterPagesWithEntries) {
  const QString question =
      "「次へ」で進むと、排気ファン設計より後のページ(DKファン設計、局所換気部材)に入力したデータが\nすべてクリアされます。\n"
      "入力したデータを残す場合は、「いいえ」を押して下の履歴ボタンからお進みください。\nよろしいですか?";
  for (const Answer clear : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(clear == Answer::Yes ? "yes" : "no");
    MainWindow& f = window();
    Answerer a;
    a.ask = [&](const QString& q) {
      if (q.startsWith(kClearLater)) return clear;
      return q.startsWith(QStringLiteral("局所換気部材")) ? Answer::Yes : Answer::No;
    };
    Begin(f, 0, 0);
    f.Customer->onCustomerNext();
    Rooms(kThreeRooms).run(f);
    ASSERT_TRUE(f.roomsTable->userEdit(RoomCol::Name, 4, "キッチン"));
    ASSERT_TRUE(f.roomsTable->userEdit(RoomCol::Floor, 4, "1階"));
    ASSERT_TRUE(f.roomsTable->userEdit(RoomCol::Area, 4, "8"));
    ASSERT_TRUE(f.roomsTable->userEdit(RoomCol::Dk, 4, kCircle));
    f.House->onHouseNext();
    supplyFans(f);
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    // Back to the supply page before any exhaust unit has a room: nothing of the user's would go, no question.
    f.GoToStep("給気ファン設計");
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    ExhaustRooms(f);
    f.Balance->onExhaustNext();
    ASSERT_EQ(f.stepPages->activePage(), StageDkFan) << a.texts.join("\n").toStdString();
    DkChoices(f, 0);
    f.DkFans->onDkNext();
    ASSERT_EQ(f.stepPages->activePage(), StageLocalParts);
    LocalPartsRow(f, 1, 0);
    const int before = office.instanceCount();
    f.LocalParts->onEstimate();
    ASSERT_FALSE(lastEstimate(before).empty()) << a.texts.join("\n").toStdString();
    EXPECT_TRUE(a.texts.filter(kClearLater).isEmpty());

    const QStringList history = f.StepHistory;
    const QStringList dk = f.dkTable->rowTexts(DkRow::FirstData);
    const QStringList local = f.localParts150Table->rowTexts(LocalRow::FirstData);
    ASSERT_FALSE(f.dkTable->cell(DkCol::FanType, DkRow::FirstData).isEmpty());
    f.GoToStep("排気ファン設計");
    a.texts.clear();
    f.Balance->onExhaustNext();
    ASSERT_EQ(a.texts.value(0), question);
    if (clear == Answer::No) {
      EXPECT_EQ(a.texts.size(), 1);
      EXPECT_EQ(f.stepPages->activePage(), StageExhaustFan);
      EXPECT_EQ(f.StepHistory, history);
      const QPushButton* last = f.StepButtons[size_t(history.size() - 1)];
      EXPECT_EQ(last->text(), "局所換気部材");
      EXPECT_TRUE(last->isVisibleTo(&f));
      EXPECT_EQ(f.dkTable->rowTexts(DkRow::FirstData), dk);
      EXPECT_EQ(f.localParts150Table->rowTexts(LocalRow::FirstData), local);
      EXPECT_TRUE(f.dkNextButton->isEnabled());
    } else {
      EXPECT_EQ(f.stepPages->activePage(), StageDkFan);
      EXPECT_EQ(f.StepHistory.back(), "DKファン設計");
      EXPECT_TRUE(f.dkTable->cell(DkCol::FanType, DkRow::FirstData).isEmpty());
      EXPECT_TRUE(f.localParts150Table->cell(LocalCol::Place, LocalRow::FirstData).isEmpty());
    }
    form.reset();
  }
}

// The supply page (fans or vents) designed, then the house page's 「次へ」 pressed again without a change: the
// series, hoods and added units chosen there are not emptied unasked.
TEST_F(OutdatedDesign, HouseNextAsksBeforeItEmptiesTheSupplyPage) {
  struct Case {
    int plan;
    QString page;
  } cases[] = {{0, "給気ファン設計"}, {4, "給気口設計"}};
  for (const Case& c : cases)
    for (const Answer clear : {Answer::No, Answer::Yes}) {
      SCOPED_TRACE(c.page.toStdString() + (clear == Answer::Yes ? " yes" : " no"));
      MainWindow& f = window();
      Answerer a;
      a.ask = [&](const QString& q) { return q.startsWith(kClearLater) ? clear : Answer::No; };
      Begin(f, c.plan, 0);
      f.Customer->onCustomerNext();
      Rooms(kThreeRooms).run(f);
      f.House->onHouseNext();
      TextGrid* table = c.plan == 4 ? f.supplyVentTable : f.supplyFanTable;
      if (c.plan == 4) {
        PickSeries(f, f.supplyVentSeriesChoice);
        f.SupplyVents->onSupplyVentNext();
      } else {
        supplyFans(f);
        f.SupplyFans->onSupplyFanNext();
      }
      ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan) << a.texts.join("\n").toStdString();
      const QStringList history = f.StepHistory;
      const int firstRow = c.plan == 4 ? int(VentRow::FirstData) : int(SupplyRow::FirstData);
      const QStringList row = table->rowTexts(firstRow);
      f.GoToStep("住宅情報");
      a.texts.clear();
      f.House->onHouseNext();
      ASSERT_EQ(a.texts.filter(kClearLater).size(), 1) << a.texts.join("\n").toStdString();
      EXPECT_TRUE(a.texts.filter(kClearLater).front().contains("(" + c.page + ")"));
      const QStringList now = table->rowTexts(firstRow);
      if (clear == Answer::No) {
        EXPECT_EQ(f.stepPages->activePage(), StageHouse);
        EXPECT_EQ(f.StepHistory, history);
        EXPECT_EQ(now, row);
      } else {
        EXPECT_EQ(f.StepHistory.back(), c.page);
        EXPECT_NE(now, row);
      }
      form.reset();
    }
}
