// The roads users reported, through the pages on the sample master: a plan switch after an exhaust design,
// a supply edit behind the exhaust page, and edits behind the current page.
#include <QFileInfo>

#include "automation/LibreOffice.h"
#include "tests/main/steps/RoadWalk.h"
#include "tests/support/PassThroughOffice.h"

namespace {
const QList<std::array<QString, 3>> kThreeRooms = {{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}};
}  // namespace

class OutdatedDesign : public RoadWalk {
 public:
  static void TearDownTestSuite() { automation::shutdownOffice(); }

 protected:
  // Plan 0 designed to its exhaust count, then the customer page's plan switched to 第1種(DKファンのみ)
  // (re-design: Yes) and the pages passed again to the DK page.
  void PlanSwitchToDkOnly(TFormMain& f) {
    Begin(f, 0, 0);
    f.Customer->Button1Click();
    Rooms(kThreeRooms).run(f);
    f.House->Button2Click();
    supplyFans(f);
    ASSERT_TRUE(f.Button3->isEnabled());
    f.SupplyFans->Button3Click();
    exhaustChoices(f);
    ASSERT_GT(f.DesignedExhaustVolume, 0);
    f.GoToStep("顧客情報");
    f.ComboBox3->userPick(3);
    f.Customer->Button1Click();
    f.House->Button2Click();
    ASSERT_EQ(f.PageControl1->activePage(), StageDkFan);
    DkChoices(f, 0);
  }
};

// A plan switch after an exhaust design: the DK-only estimate has no planned exhaust and equals a fresh one.
TEST_F(OutdatedDesign, PlanSwitchLeavesNothingOfTheOldExhaust) {
  TFormMain& f = window();
  Answerer a;
  a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("設計済み")) ? Answer::Yes : Answer::No; };
  PlanSwitchToDkOnly(f);
  if (HasFatalFailure()) return;
  const int before = office.instanceCount();
  f.DkFans->Button9Click();  // local parts: No
  const Cells got = lastEstimate(before);
  ASSERT_FALSE(got.empty()) << a.texts.join("\n").toStdString();
  EXPECT_EQ(At(got, "見積シート", "I54"), "0");

  Inputs fresh;
  fresh.plan = 3;
  fresh.house = {Rooms(kThreeRooms)};
  fresh.pages[StageDkFan] = {{"dk 0", [](TFormMain& f) { DkChoices(f, 0); }}};
  EXPECT_TRUE(Straight(fresh) == got);
}

// A supply edit behind the exhaust page: the exhaust "次へ" checks the window of the supply as it is now.
TEST_F(OutdatedDesign, ExhaustNextChecksTheSupplyAsItIsNow) {
  TFormMain& f = window();
  Answerer a;
  a.ask = [](const QString&) { return Answer::No; };
  Begin(f, 0, 0);
  f.Customer->Button1Click();
  Rooms(kThreeRooms).run(f);
  f.House->Button2Click();
  supplyFans(f);
  f.SupplyFans->Button3Click();
  exhaustChoices(f);
  ExhaustRooms(f);
  ASSERT_TRUE(f.Button7->isEnabled());
  const double v = f.DesignedSupplyVolume;

  f.GoToStep("給気ファン設計");
  ASSERT_TRUE(f.AdvStringGrid5->userEdit(SupplyCol::Extra, SupplyRow::FirstData, "2"));
  ASSERT_GT(f.DesignedSupplyVolume, v + 30);
  f.GoToStep("排気ファン設計");
  EXPECT_EQ(f.AdvStringGrid9->cell(VolumeCol::Value, VolumeRow::Required),
            QString::asprintf("%0.2f m3/h ～ %0.2f m3/h", f.DesignedSupplyVolume + 30, f.DesignedSupplyVolume - 30));
  EXPECT_FALSE(f.Button7->isEnabled());
  a.texts.clear();
  const QStringList history = f.StepHistory;
  const int before = office.instanceCount();
  f.Balance->Button7Click();  // a click that came before the page was checked again
  EXPECT_EQ(a.texts, QStringList{"必要換気量を満たしていません。排気ファンの設計を行ってください。"});
  EXPECT_EQ(f.StepHistory, history);
  EXPECT_EQ(office.instanceCount(), before);

  // Passing the supply page again designs the exhaust anew, inside the window.
  f.GoToStep("給気ファン設計");
  f.SupplyFans->Button3Click();
  exhaustChoices(f);
  ExhaustRooms(f);
  ASSERT_TRUE(f.Button7->isEnabled()) << a.texts.join("\n").toStdString();
  f.Balance->Button7Click();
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
    TFormMain& f = window();
    script->shown.clear();
    Begin(f, 3, 0);
    f.Customer->Button1Click();
    Rooms(kThreeRooms).run(f);
    f.House->Button2Click();
    DkChoices(f, 0);
    script->answer(Answer::No);
    int before = office.instanceCount();
    f.DkFans->Button9Click();
    ASSERT_FALSE(lastEstimate(before).empty());
    const double required = f.RequiredVolume, total = f.TotalRoomVolume;
    const QStringList dk = f.AdvStringGrid12->rowTexts(DkRow::FirstData);

    f.GoToStep("住宅情報");
    for (const QString& area : c.areas) ASSERT_TRUE(f.AdvStringGrid3->userEdit(RoomCol::Area, RoomRow::FirstData, area));
    f.GoToStep("DKファン設計");
    script->shown.clear();
    script->answer(Answer::No);
    before = office.instanceCount();
    f.DkFans->Button9Click();
    EXPECT_EQ(lastEstimate(before).empty(), c.refused);
    if (!c.refused) continue;
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[1].text, "住宅情報が変更されています。住宅情報の「次へ」から設計し直してください。");
    EXPECT_EQ(script->shown[1].caption, "確認");
    EXPECT_EQ(script->shown[1].icon, msg::Icon::Information);
    // Nothing of the design changed.
    EXPECT_EQ(f.RequiredVolume, required);
    EXPECT_EQ(f.TotalRoomVolume, total);
    EXPECT_EQ(f.AdvStringGrid12->rowTexts(DkRow::FirstData), dk);

    // Passed again from the house page, the estimate is that of a fresh design of 60 m2.
    f.GoToStep("住宅情報");
    f.House->Button2Click();
    DkChoices(f, 0);
    script->answer(Answer::No);
    before = office.instanceCount();
    f.DkFans->Button9Click();
    const Cells got = lastEstimate(before);
    ASSERT_FALSE(got.empty());
    Inputs fresh;
    fresh.plan = 3;
    fresh.house = {Rooms({{"1階", "リビング", "60"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}})};
    fresh.pages[StageDkFan] = {{"dk 0", [](TFormMain& f) { DkChoices(f, 0); }}};
    EXPECT_TRUE(Straight(fresh) == got);
  }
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
  const auto dkOnly = [&](TFormMain& f) {
    f.Customer->Button1Click();
    f.House->Button2Click();
    ASSERT_EQ(f.PageControl1->activePage(), StageDkFan);
    DkChoices(f, 0);
    f.DkFans->Button9Click();  // local parts: No
  };

  lo.folder = dir.path("road");
  QDir().mkpath(lo.folder);
  {
    TFormMain& f = window();
    Answerer a;
    a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("設計済み")) ? Answer::Yes : Answer::No; };
    PlanSwitchToDkOnly(f);
    if (HasFatalFailure()) return;
    f.DkFans->Button9Click();  // local parts: No
    ASSERT_TRUE(a.texts.filter("エラー").isEmpty()) << a.texts.join("\n").toStdString();
  }
  form.reset();
  const auto road = estimateIn(lo.folder);
  ASSERT_FALSE(road.empty()) << lo.saved.join("\n").toStdString();
  EXPECT_EQ(road.at("見積シート").value(53).value(8), "0");  // I54: no planned exhaust

  lo.folder = dir.path("fresh");
  QDir().mkpath(lo.folder);
  {
    TFormMain& f = window();
    Answerer a;
    a.ask = [](const QString&) { return Answer::No; };
    Begin(f, 3, 0);
    f.Customer->Button1Click();
    Rooms(kThreeRooms).run(f);
    f.GoToStep("顧客情報");
    dkOnly(f);
  }
  form.reset();
  const auto fresh = estimateIn(lo.folder);
  ASSERT_FALSE(fresh.empty());
  for (const QString& sheet : kSheets) EXPECT_EQ(road.at(sheet), fresh.at(sheet)) << sheet.toStdString();
}
