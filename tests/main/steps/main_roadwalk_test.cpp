// Many roads through the pages on the sample master, the way a day of real use goes: back through the
// history, plan switches, re-designs answered either way, edits behind the current page, rooms taken out
// of the target, a supply unit removed, local parts. Every estimate made on a road must either be refused
// or equal, cell for cell, the estimate of a fresh window that goes straight through the same final
// inputs; so must its energy workbook.
#include <algorithm>
#include <iostream>
#include <random>

#include "tests/main/steps/RoadWalk.h"

namespace {

class Walker {
 public:
  // An estimate the road made, with the inputs it was made from and the road so far.
  struct Made {
    Inputs inputs;
    Cells cells, energy;
    QString road;
    int moves = 0;
  };
  std::vector<Made> made;
  int refused = 0;

  // One window for the whole day; the first road types the house.
  explicit Walker(RoadWalk& t, std::mt19937& rng, MainWindow& f) : t_(t), rng_(rng), f_(&f) {
    answerer_.ask = [this](const QString& q) { return Answer_(q); };
    in_.plan = Pick(0, 4);
    in_.frequency = Pick(0, 1);
    RoadWalk::Begin(f, in_.plan, in_.frequency);
    f.Customer->onCustomerNext();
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
      EXPECT_TRUE(answerer_.texts.filter(QStringLiteral("作成できませんでした")).isEmpty()) << log_.join("\n").toStdString();
      if (!cells.empty()) made.push_back({in_, std::move(cells), t_.lastEnergy(instances), log_.join("\n"), m + 1});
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
    if (q.startsWith(kClearLater)) {
      clearLater_ = Pick(0, 2) == 0 ? Answer::No : Answer::Yes;
      log_ << (clearLater_ == Answer::Yes ? "clear later yes" : "clear later no");
      return clearLater_;
    }
    if (q.startsWith(QStringLiteral("ダクトの設計"))) return pendingDucts_ = Pick(0, 1) ? Answer::Yes : Answer::No;
    if (q.startsWith(QStringLiteral("設計にチェック"))) return Answer::Yes;
    if (q.startsWith(QStringLiteral("給気ファンを削除"))) return pendingRemoval_ = Pick(0, 3) ? Answer::Yes : Answer::No;
    if (q.startsWith(QStringLiteral("局所換気部材"))) return pendingLocal_ = Pick(0, 1) ? Answer::Yes : Answer::No;
    if (q.contains(kExcludeRooms)) {
      // Once rooms are out, the straight road can only answer the next question alike.
      pendingExclude_ = in_.exclude == Answer::Yes || Pick(0, 1) ? Answer::Yes : Answer::No;
      log_ << (pendingExclude_ == Answer::Yes ? "exclude yes" : "exclude no");
      if (pendingExclude_ == Answer::Yes) pendingExcluded_ = q.section(QStringLiteral("に排気ファンが設計されていません"), 0, 0).split(u',');
      return pendingExclude_;
    }
    if (q.startsWith(kExhaustAgain)) {
      const Answer a = Pick(0, 2) == 0 ? Answer::Yes : Answer::No;
      log_ << (a == Answer::Yes ? "again yes" : "again no");
      return a;
    }
    return Answer::No;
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

  // The cells of the pages a "次へ" may empty.
  static Cells LaterPages(const MainWindow& f) {
    Cells cells;
    const TextGrid* tables[] = {f.exhaustFanTable, f.removalTable, f.dkTable, f.localParts150Table, f.localParts100Table};
    for (int i = 0; i < 5; ++i)
      for (int r = 0; r < tables[i]->rowCount(); ++r)
        cells[QStringLiteral("%1,%2").arg(i).arg(r)] = tables[i]->rowTexts(r).join(u'|');
    return cells;
  }

  // The customer page's plan, its re-design answered Yes: the road designs a house of that plan.
  void NewPlan() {
    const int plan = Pick(0, 5) % 5;  // plan 0 twice as often: only it can remove a supply unit
    forceYes_ = true;
    Choice(StageCustomer, {QStringLiteral("plan %1").arg(plan), [plan](MainWindow& f) { f.planChoice->userPick(plan); }});
    forceYes_ = false;
    in_.pages[StageCustomer].clear();
  }

  void Move() {
    MainWindow& f = *f_;
    const int page = f.stepPages->activePage();
    // The customer page mostly leads back into the design: a new plan ends it.
    int move = Pick(0, 9);
    if (page == StageCustomer && f.StepHistory.size() > 1 && move > 3) move = Pick(0, 3) == 0 ? move : 0;
    // Rooms taken out lower the required volume on the house page's behalf: a page before the exhaust page
    // designed again, or the exhaust page counted again, would use it, which no straight road does. The
    // house page is passed first.
    const bool exhaustNext = page == StageExhaustFan && move >= 2 && move <= 4;
    if (in_.exclude == Answer::Yes && page >= StageSupplyFan && page <= StageExhaustFan && move > 1 && !exhaustNext) {
      log_ << QStringLiteral("history 住宅情報");
      f.GoToStep(QStringLiteral("住宅情報"));
      return;
    }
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
    MainWindow& f = *f_;
    pendingDucts_ = pendingRemoval_ = pendingLocal_ = pendingExclude_ = clearLater_ = Answer::Cancel;
    log_ << QStringLiteral("next %1").arg(page);
    const QStringList history = f.StepHistory;
    const int texts = int(answerer_.texts.size());
    const Cells pagesBefore = LaterPages(f);
    if (!RoadWalk::Next(f)) return;
    const QStringList shown = answerer_.texts.mid(texts);
    // Keeping the later pages' entries: nothing of the design changed.
    if (clearLater_ == Answer::No) {
      EXPECT_EQ(f.StepHistory, history) << log_.join("\n").toStdString();
      EXPECT_EQ(f.stepPages->activePage(), page);
      EXPECT_TRUE(LaterPages(f) == pagesBefore) << log_.join("\n").toStdString();
      return;
    }
    // A "次へ" refused for an earlier page's changes did nothing at all.
    const bool refusedHere = !shown.filter(kOutdated).isEmpty() ||
                             !shown.filter(QStringLiteral("できません")).isEmpty() ||
                             !shown.filter(QStringLiteral("満たしていません")).isEmpty() ||
                             !shown.filter(QStringLiteral("選択されていない")).isEmpty();
    if (refusedHere) return;
    // Refused for an earlier page's changes before the page went on: nothing of the design was taken.
    if (!shown.filter(kOutdated).isEmpty() && f.StepHistory == history && f.stepPages->activePage() == page) return;
    if (page == StageCustomer) {
      in_.plan = f.PlanTypeFlag;
      in_.frequency = f.FrequencyFlag;
    }
    if (page == StageLocalParts) return;  // the estimate; nothing is discarded
    Forget(page == StageCustomer ? StageHouse : page);
    if (pendingExclude_ == Answer::Yes) {
      if (excluded_.isEmpty()) excludedAt_ = in_.house.size();
      excluded_ << pendingExcluded_;
      in_.exclude = Answer::Yes;
    }
    // Passed again, the house page takes the rooms as they are now: out of the target.
    if (page == StageHouse && in_.exclude == Answer::Yes) {
      in_.house.insert(in_.house.begin() + std::ptrdiff_t(excludedAt_), Unventilate(excluded_));
      excluded_.clear();
      in_.exclude = Answer::No;
    }
    if (pendingDucts_ != Answer::Cancel) in_.ducts = pendingDucts_;
    if (pendingRemoval_ != Answer::Cancel) in_.removal = pendingRemoval_;
    else if (page == StageExhaustFan) in_.removal = Answer::No;
    if (pendingLocal_ != Answer::Cancel) in_.localParts = pendingLocal_;
  }

  void Edit(int page) {
    MainWindow& f = *f_;
    switch (page) {
      case StageCustomer:
        if (Pick(0, 1)) {
          const int plan = Pick(0, 4);
          Choice(StageCustomer, {QStringLiteral("plan %1").arg(plan), [plan](MainWindow& f) { f.planChoice->userPick(plan); }});
        } else {
          const int hz = Pick(0, 1);
          Choice(StageCustomer, {QStringLiteral("hz %1").arg(hz), [hz](MainWindow& f) { f.frequencyChoice->userPick(hz); }});
        }
        // The customer page's choices are kept by its "次へ" in the settings members.
        in_.pages[StageCustomer].clear();
        return;
      case StageHouse: {
        if (Pick(0, 3) == 0) {
          const QString mark = Pick(0, 1) ? kCircle : QStringLiteral(" ");
          return Do(in_.house, {QStringLiteral("dk %1").arg(mark), [mark](MainWindow& f) {
                                  f.roomsTable->userEdit(RoomCol::Dk, 4, mark);
                                }});
        }
        if (Pick(0, 3) == 0) {  // トイレ or 洗面所 back in the target
          const int row = Pick(0, 1) ? 2 : 5;
          return Do(in_.house, {QStringLiteral("ventilated %1").arg(row), [row](MainWindow& f) {
                                  f.roomsTable->userEdit(RoomCol::Ventilated, row, kCircle);
                                }});
        }
        const std::array<const char*, 4> areas = {"20", "35", "60", "8"};
        const QString area = areas[size_t(Pick(0, 3))];
        const int row = Pick(1, 3);
        return Do(in_.house, {QStringLiteral("area %1 %2").arg(row).arg(area),
                              [row, area](MainWindow& f) { f.roomsTable->userEdit(RoomCol::Area, row, area); }});
      }
      case StageSupplyFan:
        if (f.DesignStage == StageSupplyFan && f.supplyFanSeriesChoice->itemIndex() < 0) {
          // Mostly with two small fans in the second and third rooms, which can give one back after the
          // exhaust page.
          const bool small = Pick(0, 2) > 0;
          return Do(in_.pages[StageSupplyFan], {QStringLiteral("supply page %1").arg(small), [small](MainWindow& f) {
                                                  PickSeries(f, f.supplyFanSeriesChoice);
                                                  if (small)
                                                    for (int row : {SupplyRow::FirstData + 1, SupplyRow::FirstData + 2})
                                                      ThinSupplyFan(f, row, 1, kSmallSupplyFan);
                                                  SupplyExtras(f);
                                                }});
        }
        if (f.supplyFanSeriesChoice->itemIndex() < 0 || Pick(0, 3) == 0)
          return Choice(StageSupplyFan, {"supply series", [](MainWindow& f) { PickSeries(f, f.supplyFanSeriesChoice); }});
        if (!f.supplyFanNextButton->isEnabled() || Pick(0, 1)) return Do(in_.pages[StageSupplyFan], {"supply extras", SupplyExtras});
        if (Pick(0, 1)) {
          const int row = SupplyRow::FirstData + Pick(0, 2), n = Pick(1, 3);
          return Do(in_.pages[StageSupplyFan], {QStringLiteral("thin %1 %2").arg(row).arg(n), [row, n](MainWindow& f) {
                                                  ThinSupplyFan(f, row, n);
                                                }});
        }
        {
          const int row = SupplyRow::FirstData + Pick(0, 2);
          const QString n = QString::number(Pick(0, 3));
          return Do(in_.pages[StageSupplyFan], {QStringLiteral("extra %1 %2").arg(row).arg(n), [row, n](MainWindow& f) {
                                                  f.supplyFanTable->userEdit(SupplyCol::Extra, row, n);
                                                }});
        }
      case StageDuct:
        if (Pick(0, 1) == 0)
          return Choice(StageDuct, {"duct tick", [](MainWindow& f) {
                                      f.ductTable->userToggle(DuctRowCol::Designed, DuctRow::FirstData);
                                    }});
        return Do(in_.pages[StageDuct], {"duct run", FillDuctRun});
      case StageSupplyVent:
        return Choice(StageSupplyVent, {"vent series", [](MainWindow& f) { PickSeries(f, f.supplyVentSeriesChoice); }});
      case StageExhaustFan: {
        if (f.DesignStage == StageExhaustFan && f.exhaustHoodChoice->itemIndex() < 0) {
          const int model = Pick(0, 1);
          return Do(in_.pages[StageExhaustFan], {QStringLiteral("exhaust page %1").arg(model), [model](MainWindow& f) {
                                                   f.exhaustHoodChoice->userPick(0);
                                                   f.exhaustColourChoice->userPick(0);
                                                   f.mediumModelChoice->userPick(model);
                                                   ExhaustRooms(f);
                                                 }});
        }
        const int what = Pick(0, 11);
        if (what == 0 || f.exhaustHoodChoice->itemIndex() < 0)
          return Choice(StageExhaustFan, {"hood", [](MainWindow& f) { f.exhaustHoodChoice->userPick(0); }});
        if (what == 1 || f.exhaustColourChoice->itemIndex() < 0)
          return Choice(StageExhaustFan, {"colour", [](MainWindow& f) { f.exhaustColourChoice->userPick(0); }});
        if (what == 2 || f.mediumModelChoice->itemIndex() < 0) {
          const int model = Pick(0, 1);
          return Choice(StageExhaustFan, {QStringLiteral("model %1").arg(model), [model](MainWindow& f) {
                                            f.mediumModelChoice->userPick(model);
                                          }});
        }
        if (what == 3)
          return Choice(StageExhaustFan, {"small model", [](MainWindow& f) { f.smallModelChoice->userPick(0); }});
        if (what == 4 || what == 5) {
          // Units of the small type by hand: the base units give way.
          const int row = ExhaustRow::FirstData + Pick(0, 3);
          const QString mark = Pick(0, 1) ? kCircle : QString();
          return Do(in_.pages[StageExhaustFan], {QStringLiteral("small %1 %2").arg(row).arg(mark), [=](MainWindow& f) {
                                                   f.exhaustFanTable->userEdit(ExhaustCol::SmallMark, row, mark);
                                                 }});
        }
        return Do(in_.pages[StageExhaustFan], {"rooms", ExhaustRooms});
      }
      case StageFanRemoval: {
        const QString mark = Pick(0, 3) ? kCircle : QString();
        return Do(in_.pages[StageFanRemoval], {mark.isEmpty() ? "keep first" : "remove first", [mark](MainWindow& f) {
                                                 f.removalTable->userEdit(RemovalCol::Chosen, RemovalRow::FirstData, mark);
                                               }});
      }
      case StageDkFan: {
        const int item = Pick(0, 1);
        return Do(in_.pages[StageDkFan], {QStringLiteral("dk %1").arg(item), [item](MainWindow& f) { DkChoices(f, item); }});
      }
      case StageLocalParts: {
        const int table = Pick(1, 2), item = Pick(0, 1);
        return Do(in_.pages[StageLocalParts], {QStringLiteral("local %1 %2").arg(table).arg(item),
                                               [table, item](MainWindow& f) { LocalPartsRow(f, table, item); }});
      }
      default:
        return PressNext(page);
    }
  }

  RoadWalk& t_;
  std::mt19937& rng_;
  MainWindow* f_ = nullptr;
  Answerer answerer_;
  Inputs in_;
  QStringList log_;
  std::optional<Answer> redesign_;
  bool forceYes_ = false;
  Answer pendingDucts_ = Answer::Cancel, pendingRemoval_ = Answer::Cancel, pendingLocal_ = Answer::Cancel,
         pendingExclude_ = Answer::Cancel, clearLater_ = Answer::Cancel;
  QStringList pendingExcluded_, excluded_;  // rooms taken out since the house page was last passed
  size_t excludedAt_ = 0;                   // the house edits made before the first of them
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
  // Every road that differs, the shortest first: it shows the fault with the fewest moves.
  std::vector<const Walker::Made*> differing;
  for (const Walker::Made& e : made)
    if (Straight(e.inputs) != e.cells || StraightEnergy(e.inputs) != e.energy) differing.push_back(&e);
  std::stable_sort(differing.begin(), differing.end(), [](auto* a, auto* b) { return a->moves < b->moves; });
  for (const Walker::Made* e : differing)
    ADD_FAILURE() << "a road of " << e->moves << " moves differs from the straight road\n"
                  << Walker::Diff(e->cells, Straight(e->inputs)).toStdString() << "\n"
                  << Walker::Diff(e->energy, StraightEnergy(e->inputs)).toStdString() << "\nroad:\n"
                  << e->road.toStdString();

  // The walks must reach every plan and each kind of answer and page, or they test little.
  struct Reached {
    const char* what;
    std::function<bool(const Walker::Made&)> on;
    int count = 0;
  } reached[] = {
      {"ticked duct",
       [](const Walker::Made& e) {
         int ticks = 0;
         for (const auto& a : e.inputs.pages[StageDuct]) ticks += a.name == QStringLiteral("duct tick");
         return e.inputs.ducts == Answer::Yes && ticks % 2 == 1;
       }},
      {"supply unit removed",
       [](const Walker::Made& e) {
         const auto& page = e.inputs.pages[StageFanRemoval];
         return e.inputs.removal == Answer::Yes && !page.empty() && page.back().name == QStringLiteral("remove first");
       }},
      {"removal answered yes", [](const Walker::Made& e) { return e.inputs.removal == Answer::Yes; }},
      {"local parts filled",
       [](const Walker::Made& e) { return e.inputs.localParts == Answer::Yes && !e.inputs.pages[StageLocalParts].empty(); }},
      {"rooms taken out of the target",
       [](const Walker::Made& e) {
         return e.inputs.exclude == Answer::Yes || e.road.contains(QStringLiteral("exclude yes"));
       }},
      {"exhaust design again", [](const Walker::Made& e) { return e.road.contains(QStringLiteral("again yes")); }},
      {"later pages kept (asked, No)", [](const Walker::Made& e) { return e.road.contains(QStringLiteral("clear later no")); }},
      {"later pages cleared (asked, Yes)", [](const Walker::Made& e) { return e.road.contains(QStringLiteral("clear later yes")); }},
      // Plan 2 balanced by the count alone: no unit placed by hand on the exhaust page.
      {"plan 2 counted into its window",
       [](const Walker::Made& e) {
         if (e.inputs.plan != 2) return false;
         for (const auto& a : e.inputs.pages[StageExhaustFan])
           if (a.name.startsWith(QStringLiteral("small"))) return false;
         return true;
       }},
  };
  std::array<int, 5> plans{};
  int withoutEnergy = 0;
  for (const auto& e : made) {
    for (Reached& r : reached) r.count += r.on(e);
    ++plans[size_t(e.inputs.plan)];
    withoutEnergy += e.energy.empty();
  }
  EXPECT_EQ(withoutEnergy, 0) << "estimates without an energy workbook";
  std::cout << made.size() << " estimates (plans 0-4: " << plans[0] << ", " << plans[1] << ", " << plans[2] << ", "
            << plans[3] << ", " << plans[4] << "), " << refused << " refused, " << differing.size() << " differing\n";
  RecordProperty("estimates", int(made.size()));
  for (const Reached& r : reached) {
    std::cout << "  " << r.what << ": " << r.count << "\n";
    RecordProperty(QString::fromLatin1(r.what).replace(u' ', u'_').toStdString(), r.count);
    EXPECT_GT(r.count, 0) << r.what;
  }
  for (int plan = 0; plan < 5; ++plan) EXPECT_GT(plans[size_t(plan)], 0) << plan;
  EXPECT_GT(made.size(), 50u);
  EXPECT_GT(refused, 5);
}
