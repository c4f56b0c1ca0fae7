#pragma once
// Walking a house through the design pages on the bundled sample master, the way a user clicks through it.
#include <QApplication>
#include <QDir>

#include <functional>

#include "main/steps/Customer.h"
#include "main/steps/DkFan.h"
#include "main/steps/ExhaustFan.h"
#include "main/steps/House.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "main/MasterColumns.h"
#include "platform/ChoiceControls.h"
#include "tests/main/MainFixture.h"

class SampleRoad : public MainFixture {
 protected:
  MainWindow& start(int plan) {
    {
      IniFile ini(dir.path("Tolvernaxis.ini"));
      ini.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
      ini.writeString("SetUp", "NeedAirCount0", "0.5");
      for (const auto& [key, value] : setUp) ini.writeString("SetUp", key, value);
      ini.save();
    }
    MainWindow& f = create();
    EXPECT_TRUE(script->shown.empty()) << "the sample master must load";
    f.show();
    f.frequencyChoice->userPick(0);
    f.rateChoice->userPick(0);
    f.planChoice->userPick(plan);
    if (onCustomerPage) onCustomerPage(f);
    f.Customer->onCustomerNext();
    EXPECT_EQ(f.stepPages->activePage(), 1);
    return f;
  }
  void rooms(const std::vector<std::array<QString, 3>>& list) {
    MainWindow& f = *form;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.ceilingTable->userEdit(i + 1, 1, "2.4"));
    int row = 1;
    for (const auto& [floor, name, area] : list) {
      ASSERT_TRUE(f.roomsTable->userEdit(1, row, name)) << name.toStdString();
      ASSERT_TRUE(f.roomsTable->userEdit(0, row, floor));
      ASSERT_TRUE(f.roomsTable->userEdit(3, row, area));
      ++row;
    }
  }
  // Supply fans: the first series (leaving its list fills the hoods); the first fan is entered by
  // auto-input, the user adds units until the supply is enough.
  void supplyFans(MainWindow& f) {
    f.supplyFanSeriesChoice->userPick(0);
    f.supplyFanSeriesChoice->userLeave();
    TextGrid* s = f.supplyFanTable;
    for (int r = 2; r < s->rowCount() && !f.supplyFanNextButton->isEnabled(); ++r) {
      if (s->cell(1, r).isEmpty()) continue;
      const QStringList extra = s->editorItems(5, r);
      if (extra.size() > 1) s->userEdit(5, r, extra.back());
    }
  }
  // Exhaust page: the first hood, colour and base model.
  static void exhaustChoices(MainWindow& f) {
    for (ChoiceBox* c : {f.exhaustHoodChoice, f.exhaustColourChoice, f.mediumModelChoice}) {
      c->userPick(0);
      ASSERT_GE(c->itemIndex(), 0);
    }
  }
  // Exhaust page: the hood and the models with the master's longest part numbers (its sets of two parts),
  // then the longest names; the first colour.
  static void longestExhaustChoices(MainWindow& f) {
    const auto partNumber = [&](ChoiceBox* c, const QString& name) {
      const bool hood = c == f.exhaustHoodChoice;
      const TextGrid* g = hood ? f.hoodMaster : f.fanMaster;
      const int nameCol = hood ? int(HoodCol::Name) : int(FanCol::Name);
      const int partCol = hood ? int(HoodCol::PartNumber) : int(FanCol::PartNumber);
      for (int r = MasterRow::FirstData; r < g->rowCount(); ++r)
        if (g->cell(nameCol, r) == name) return g->cell(partCol, r);
      return QString();
    };
    for (ChoiceBox* c : {f.exhaustHoodChoice, f.exhaustColourChoice, f.largeModelChoice, f.mediumModelChoice, f.smallModelChoice}) {
      if (!c->isEnabled()) continue;
      if (c->onDropDown) c->onDropDown();
      const QStringList items = c->items();
      int longest = 0;
      const auto size = [&](int i) { return std::pair{partNumber(c, items[i]).size(), items[i].size()}; };
      for (int i = 0; i < items.size(); ++i)
        if (c != f.exhaustColourChoice && size(i) > size(longest)) longest = i;
      c->userPick(longest);
      ASSERT_GE(c->itemIndex(), 0);
    }
  }
  // Marks a room of the rooms table (1-based row) as a DK room.
  void markDk(int row) { ASSERT_TRUE(form->roomsTable->userEdit(7, row, "○")); }
  // Picks the first offered item of every listed column that is still empty.
  static void pickFirst(TextGrid* g, int row, std::initializer_list<int> cols) {
    for (int col : cols) {
      const QStringList items = g->editorItems(col, row);
      if (!items.isEmpty() && g->cell(col, row).isEmpty()) g->userEdit(col, row, items.front());
    }
  }
  void snapshot(const QString& name) {
    QApplication::processEvents();  // the frozen header strip paints on the next pass
    QDir().mkpath(TV_BINARY_DIR "/screens");
    form->grab().save(QString(TV_BINARY_DIR "/screens/") + name + ".png");
  }
  // Settings written before the window is created, and what is typed on the customer page.
  std::vector<std::pair<QString, QString>> setUp;
  std::function<void(MainWindow&)> onCustomerPage;
};
