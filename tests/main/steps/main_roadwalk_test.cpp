// Many roads through the pages on the sample master, the way a day of real use goes: back through the
// history, plan switches, re-designs answered either way, edits behind the current page. Every estimate
// made on a road must either be refused or equal, cell for cell, the estimate of a fresh window that goes
// straight through the same final inputs.

#include <map>
#include <random>

#include <QFileInfo>

#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "main/Marks.h"
#include "main/steps/DkFan.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/LocalParts.h"
#include "tests/main/steps/SampleRoad.h"
#include "tests/support/PassThroughOffice.h"

namespace {

using msg::Answer;

const QString kOutdated = QStringLiteral("が変更されています。");
const QStringList kSheets = {"見積シート", "機材選定表", "局所換気部材"};

// What the boxes ask, answered by a rule; every box is kept.
class Answerer : public msg::Service {
 public:
  Answerer() { previous_ = msg::install(this); }
  ~Answerer() override { msg::install(previous_); }
  std::function<Answer(const QString&)> ask;
  QStringList texts;
  Answer box(const QString& text, const QString&, msg::Buttons b, msg::Icon) override {
    texts << text;
    if (b == msg::Buttons::YesNo) return ask(text);
    return Answer::Ok;
  }
  void plain(const QString& text) override { texts << text; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }

 private:
  msg::Service* previous_ = nullptr;
};

// One action of a page: a name (the inputs' key) and what it does.
struct Action {
  QString name;
  std::function<void(TFormMain&)> run;
};

// The inputs a design ends with: customer choices, the house edits, per page the actions taken on it since
// it was last built, and the answers its "次へ" buttons got.
struct Inputs {
  int plan = 0, frequency = 0;
  std::vector<Action> house;
  std::array<std::vector<Action>, 9> pages;
  Answer removal = Answer::No, localParts = Answer::No;
  QString key() const {
    QStringList k{QString::number(plan), QString::number(frequency), QString::number(int(removal)),
                  QString::number(int(localParts))};
    for (const Action& a : house) k << a.name;
    for (int s = 0; s < 9; ++s) {
      k << QStringLiteral("|%1").arg(s);
      for (const Action& a : pages[s]) k << a.name;
    }
    return k.join(u',');
  }
};

using Cells = std::map<QString, QString>;  // "sheet!R,C" -> text

// ---- the page actions (each one a user's click or edit) ----

void PickSeries(TFormMain& f, ChoiceBox* c) {
  c->userPick(0);
  c->userLeave();
}

// Adds supply units row by row until the supply is enough (the last item of each 追加 list).
void SupplyExtras(TFormMain& f) {
  TextGrid* s = f.AdvStringGrid5;
  for (int r = SupplyRow::FirstData; r < s->rowCount() && !f.Button3->isEnabled(); ++r) {
    const QStringList extra = s->editorItems(SupplyCol::Extra, r);
    if (extra.size() > 1) s->userEdit(SupplyCol::Extra, r, extra.back());
  }
}

// Every exhaust unit without a room gets the first room offered.
void ExhaustRooms(TFormMain& f) {
  TextGrid* g = f.AdvStringGrid10;
  for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r)
    for (int mark : {ExhaustCol::LargeMark, ExhaustCol::MediumMark, ExhaustCol::SmallMark})
      if (g->cell(mark, r) == kCircle && g->cell(mark - 1, r).isEmpty()) {
        const QStringList rooms = g->editorItems(mark - 1, r);
        if (!rooms.isEmpty()) g->userEdit(mark - 1, r, rooms.front());
      }
}

void DkChoices(TFormMain& f, int item) {
  TextGrid* g = f.AdvStringGrid12;
  for (int r = DkRow::FirstData; r < g->rowCount(); ++r)
    for (int col : {DkCol::FanType, DkCol::Hood, DkCol::Colour}) {
      const QStringList items = g->editorItems(col, r);
      if (!items.isEmpty()) g->userEdit(col, r, items[std::min<qsizetype>(item, items.size() - 1)]);
    }
}

// A cell of a captured sheet by its address ("I54").
QString At(const Cells& cells, const QString& sheet, const QString& address) {
  int col = 0, i = 0;
  for (; i < address.size() && address[i].isLetter(); ++i) col = col * 26 + (address[i].unicode() - 'A' + 1);
  const int row = address.mid(i).toInt();
  const auto it = cells.find(sheet + QStringLiteral("!%1,%2").arg(row - 1).arg(col - 1));
  return it == cells.end() ? QString() : it->second;
}

Action Rooms(QList<std::array<QString, 3>> list) {
  return {QStringLiteral("rooms %1").arg(list.size()), [list](TFormMain& f) {
            for (int i = 0; i < 3; ++i) f.AdvStringGrid2->userEdit(i + 1, 1, "2.4");
            int row = RoomRow::FirstData;
            for (const auto& [floor, name, area] : list) {
              f.AdvStringGrid3->userEdit(RoomCol::Name, row, name);
              f.AdvStringGrid3->userEdit(RoomCol::Floor, row, floor);
              f.AdvStringGrid3->userEdit(RoomCol::Area, row, area);
              ++row;
            }
          }};
}

class RoadWalk : public SampleRoad {
 public:
  static void TearDownTestSuite() { automation::shutdownOffice(); }
  void SetUp() override {
    SampleRoad::SetUp();
    setUp = {{"AutoInputFlag", "1"}};
  }

  // A window with the sample master whose outputs go to the recording fake.
  TFormMain& window() {
    {
      IniFile ini(dir.path("Tolvernaxis.ini"));
      ini.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
      ini.writeString("SetUp", "NeedAirCount0", "0.5");
      ini.writeString("SetUp", "AutoInputFlag", "1");
      ini.save();
    }
    TFormMain& f = create();
    f.show();
    f.PrintFileDirectory = dir.path("templates");
    if (!office.file(f.PrintFileDirectory + "/トルヴェルナ見積シート.xls")) {
      office.addFile(f.PrintFileDirectory + "/トルヴェルナ見積シート.xls", kSheets);
      office.addFile(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx",
                     {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"});
    }
    return f;
  }

  // The cells of the estimate made last (empty when none was made since `instances`).
  Cells lastEstimate(int instances) {
    Cells cells;
    for (int i = instances + 1; i <= office.instanceCount(); ++i) {
      const auto& books = office.instance(i).books;
      if (books.isEmpty() || !books.first()->path.contains(QStringLiteral("見積"))) continue;
      for (const automation::FakeSheet& s : books.first()->sheets) {
        cells[s.name + QStringLiteral("!visible")] = s.visible ? "1" : "0";
        for (auto it = s.cells.begin(); it != s.cells.end(); ++it)
          cells[s.name + QStringLiteral("!%1,%2").arg(it.key().first).arg(it.key().second)] = it.value();
      }
    }
    return cells;
  }

  // Presses the "次へ" (or "見積作成") of the page shown; false when the button is disabled.
  static bool Next(TFormMain& f) {
    switch (f.PageControl1->activePage()) {
      case StageCustomer: f.Customer->Button1Click(); return true;
      case StageHouse: f.House->Button2Click(); return true;
      case StageSupplyFan: if (!f.Button3->isEnabled()) return false; f.SupplyFans->Button3Click(); return true;
      case StageSupplyVent: if (!f.Button4->isEnabled()) return false; f.SupplyVents->Button4Click(); return true;
      case StageExhaustFan: if (!f.Button7->isEnabled()) return false; f.Balance->Button7Click(); return true;
      case StageFanRemoval: if (!f.Button8->isEnabled()) return false; f.FanRemoval->Button8Click(); return true;
      case StageDkFan: if (!f.Button9->isEnabled()) return false; f.DkFans->Button9Click(); return true;
      case StageLocalParts: f.LocalParts->Button17Click(); return true;
      default: return false;
    }
  }

  static void Begin(TFormMain& f, int plan, int frequency) {
    f.ComboBox1->userPick(frequency);
    f.ComboBox2->userPick(0);
    f.ComboBox3->userPick(plan);
  }

  static void Run(TFormMain& f, const std::vector<Action>& actions) {
    for (const Action& a : actions) a.run(f);
  }

  // The estimate of a fresh window going straight through the inputs (kept per inputs: roads share them).
  Cells Straight(const Inputs& in) {
    const QString key = in.key();
    if (auto it = straight_.find(key); it != straight_.end()) return it->second;
    form.reset();
    TFormMain& f = window();
    Answerer a;
    a.ask = [&](const QString& q) {
      if (q.startsWith(QStringLiteral("給気ファンを削除"))) return in.removal;
      if (q.startsWith(QStringLiteral("局所換気部材"))) return in.localParts;
      return Answer::No;  // no ducts
    };
    const int before = office.instanceCount();
    Begin(f, in.plan, in.frequency);
    f.Customer->Button1Click();
    Run(f, in.house);
    for (int guard = 0; guard < 12 && office.instanceCount() == before; ++guard) {
      const int page = f.PageControl1->activePage();
      if (page == StageCustomer) break;
      Run(f, in.pages[page]);
      if (!Next(f)) break;
    }
    Cells cells = lastEstimate(before);
    EXPECT_FALSE(cells.empty()) << "the straight road makes no estimate: " << key.toStdString() << "\n"
                                << a.texts.join("\n").toStdString();
    form.reset();
    return straight_[key] = cells;
  }

  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  std::map<QString, Cells> straight_;
};

// One road: a window, a random sequence of moves, each estimate checked against the straight road.
class Walker {
 public:
  // An estimate the road made, with the inputs it was made from and the road so far.
  struct Made {
    Inputs inputs;
    Cells cells;
    QString road;
  };
  std::vector<Made> made;
  int refused = 0;

  // One window for the whole day; the first road types the house.
  explicit Walker(RoadWalk& t, std::mt19937& rng, TFormMain& f) : t_(t), rng_(rng), f_(&f) {
    answerer_.ask = [this](const QString& q) { return Answer_(q); };
    in_.plan = Pick(0, 4);
    in_.frequency = Pick(0, 1);
    RoadWalk::Begin(f, in_.plan, in_.frequency);
    f.Customer->Button1Click();
    Do(in_.house, Rooms({{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}, {"1階", "キッチン", "8"}}));
  }

  // One road: a new design begun on the customer page (another plan, when the re-design is answered
  // Yes), then random moves.
  void Walk(int moves) {
    log_.clear();
    log_ << QStringLiteral("plan %1").arg(in_.plan);
    f_->GoToStep(QStringLiteral("顧客情報"));
    for (int m = 0; m < moves; ++m) {
      const int instances = t_.office.instanceCount();
      answerer_.texts.clear();
      if (m == 0) Edit(StageCustomer);
      else if (m == 1) PressNext(StageCustomer);
      else Move();
      const bool outdated = !answerer_.texts.filter(kOutdated).isEmpty();
      Cells cells = t_.lastEstimate(instances);
      if (outdated) {
        ++refused;
        EXPECT_TRUE(cells.empty()) << "an outdated design made a workbook";
      }
      EXPECT_TRUE(answerer_.texts.filter(QStringLiteral("Excel転送エラー")).isEmpty()) << log_.join("\n").toStdString();
      if (!cells.empty()) made.push_back({in_, std::move(cells), log_.join("\n")});
    }
  }

  static QString Diff(const Cells& got, const Cells& want) {
    QStringList out;
    for (const auto& [k, v] : got)
      if (!want.count(k) || want.at(k) != v) out << k + ": " + v + " (straight: " + (want.count(k) ? want.at(k) : "-") + ")";
    for (const auto& [k, v] : want)
      if (!got.count(k)) out << k + ": - (straight: " + v + ")";
    return out.mid(0, 12).join("\n");
  }

  Answer Answer_(const QString& q) {
    if (q.startsWith(QStringLiteral("設計済みのデータを変更する場合"))) {
      const Answer a = Pick(0, 2) == 0 ? Answer::Yes : Answer::No;
      redesign_ = a;
      return a;
    }
    if (q.startsWith(QStringLiteral("給気ファンを削除"))) return pendingRemoval_ = Pick(0, 1) ? Answer::Yes : Answer::No;
    if (q.startsWith(QStringLiteral("局所換気部材"))) return pendingLocal_ = Pick(0, 1) ? Answer::Yes : Answer::No;
    return Answer::No;  // no ducts; no second exhaust design
  }

  // Runs an action on the road's window and keeps it with the page's inputs.
  void Do(std::vector<Action>& list, Action a) {
    log_ << a.name;
    a.run(*f_);
    list.push_back(std::move(a));
  }

  // The pages after `stage` were emptied or will be built anew.
  void Forget(int stage) {
    for (int s = stage + 1; s < 9; ++s) in_.pages[s].clear();
  }

  // A choice that asks the re-design question when the page is behind: kept only when it was taken.
  void Choice(int stage, Action a) {
    redesign_.reset();
    log_ << a.name;
    a.run(*f_);
    if (redesign_ == Answer::No) return;
    if (redesign_ == Answer::Yes) Forget(stage == StageCustomer ? StageHouse : stage);
    in_.pages[stage].push_back(std::move(a));
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  void Move() {
    TFormMain& f = *f_;
    const int page = f.PageControl1->activePage();
    // The customer page mostly leads back into the design: a new plan ends it.
    int move = Pick(0, 9);
    if (page == StageCustomer && f.StepHistory.size() > 1 && move > 3) move = Pick(0, 3) == 0 ? move : 0;
    switch (move) {
      case 0:
      case 1: {  // a step-history button
        // Back to the page being designed as often as to any other.
        const int last = int(f.StepHistory.size()) - 1;
        const QString name = f.StepHistory.value(Pick(0, 1) ? last : Pick(0, last));
        log_ << "history " + name;
        f.GoToStep(name);
        return;
      }
      case 2:
      case 3:
      case 4:
        return PressNext(page);
      default:
        return Edit(page);
    }
  }

  void PressNext(int page) {
    TFormMain& f = *f_;
    pendingRemoval_ = pendingLocal_ = Answer::Cancel;
    log_ << QStringLiteral("next %1").arg(page);
    const QStringList history = f.StepHistory;
    const int texts = int(answerer_.texts.size());
    if (!RoadWalk::Next(f)) return;
    const QStringList shown = answerer_.texts.mid(texts);
    const bool refusedHere = !shown.filter(QStringLiteral("できません")).isEmpty() ||
                             !shown.filter(QStringLiteral("満たしていません")).isEmpty() ||
                             !shown.filter(QStringLiteral("選択されていない")).isEmpty();
    if (refusedHere) return;
    if (page == StageCustomer) {
      in_.plan = f.PlanTypeFlag;
      in_.frequency = f.FrequencyFlag;
    }
    if (page == StageLocalParts) return;  // the estimate; nothing is discarded
    Forget(page == StageCustomer ? StageHouse : page);
    if (pendingRemoval_ != Answer::Cancel) in_.removal = pendingRemoval_;
    else if (page == StageExhaustFan) in_.removal = Answer::No;
    if (pendingLocal_ != Answer::Cancel) in_.localParts = pendingLocal_;
  }

  void Edit(int page) {
    TFormMain& f = *f_;
    switch (page) {
      case StageCustomer:
        if (Pick(0, 1)) {
          const int plan = Pick(0, 4);
          Choice(StageCustomer, {QStringLiteral("plan %1").arg(plan), [plan](TFormMain& f) { f.ComboBox3->userPick(plan); }});
        } else {
          const int hz = Pick(0, 1);
          Choice(StageCustomer, {QStringLiteral("hz %1").arg(hz), [hz](TFormMain& f) { f.ComboBox1->userPick(hz); }});
        }
        // The customer page's choices are kept by its "次へ" in the settings members.
        in_.pages[StageCustomer].clear();
        return;
      case StageHouse: {
        if (Pick(0, 3) == 0) {
          const QString mark = Pick(0, 1) ? kCircle : QStringLiteral(" ");
          return Do(in_.house, {QStringLiteral("dk %1").arg(mark), [mark](TFormMain& f) {
                                  f.AdvStringGrid3->userEdit(RoomCol::Dk, 4, mark);
                                }});
        }
        const std::array<const char*, 4> areas = {"20", "35", "60", "8"};
        const QString area = areas[size_t(Pick(0, 3))];
        const int row = Pick(1, 3);
        return Do(in_.house, {QStringLiteral("area %1 %2").arg(row).arg(area),
                              [row, area](TFormMain& f) { f.AdvStringGrid3->userEdit(RoomCol::Area, row, area); }});
      }
      case StageSupplyFan:
        if (f.ComboBox4->itemIndex() < 0 || Pick(0, 3) == 0)
          return Choice(StageSupplyFan, {"supply series", [](TFormMain& f) { PickSeries(f, f.ComboBox4); }});
        if (Pick(0, 1)) return Do(in_.pages[StageSupplyFan], {"supply extras", SupplyExtras});
        {
          const int row = SupplyRow::FirstData + Pick(0, 2);
          const QString n = QString::number(Pick(0, 3));
          return Do(in_.pages[StageSupplyFan], {QStringLiteral("extra %1 %2").arg(row).arg(n), [row, n](TFormMain& f) {
                                                  f.AdvStringGrid5->userEdit(SupplyCol::Extra, row, n);
                                                }});
        }
      case StageSupplyVent:
        return Choice(StageSupplyVent, {"vent series", [](TFormMain& f) { PickSeries(f, f.ComboBox5); }});
      case StageExhaustFan: {
        const int what = Pick(0, 11);
        if (what == 0 || f.ComboBox7->itemIndex() < 0)
          return Choice(StageExhaustFan, {"hood", [](TFormMain& f) { f.ComboBox7->userPick(0); }});
        if (what == 1 || f.ComboBox8->itemIndex() < 0)
          return Choice(StageExhaustFan, {"colour", [](TFormMain& f) { f.ComboBox8->userPick(0); }});
        if (what == 2 || f.ComboBox10->itemIndex() < 0) {
          const int model = Pick(0, 1);
          return Choice(StageExhaustFan, {QStringLiteral("model %1").arg(model), [model](TFormMain& f) {
                                            f.ComboBox10->userPick(model);
                                          }});
        }
        if (what == 3) {
          const int row = ExhaustRow::FirstData + Pick(0, 4);
          const int col = Pick(0, 1) ? ExhaustCol::MediumMark : ExhaustCol::SmallMark;
          const QString mark = Pick(0, 1) ? kCircle : QString();
          return Do(in_.pages[StageExhaustFan], {QStringLiteral("mark %1 %2 %3").arg(col).arg(row).arg(mark),
                                                 [=](TFormMain& f) { f.AdvStringGrid10->userEdit(col, row, mark); }});
        }
        return Do(in_.pages[StageExhaustFan], {"rooms", ExhaustRooms});
      }
      case StageFanRemoval:
        return Do(in_.pages[StageFanRemoval], {"remove first", [](TFormMain& f) {
                                                 f.AdvStringGrid11->userEdit(RemovalCol::Chosen, RemovalRow::FirstData, kCircle);
                                               }});
      case StageDkFan: {
        const int item = Pick(0, 1);
        return Do(in_.pages[StageDkFan], {QStringLiteral("dk %1").arg(item), [item](TFormMain& f) { DkChoices(f, item); }});
      }
      default:
        return PressNext(page);
    }
  }

  RoadWalk& t_;
  std::mt19937& rng_;
  TFormMain* f_ = nullptr;
  Answerer answerer_;
  Inputs in_;
  QStringList log_;
  std::optional<Answer> redesign_;
  Answer pendingRemoval_ = Answer::Cancel, pendingLocal_ = Answer::Cancel;
};

}  // namespace

TEST_F(RoadWalk, EveryEstimateIsRefusedOrEqualsTheStraightRoad) {
  std::mt19937 rng(20261212);
  std::vector<Walker::Made> made;
  int refused = 0;
  {
    Walker w(*this, rng, window());
    for (int road = 0; road < 200 && !HasFailure(); ++road) w.Walk(30);
    made = std::move(w.made);
    refused = w.refused;
  }
  form.reset();  // one window at a time: the straight roads open their own
  for (const Walker::Made& e : made) {
    const Cells want = Straight(e.inputs);
    if (want == e.cells) continue;
    ADD_FAILURE() << "the estimate differs from the straight road\n"
                  << Walker::Diff(e.cells, want).toStdString() << "\nroad:\n" << e.road.toStdString();
    break;
  }
  // The walks must reach both outcomes, or they test nothing.
  EXPECT_GT(made.size(), 50u);
  EXPECT_GT(refused, 5);
}

// ---- the roads users reported ----

namespace {
const QList<std::array<QString, 3>> kThreeRooms = {{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}};
}  // namespace

// A plan switch after an exhaust design: the DK-only estimate has no planned exhaust and equals a fresh one.
TEST_F(RoadWalk, PlanSwitchLeavesNothingOfTheOldExhaust) {
  TFormMain& f = window();
  Answerer a;
  a.ask = [](const QString& q) { return q.startsWith(QStringLiteral("設計済み")) ? Answer::Yes : Answer::No; };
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
  f.ComboBox3->userPick(3);  // 第1種(DKファンのみ), re-design: Yes
  f.Customer->Button1Click();
  f.House->Button2Click();
  ASSERT_EQ(f.PageControl1->activePage(), StageDkFan);
  DkChoices(f, 0);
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
TEST_F(RoadWalk, ExhaustNextChecksTheSupplyAsItIsNow) {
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
TEST_F(RoadWalk, EditsBehindTheCurrentPageRefuseTheEstimate) {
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

namespace {
// LibreOffice, keeping a copy of every workbook shown to the user in `folder`, then closing its instance.
class KeepingOffice : public testsupport::PassThroughOffice {
 public:
  QString folder;
  QStringList saved;

 private:
  void setVisible(Instance& app, bool visible) override {
    if (visible && app.book()) {
      const QString target = folder + u'/' + QFileInfo(app.source()).fileName();
      app.book()->saveAs(target);
      saved << target;
    }
    app.inner().setVisible(visible);
  }
  void showSaveAsDialog(Instance&) override {}
  void released(Instance& app) override {
    try {
      app.inner().quit();
    } catch (const automation::Error&) {
    }
  }
};
}  // namespace

// The plan-switch road once in LibreOffice: the estimate read back from its file equals that of a fresh
// DK-only design, sheet by sheet.
TEST_F(RoadWalk, PlanSwitchRoadReadBackFromTheOffice) {
  KeepingOffice lo;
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
    Begin(f, 0, 0);
    f.Customer->Button1Click();
    Rooms(kThreeRooms).run(f);
    f.House->Button2Click();
    supplyFans(f);
    f.SupplyFans->Button3Click();
    exhaustChoices(f);
    ASSERT_GT(f.DesignedExhaustVolume, 0);
    f.GoToStep("顧客情報");
    f.ComboBox3->userPick(3);
    dkOnly(f);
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
