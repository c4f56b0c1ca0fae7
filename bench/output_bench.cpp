// The whole output of a sample plan-0 house and of the large sample house against a warm office: the
// estimate until the user sees it, then the energy workbook until the user sees it, each phase reported as
// a counter (ms). The same for the first output after the program's start, and for the pressure-loss
// workbook of a house with ducts. The writer queues formats and sends them when the workbook is shown or
// stored, so "cells written" ends before they reach the office; on a display "shown" ends with the window
// shown, headless only with the show call's return (no window), and the totals say which.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <map>

#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "main/MainWindow.h"
#include "energy/EnergyWorkbook.h"
#include "main/steps/Customer.h"
#include "main/steps/DkFan.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/House.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

namespace {

using namespace automation;


// Names of the phases that end with a workbook shown, and of the totals up to them.
QString Shown() { return OfficeOnADisplay() ? QStringLiteral(" formats sent, window shown") : QStringLiteral(" formats sent, show call returned (headless)"); }
QString Visible() { return OfficeOnADisplay() ? QStringLiteral(" visible") : QStringLiteral(" show call returned (headless)"); }

// The office with a clock: marks when the calls the phases end with return. Instances are kept, so
// that the shown workbooks can be closed after each run. The first instance is `output` ("estimate").
class Clocked : public Backend {
 public:
  std::vector<std::pair<QString, qint64>> marks;
  QElapsedTimer clock;
  QString output = QStringLiteral("estimate");

  void mark(const QString& what) { marks.emplace_back(what, clock.elapsed()); }
  qint64 at(const QString& what) const {
    for (const auto& [name, ms] : marks)
      if (name == what) return ms;
    return -1;
  }
  void closeAll() {
    for (auto& app : apps_) app->quit();
    apps_.clear();
  }

  std::unique_ptr<Application> newApplication() override {
    apps_.push_back(libreOffice().newApplication());
    return std::make_unique<App>(*this, *apps_.back());
  }
  std::shared_ptr<Workbook> openHidden(const QString& path) override {
    auto book = std::make_shared<Book>(*this, libreOffice().openHidden(path));
    mark("energy template opened");
    return book;
  }
  QList<QStringList> readSheet(const QString& path, const QString& sheet) override {
    return libreOffice().readSheet(path, sheet);
  }
  void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) override {
    libreOffice().replaceSheet(path, sheet, rows);
  }

 private:
  class Book : public Workbook {
   public:
    Book(Clocked& owner, std::shared_ptr<Workbook> inner) : owner_(owner), inner_(std::move(inner)) {}
    std::shared_ptr<Sheet> sheet(const QString& name) override { return inner_->sheet(name); }
    std::shared_ptr<Sheet> sheetAt(int index) override { return inner_->sheetAt(index); }
    int sheetCount() override { return inner_->sheetCount(); }
    void setActiveSheet(int index) override { inner_->setActiveSheet(index); }
    int activeSheet() override { return inner_->activeSheet(); }
    void deleteSheet(const QString& name) override { inner_->deleteSheet(name); }
    void saveAs(const QString& path) override {
      owner_.mark("energy cells written (formats queued)");
      inner_->saveAs(path);
      owner_.mark("energy formats sent, stored");
    }

   private:
    Clocked& owner_;
    std::shared_ptr<Workbook> inner_;
  };
  class App : public Application, public Workbooks {
   public:
    App(Clocked& owner, Application& inner) : owner_(owner), inner_(inner) {}
    Workbooks& workbooks() override { return *this; }
    std::shared_ptr<Workbook> open(const QString& path) override {
      auto book = inner_.workbooks().open(path);
      owner_.mark(owner_.output + " template opened");
      return book;
    }
    std::shared_ptr<Workbook> open(const QString& path, int updateLinks, bool readOnly) override {
      auto book = inner_.workbooks().open(path, updateLinks, readOnly);
      owner_.mark("energy opened");
      return book;
    }
    void setVisible(bool visible) override {
      const bool first = owner_.at(owner_.output + Shown()) < 0;
      if (first) owner_.mark(owner_.output + " cells written (formats queued)");
      inner_.setVisible(visible);
      owner_.mark((first ? owner_.output : QStringLiteral("energy")) + Shown());
    }
    void setDisplayAlerts(bool show) override { inner_.setDisplayAlerts(show); }
    void showSaveAsDialog() override { inner_.showSaveAsDialog(); }
    void quit() override { inner_.quit(); }

   private:
    Clocked& owner_;
    Application& inner_;
  };
  std::vector<std::unique_ptr<Application>> apps_;
};

// A plan-0 house on the sample master, designed through its pages as a user would, ready for the estimate;
// with ducts, it stays on the duct page with two complete ticked rows (each calculated in the office).
struct SampleHouse {
  QTemporaryDir dir;
  msg::Script script;
  std::unique_ptr<MainWindow> form;

  // startOffice: as the program does once its window is shown.
  void begin(int plan, bool startOffice) {
    IniFile ini(dir.filePath("Tolvernaxis.ini"));
    ini.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
    ini.writeString("SetUp", "PrintFileDirectory", TV_PROGRAM_DIR "/印刷用雛形ファイル");
    ini.writeString("SetUp", "NeedAirCount0", "0.5");
    ini.writeBool("SetUp", "AutoPrintSaveFlag", false);
    ini.save();
    form = std::make_unique<MainWindow>(dir.path());
    MainWindow& f = *form;
    f.onCreate();
    f.show();
    if (startOffice) startOfficeInBackground(templates());
    f.frequencyChoice->userPick(0);
    f.rateChoice->userPick(0);
    f.planChoice->userPick(plan);
    f.Customer->onCustomerNext();
  }
  bool design(bool ducts = false, bool startOffice = false) {
    begin(0, startOffice);
    MainWindow& f = *form;
    for (int i = 0; i < 3; ++i) f.ceilingTable->userEdit(i + 1, 1, "2.4");
    const std::vector<std::array<QString, 3>> rooms = {{"1階", "リビング", "20"}, {"1階", "キッチン", "8"},
                                                       {"1階", "トイレ", "2"},    {"1階", "洗面所", "3"},
                                                       {"2階", "主寝室", "13"},   {"2階", "子供室", "10"},
                                                       {"2階", "トイレ", "2"}};
    enterRooms(rooms);
    f.House->onHouseNext();
    f.supplyFanSeriesChoice->userPick(0);
    f.supplyFanSeriesChoice->userLeave();
    TextGrid* s = f.supplyFanTable;
    for (int r = 2; r < s->rowCount() && !f.supplyFanNextButton->isEnabled(); ++r) {
      if (s->cell(1, r).isEmpty()) continue;
      const QStringList extra = s->editorItems(5, r);
      if (extra.size() > 1) s->userEdit(5, r, extra.back());
    }
    if (!f.supplyFanNextButton->isEnabled()) return false;
    script.answer(ducts ? msg::Answer::Yes : msg::Answer::No);
    f.SupplyFans->onSupplyFanNext();
    if (ducts) return ductRows();
    for (ChoiceBox* c : {f.exhaustHoodChoice, f.exhaustColourChoice, f.mediumModelChoice}) c->userPick(0);
    ClearSummaryGrids(f);
    BuildSummaryGrids(f);
    return script.shown.size() == 1 && f.exhaustVolumeTable->cell(1, 1).size() > 0;
  }

  void enterRooms(const std::vector<std::array<QString, 3>>& rooms) {
    int row = 1;
    for (const auto& [floor, name, area] : rooms) {
      form->roomsTable->userEdit(1, row, name);
      form->roomsTable->userEdit(0, row, floor);
      form->roomsTable->userEdit(3, row, area);
      ++row;
    }
  }

  // The large sample house: plan 4 on three floors, 26 rooms with supply vents, 20 rooms on the ground floor
  // and 14 DK rooms, designed up to its DK page and through it (the estimate and energy workbook once).
  bool designLarge() {
    begin(4, true);
    MainWindow& f = *form;
    for (int i = 0; i < 3; ++i) f.ceilingTable->userEdit(i + 1, 1, "2.4");
    const QStringList habitable = {"リビング", "ダイニング", "キッチン", "LDK", "洋室", "和室", "主寝室", "子供室", "書斎"};
    const QStringList others = {"トイレ", "浴室", "洗面所", "脱衣室", "ウォークインクローゼット", "廊下",
                                "ホール", "階段", "玄関", "納戸", "小屋裏収納"};
    std::vector<std::array<QString, 3>> rooms;
    std::vector<int> dk;
    for (const QString& floor : {QString("1階"), QString("2階"), QString("3階")}) {
      for (const QString& room : habitable)
        if (floor != "3階" || room != "書斎") rooms.push_back({floor, room, "10"});
      for (int i = 0; i < (floor == "1階" ? others.size() : 7); ++i) {
        rooms.push_back({floor, others[i], "3"});
        if (floor != "1階") dk.push_back(int(rooms.size()));
      }
    }
    enterRooms(rooms);
    for (int row : dk) f.roomsTable->userEdit(7, row, "○");
    f.House->onHouseNext();
    f.supplyVentSeriesChoice->userPick(0);
    f.supplyVentSeriesChoice->userLeave();
    script.answer(msg::Answer::No);  // no ducts
    f.SupplyVents->onSupplyVentNext();
    for (ChoiceBox* c : {f.exhaustHoodChoice, f.exhaustColourChoice, f.mediumModelChoice}) c->userPick(0);
    TextGrid* g = f.exhaustFanTable;
    int next = 0;
    for (int r = 3; r <= 14; ++r) {
      if (g->cell(6, r).isEmpty() || !g->cell(5, r).isEmpty()) continue;
      const QStringList places = g->editorItems(5, r);
      if (places.isEmpty()) break;
      g->userEdit(5, r, places[next++ % places.size()]);
    }
    script.answer(msg::Answer::Yes);  // rooms the units do not reach leave the ventilation target
    f.Balance->onExhaustNext();
    TextGrid* d = f.dkTable;
    for (int r = 1; r < d->rowCount() && !d->cell(1, r).isEmpty(); ++r)
      for (int col : {2, 3, 4}) {
        const QStringList items = d->editorItems(col, r);
        if (!items.isEmpty() && d->cell(col, r).isEmpty()) d->userEdit(col, r, items.front());
      }
    if (!f.dkNextButton->isEnabled()) return false;
    script.answer(msg::Answer::No);  // no local parts: the estimate
    f.DkFans->onDkNext();
    return script.texts().filter("エラー").isEmpty();
  }

  bool ductRows() {
    MainWindow& f = *form;
    f.ductHoodChoice->userPick(0);
    TextGrid* d = f.ductTable;
    int ticked = 0;
    for (int r = 1; r < d->rowCount() && ticked < 2; ++r) {
      d->userEdit(3, r, "4");
      d->userEdit(4, r, "2");
      for (int col : {5, 6, 7}) {
        const QStringList items = d->editorItems(col, r);
        if (!items.isEmpty() && d->cell(col, r).isEmpty()) d->userEdit(col, r, items.front());
      }
      d->userToggle(0, r);
      if (!d->cell(8, r).isEmpty()) ++ticked;
    }
    return ticked == 2 && script.shown.size() == 1;
  }

  QStringList templates() const {
    return {EstimateTemplatePath(*form), EnergyTemplatePath(form->PrintFileDirectory), form->Ducts->TemplatePath()};
  }
};

QStringList Phases() {
  return {"estimate template opened", "estimate cells written (formats queued)", "estimate" + Shown(),
          "energy template opened", "energy cells written (formats queued)", "energy formats sent, stored",
          "energy opened", "energy" + Shown()};
}

// Adds one run's phases (each from the end of the one before) and the two totals to `sums`.
void addPhases(const Clocked& office, std::map<QString, double>& sums) {
  qint64 previous = 0;
  for (const QString& phase : Phases()) {
    const qint64 at = office.at(phase);
    sums[phase] += double(at - previous);
    previous = at;
  }
  sums["= estimate" + Visible()] += double(office.at("estimate" + Shown()));
  sums["= energy" + Visible() + " after it"] += double(office.at("energy" + Shown()) - office.at("estimate" + Shown()));
}

void report(benchmark::State& state, const std::map<QString, double>& sums) {
  for (const auto& [phase, sum] : sums) state.counters[phase.toStdString()] = sum / double(state.iterations());
}

// Lets a user's time pass with the window's events running (the office starts meanwhile, or not).
void userTime(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

void BM_EstimateAndEnergyWorkbookShown(benchmark::State& state) {
  ensureApp();
  SampleHouse house;
  if (!house.design(false, true)) return state.SkipWithError("the sample plan-0 house could not be designed");
  Clocked office;
  ScopedBackend use(office);
  auto run = [&] {
    office.marks.clear();
    office.clock.start();
    ExportEstimateWorkbook(*house.form);
  };
  run();  // warm: the office started, the templates read once
  office.closeAll();
  if (house.script.shown.size() != 1) return state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
  std::map<QString, double> sums;
  for (auto _ : state) {
    run();
    state.PauseTiming();
    addPhases(office, sums);
    office.closeAll();
    state.ResumeTiming();
  }
  report(state, sums);
  if (house.script.shown.size() != 1) state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
}
BENCHMARK(BM_EstimateAndEnergyWorkbookShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same for the large sample house: its lists grow by inserted rows, its DK blocks by copies.
void BM_LargeHouseEstimateAndEnergyWorkbookShown(benchmark::State& state) {
  ensureApp();
  SampleHouse house;
  Clocked office;
  ScopedBackend use(office);
  if (!house.designLarge()) return state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
  office.closeAll();  // warm: the house's first output went through the office already
  const int messages = int(house.script.shown.size());
  std::map<QString, double> sums;
  for (auto _ : state) {
    office.marks.clear();
    office.clock.start();
    ExportEstimateWorkbook(*house.form);
    state.PauseTiming();
    addPhases(office, sums);
    office.closeAll();
    state.ResumeTiming();
  }
  report(state, sums);
  if (int(house.script.shown.size()) != messages) state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
}
BENCHMARK(BM_LargeHouseEstimateAndEnergyWorkbookShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first output after the program's start: the office ended, the window shown (the office started in
// the background as the program does, or not: 0), the house designed, 3 s of the user's time passed.
void BM_FirstOutputAfterStart(benchmark::State& state) {
  ensureApp();
  std::map<QString, double> sums;
  for (auto _ : state) {
    state.PauseTiming();
    shutdownOffice();
    SampleHouse house;
    if (!house.design(false, state.range(0) != 0)) return state.SkipWithError("the sample plan-0 house could not be designed");
    userTime(3000);
    Clocked office;
    ScopedBackend use(office);
    office.clock.start();
    state.ResumeTiming();
    ExportEstimateWorkbook(*house.form);
    state.PauseTiming();
    if (house.script.shown.size() != 1) return state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
    addPhases(office, sums);
    office.closeAll();
    state.ResumeTiming();
  }
  report(state, sums);
}
BENCHMARK(BM_FirstOutputAfterStart)->ArgName("startedInBackground")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pressure-loss workbook of a house with two ducts, warm office: one row's airflow calculated in the
// workbook, and the output of the ticked rows until the user sees it.
void BM_PressureLossOutputShown(benchmark::State& state) {
  ensureApp();
  SampleHouse house;
  if (!house.design(true, true)) return state.SkipWithError("the sample house with ducts could not be designed");
  Clocked office;
  office.output = QStringLiteral("pressure-loss");
  ScopedBackend use(office);
  std::map<QString, double> sums;
  for (auto _ : state) {
    office.marks.clear();
    office.clock.start();
    const QString airflow = house.form->Ducts->CalcDuctAirVolume(1);
    sums["= duct row calculated"] += double(office.clock.elapsed());
    office.marks.clear();
    office.clock.start();
    house.form->Ducts->openPressureLossSheets();
    state.PauseTiming();
    if (airflow.isEmpty() || house.script.shown.size() != 1)
      return state.SkipWithError(house.script.texts().join(" / ").toStdString().c_str());
    qint64 previous = 0;
    for (const QString& phase : {QStringLiteral("pressure-loss template opened"),
                                 QStringLiteral("pressure-loss cells written (formats queued)"), "pressure-loss" + Shown()}) {
      sums[phase] += double(office.at(phase) - previous);
      previous = office.at(phase);
    }
    sums["= pressure-loss" + Visible()] += double(previous);
    office.closeAll();
    state.ResumeTiming();
  }
  report(state, sums);
}
BENCHMARK(BM_PressureLossOutputShown)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
