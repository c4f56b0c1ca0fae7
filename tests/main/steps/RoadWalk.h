#pragma once
// A window on the sample master whose estimates go to the recording fake, the page actions a user takes,
// and the estimate of a fresh window going straight through given inputs.
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "automation/FakeOffice.h"
#include "estimate/Estimate.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "main/steps/DkFan.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/LocalParts.h"
#include "tests/main/steps/SampleRoad.h"

using Answer = msg::Answer;

inline const QString kOutdated = QStringLiteral("が変更されています。");
inline const QStringList kSheets = {"見積シート", "機材選定表", "局所換気部材"};
inline const QString kExcludeRooms = QStringLiteral("を換気対象から除外しますか?");
inline const QString kExhaustAgain = QStringLiteral("もう一度排気ファンの設計");
inline const QString kThinSupplyFan = QStringLiteral("薄型給気ファン SF100T");
// Small enough for one unit to go while the exhaust stays within 30 m3/h of the supply.
inline const QString kSmallSupplyFan = QStringLiteral("小型給気ファン SF030");
inline const QString kClearLater = QStringLiteral("「次へ」で進むと、");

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
  std::function<void(MainWindow&)> run;
};

// The inputs a design ends with: customer choices, the house edits, per page the actions taken on it since
// it was last built, and the answers its "次へ" buttons got (`exclude`: rooms without an exhaust fan taken
// out of the target when the exhaust page was passed).
struct Inputs {
  int plan = 0, frequency = 0;
  std::vector<Action> house;
  std::array<std::vector<Action>, 9> pages;
  Answer ducts = Answer::No, removal = Answer::No, localParts = Answer::No, exclude = Answer::No;
  QString key() const {
    QStringList k{QString::number(plan), QString::number(frequency), QString::number(int(ducts)),
                  QString::number(int(removal)), QString::number(int(localParts)), QString::number(int(exclude))};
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

inline void PickSeries(MainWindow&, ChoiceBox* c) {
  c->userPick(0);
  c->userLeave();
}

// Adds supply units row by row until the supply is enough (the last item of each 追加 list).
inline void SupplyExtras(MainWindow& f) {
  TextGrid* s = f.supplyFanTable;
  for (int r = SupplyRow::FirstData; r < s->rowCount() && !f.supplyFanNextButton->isEnabled(); ++r) {
    const QStringList extra = s->editorItems(SupplyCol::Extra, r);
    if (extra.size() > 1) s->userEdit(SupplyCol::Extra, r, extra.back());
  }
}

// Every exhaust unit without a room gets the first room offered.
inline void ExhaustRooms(MainWindow& f) {
  TextGrid* g = f.exhaustFanTable;
  for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r)
    for (int mark : {ExhaustCol::LargeMark, ExhaustCol::MediumMark, ExhaustCol::SmallMark})
      if (g->cell(mark, r) == kCircle && g->cell(mark - 1, r).isEmpty()) {
        const QStringList rooms = g->editorItems(mark - 1, r);
        if (!rooms.isEmpty()) g->userEdit(mark - 1, r, rooms.front());
      }
}

// The first duct row filled with the first item of every list.
inline void FillDuctRun(MainWindow& f) {
  TextGrid* g = f.ductTable;
  const int r = DuctRow::FirstData;
  g->userEdit(DuctRowCol::Length, r, "3");
  g->userEdit(DuctRowCol::Elbows, r, "2");
  for (int col : {DuctRowCol::Fan, DuctRowCol::Bend, DuctRowCol::Wall}) {
    const QStringList items = g->editorItems(col, r);
    if (!items.isEmpty()) g->userEdit(col, r, items.front());
  }
}

// A supply row gets that fan (the thin one unless named) with `extra` units more.
inline void ThinSupplyFan(MainWindow& f, int row, int extra, const QString& fan = kThinSupplyFan) {
  TextGrid* s = f.supplyFanTable;
  if (row >= s->rowCount()) return;
  s->userEdit(SupplyCol::Fan, row, fan);
  s->userEdit(SupplyCol::Extra, row, QString::number(extra));
}

// The first place of a local-parts table: the series, a place, a hood (in its first or second colour) and
// the indoor part, each the first (or second) item offered.
inline void LocalPartsRow(MainWindow& f, int table, int item) {
  ChoiceBox* series = table == 1 ? f.localSeries150Choice : f.localSeries100Choice;
  TextGrid* g = table == 1 ? f.localParts150Table : f.localParts100Table;
  series->userPick(-1);  // drops the list down
  series->userPick(std::min<int>(item, int(series->items().size()) - 1));
  series->userLeave();
  const int hood = LocalRow::FirstData, indoor = LocalRow::FirstData + 1;
  g->userEdit(LocalCol::Place, hood, QStringLiteral("浴室"));
  for (auto [col, row] : {std::pair{int(LocalCol::Product), hood}, std::pair{int(LocalCol::Colour), hood},
                          std::pair{int(LocalCol::Product), indoor}}) {
    const QStringList items = g->editorItems(col, row);
    if (!items.isEmpty()) g->userEdit(col, row, items[std::min<qsizetype>(item, items.size() - 1)]);
  }
}

// The house rows of these rooms ("1階トイレ") leave the ventilation target, as the exhaust page's question
// leaves them.
inline Action Unventilate(QStringList rooms) {
  return {"unventilate " + rooms.join(u','), [rooms](MainWindow& f) {
            TextGrid* g = f.roomsTable;
            for (int r = RoomRow::FirstData; r < g->rowCount(); ++r)
              if (rooms.contains(g->cell(RoomCol::Floor, r) + g->cell(RoomCol::Name, r)) &&
                  g->cell(RoomCol::Dk, r) != kCircle)
                g->setCell(RoomCol::Ventilated, r, QString());
          }};
}

inline void DkChoices(MainWindow& f, int item) {
  TextGrid* g = f.dkTable;
  for (int r = DkRow::FirstData; r < g->rowCount(); ++r)
    for (int col : {DkCol::FanType, DkCol::Hood, DkCol::Colour}) {
      const QStringList items = g->editorItems(col, r);
      if (!items.isEmpty()) g->userEdit(col, r, items[std::min<qsizetype>(item, items.size() - 1)]);
    }
}

// A cell of a captured sheet by its address ("I54").
inline QString At(const Cells& cells, const QString& sheet, const QString& address) {
  int col = 0, i = 0;
  for (; i < address.size() && address[i].isLetter(); ++i) col = col * 26 + (address[i].unicode() - 'A' + 1);
  const int row = address.mid(i).toInt();
  const auto it = cells.find(sheet + QStringLiteral("!%1,%2").arg(row - 1).arg(col - 1));
  return it == cells.end() ? QString() : it->second;
}

inline Action Rooms(QList<std::array<QString, 3>> list) {
  return {QStringLiteral("rooms %1").arg(list.size()), [list](MainWindow& f) {
            for (int i = 0; i < 3; ++i) f.ceilingTable->userEdit(i + 1, 1, "2.4");
            int row = RoomRow::FirstData;
            for (const auto& [floor, name, area] : list) {
              f.roomsTable->userEdit(RoomCol::Name, row, name);
              f.roomsTable->userEdit(RoomCol::Floor, row, floor);
              f.roomsTable->userEdit(RoomCol::Area, row, area);
              ++row;
            }
          }};
}

class RoadWalk : public SampleRoad {
 public:
  void SetUp() override {
    SampleRoad::SetUp();
    setUp = {{"AutoInputFlag", "1"}};
  }

  // A window with the sample master whose outputs go to the recording fake.
  MainWindow& window() {
    {
      IniFile ini(dir.path("Tolvernaxis.ini"));
      ini.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
      ini.writeString("SetUp", "NeedAirCount0", "0.5");
      ini.writeString("SetUp", "AutoInputFlag", "1");
      ini.save();
    }
    MainWindow& f = create();
    f.show();
    f.PrintFileDirectory = dir.path("templates");
    if (!office.file(f.PrintFileDirectory + "/トルヴェルナ見積シート.xls")) {
      office.addFile(f.PrintFileDirectory + "/トルヴェルナ見積シート.xls", kSheets);
      office.addFile(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx",
                     {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"});
      office.addFile(f.PrintFileDirectory + "/圧力損失計算表.xls", {"圧力損失計算表", "圧力損失実計算"});
      // Every duct run's calculation finds its airflow at once: 60 m3/h.
      office.readHook = [](const QString& sheet, const QString& cell) -> std::optional<QString> {
        if (sheet != QStringLiteral("圧力損失実計算")) return std::nullopt;
        if (cell == QStringLiteral("M28") || cell == QStringLiteral("AH28")) return QStringLiteral("TRUE");
        if (cell == QStringLiteral("AG26")) return QStringLiteral("60");
        return std::nullopt;
      };
    }
    return f;
  }

  bool estimateSince(int instances) {
    for (int i = instances + 1; i <= office.instanceCount(); ++i) {
      const auto& books = office.instance(i).books;
      if (!books.isEmpty() && books.first()->path.contains(QStringLiteral("見積"))) return true;
    }
    return false;
  }

  // The cells of the estimate made last (empty when none was made since `instances`).
  Cells lastEstimate(int instances) { return lastBook(instances, QStringLiteral("見積")); }
  // The same of the energy workbook.
  Cells lastEnergy(int instances) { return lastBook(instances, QStringLiteral("エネルギー消費性能計算表")); }

  Cells lastBook(int instances, const QString& name) {
    Cells cells;
    for (int i = instances + 1; i <= office.instanceCount(); ++i) {
      const auto& books = office.instance(i).books;
      if (books.isEmpty() || !books.first()->path.contains(name)) continue;
      for (const automation::FakeSheet& s : books.first()->sheets) {
        cells[s.name + QStringLiteral("!visible")] = s.visible ? "1" : "0";
        for (auto it = s.cells.begin(); it != s.cells.end(); ++it)
          cells[s.name + QStringLiteral("!%1,%2").arg(it.key().first).arg(it.key().second)] = it.value();
      }
    }
    return cells;
  }

  // Presses the "次へ" (or "見積作成") of the page shown; false when the button is disabled.
  static bool Next(MainWindow& f) {
    switch (f.stepPages->activePage()) {
      case StageCustomer: f.Customer->onCustomerNext(); return true;
      case StageHouse: f.House->onHouseNext(); return true;
      case StageSupplyFan: if (!f.supplyFanNextButton->isEnabled()) return false; f.SupplyFans->onSupplyFanNext(); return true;
      case StageSupplyVent: if (!f.supplyVentNextButton->isEnabled()) return false; f.SupplyVents->onSupplyVentNext(); return true;
      case StageDuct: f.Ducts->onDuctNext(); return true;
      case StageExhaustFan: if (!f.exhaustNextButton->isEnabled()) return false; f.Balance->onExhaustNext(); return true;
      case StageFanRemoval: if (!f.removalNextButton->isEnabled()) return false; f.FanRemoval->onRemovalNext(); return true;
      case StageDkFan: if (!f.dkNextButton->isEnabled()) return false; f.DkFans->onDkNext(); return true;
      case StageLocalParts: f.LocalParts->onEstimate(); return true;
      default: return false;
    }
  }

  static void Begin(MainWindow& f, int plan, int frequency) {
    f.frequencyChoice->userPick(frequency);
    f.rateChoice->userPick(0);
    f.planChoice->userPick(plan);
  }

  static void Run(MainWindow& f, const std::vector<Action>& actions) {
    for (const Action& a : actions) a.run(f);
  }

  // The estimate of a fresh window going straight through the inputs (kept per inputs: roads share them).
  Cells Straight(const Inputs& in) {
    const QString key = in.key();
    if (auto it = straight_.find(key); it != straight_.end()) return it->second;
    Cells& energy = straightEnergy_[key];
    form.reset();
    MainWindow& f = window();
    Answerer a;
    a.ask = [&](const QString& q) {
      if (q.startsWith(QStringLiteral("ダクトの設計"))) return in.ducts;
      if (q.startsWith(QStringLiteral("設計にチェック"))) return Answer::Yes;  // go on without ducts
      if (q.startsWith(QStringLiteral("給気ファンを削除"))) return in.removal;
      if (q.startsWith(QStringLiteral("局所換気部材"))) return in.localParts;
      if (q.contains(kExcludeRooms)) return in.exclude;
      return Answer::No;  // no second exhaust design
    };
    const int before = office.instanceCount();
    Begin(f, in.plan, in.frequency);
    f.Customer->onCustomerNext();
    Run(f, in.house);
    // The duct runs' calculations open workbooks of their own: the road ends with the estimate's.
    for (int guard = 0; guard < 12 && !estimateSince(before); ++guard) {
      const int page = f.stepPages->activePage();
      if (page == StageCustomer) break;
      Run(f, in.pages[page]);
      if (!Next(f)) break;
    }
    Cells cells = lastEstimate(before);
    energy = lastEnergy(before);
    EXPECT_FALSE(cells.empty()) << "the straight road makes no estimate: " << key.toStdString() << "\n"
                                << a.texts.join("\n").toStdString();
    form.reset();
    return straight_[key] = cells;
  }

  // The energy workbook of the same straight road.
  Cells StraightEnergy(const Inputs& in) {
    Straight(in);
    return straightEnergy_[in.key()];
  }

  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  std::map<QString, Cells> straight_, straightEnergy_;
};

// One road: a window, a random sequence of moves, each estimate checked against the straight road.
