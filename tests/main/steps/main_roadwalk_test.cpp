// Many roads through the pages on the sample master, the way a day of real use goes: back through the
// history, plan switches, re-designs answered either way, edits behind the current page. Every estimate
// made on a road must either be refused or equal, cell for cell, the estimate of a fresh window that goes
// straight through the same final inputs.
#include <random>

#include "tests/main/steps/RoadWalk.h"

namespace {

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
    Do(in_.house, Rooms({{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}, {"1階", "キッチン", "8"},
                         {"1階", "洗面所", "3"}}));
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
      if (m == 0) NewPlan();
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
      const Answer a = forceYes_ || Pick(0, 2) == 0 ? Answer::Yes : Answer::No;
      redesign_ = a;
      return a;
    }
    if (q.startsWith(QStringLiteral("ダクトの設計"))) return pendingDucts_ = Pick(0, 1) ? Answer::Yes : Answer::No;
    if (q.startsWith(QStringLiteral("設計にチェック"))) return Answer::Yes;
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

  // The customer page's plan, its re-design answered Yes: the road designs a house of that plan.
  void NewPlan() {
    const int plan = Pick(0, 4);
    forceYes_ = true;
    Choice(StageCustomer, {QStringLiteral("plan %1").arg(plan), [plan](TFormMain& f) { f.ComboBox3->userPick(plan); }});
    forceYes_ = false;
    in_.pages[StageCustomer].clear();
  }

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
    pendingDucts_ = pendingRemoval_ = pendingLocal_ = Answer::Cancel;
    log_ << QStringLiteral("next %1").arg(page);
    const QStringList history = f.StepHistory;
    const int texts = int(answerer_.texts.size());
    if (!RoadWalk::Next(f)) return;
    const QStringList shown = answerer_.texts.mid(texts);
    // A "次へ" refused for an earlier page's changes did nothing at all.
    const bool refusedHere = !shown.filter(kOutdated).isEmpty() ||
                             !shown.filter(QStringLiteral("できません")).isEmpty() ||
                             !shown.filter(QStringLiteral("満たしていません")).isEmpty() ||
                             !shown.filter(QStringLiteral("選択されていない")).isEmpty();
    if (refusedHere) return;
    if (page == StageCustomer) {
      in_.plan = f.PlanTypeFlag;
      in_.frequency = f.FrequencyFlag;
    }
    if (page == StageLocalParts) return;  // the estimate; nothing is discarded
    Forget(page == StageCustomer ? StageHouse : page);
    if (pendingDucts_ != Answer::Cancel) in_.ducts = pendingDucts_;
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
        if (f.DesignStage == StageSupplyFan && f.ComboBox4->itemIndex() < 0)
          return Do(in_.pages[StageSupplyFan], {"supply page", [](TFormMain& f) {
                                                  PickSeries(f, f.ComboBox4);
                                                  SupplyExtras(f);
                                                }});
        if (f.ComboBox4->itemIndex() < 0 || Pick(0, 3) == 0)
          return Choice(StageSupplyFan, {"supply series", [](TFormMain& f) { PickSeries(f, f.ComboBox4); }});
        if (!f.Button3->isEnabled() || Pick(0, 1)) return Do(in_.pages[StageSupplyFan], {"supply extras", SupplyExtras});
        {
          const int row = SupplyRow::FirstData + Pick(0, 2);
          const QString n = QString::number(Pick(0, 3));
          return Do(in_.pages[StageSupplyFan], {QStringLiteral("extra %1 %2").arg(row).arg(n), [row, n](TFormMain& f) {
                                                  f.AdvStringGrid5->userEdit(SupplyCol::Extra, row, n);
                                                }});
        }
      case StageDuct:
        if (Pick(0, 1) == 0)
          return Choice(StageDuct, {"duct tick", [](TFormMain& f) {
                                      f.AdvStringGrid8->userToggle(DuctRowCol::Designed, DuctRow::FirstData);
                                    }});
        return Do(in_.pages[StageDuct], {"duct run", FillDuctRun});
      case StageSupplyVent:
        return Choice(StageSupplyVent, {"vent series", [](TFormMain& f) { PickSeries(f, f.ComboBox5); }});
      case StageExhaustFan: {
        if (f.DesignStage == StageExhaustFan && f.ComboBox7->itemIndex() < 0) {
          const int model = Pick(0, 1);
          return Do(in_.pages[StageExhaustFan], {QStringLiteral("exhaust page %1").arg(model), [model](TFormMain& f) {
                                                   f.ComboBox7->userPick(0);
                                                   f.ComboBox8->userPick(0);
                                                   f.ComboBox10->userPick(model);
                                                   ExhaustRooms(f);
                                                 }});
        }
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
        if (what == 3)
          return Choice(StageExhaustFan, {"small model", [](TFormMain& f) { f.ComboBox14->userPick(0); }});
        if (what == 4 || what == 5) {
          // Units of the small type by hand: the base units give way.
          const int row = ExhaustRow::FirstData + Pick(0, 3);
          const QString mark = Pick(0, 1) ? kCircle : QString();
          return Do(in_.pages[StageExhaustFan], {QStringLiteral("small %1 %2").arg(row).arg(mark), [=](TFormMain& f) {
                                                   f.AdvStringGrid10->userEdit(ExhaustCol::SmallMark, row, mark);
                                                 }});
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
  bool forceYes_ = false;
  Answer pendingDucts_ = Answer::Cancel, pendingRemoval_ = Answer::Cancel, pendingLocal_ = Answer::Cancel;
};

}  // namespace

TEST_F(RoadWalk, EveryEstimateIsRefusedOrEqualsTheStraightRoad) {
  std::mt19937 rng(20261212);
  std::vector<Walker::Made> made;
  int refused = 0;
  {
    Walker w(*this, rng, window());
    for (int road = 0; road < 150 && !HasFailure(); ++road) w.Walk(40);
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
  // The walks must reach every plan, ducts and both outcomes, or they test little.
  int ducted = 0;
  std::array<int, 5> plans{};
  for (const auto& e : made) {
    int ticks = 0;
    for (const auto& a : e.inputs.pages[StageDuct]) ticks += a.name == QStringLiteral("duct tick");
    ducted += e.inputs.ducts == Answer::Yes && ticks % 2 == 1;
    ++plans[size_t(e.inputs.plan)];
  }
  EXPECT_GT(ducted, 0);
  for (int plan = 0; plan < 5; ++plan) EXPECT_GT(plans[size_t(plan)], 0) << plan;
  EXPECT_GT(made.size(), 50u);
  EXPECT_GT(refused, 5);
}
