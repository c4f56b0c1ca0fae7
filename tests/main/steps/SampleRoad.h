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
  TFormMain& start(int plan) {
    {
      IniFile ini(dir.path("Tolvernaxis.ini"));
      ini.writeString("SetUp", "MasterDirectory", TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");
      ini.writeString("SetUp", "NeedAirCount0", "0.5");
      for (const auto& [key, value] : setUp) ini.writeString("SetUp", key, value);
      ini.save();
    }
    TFormMain& f = create();
    EXPECT_TRUE(script->shown.empty()) << "the sample master must load";
    f.show();
    f.ComboBox1->userPick(0);
    f.ComboBox2->userPick(0);
    f.ComboBox3->userPick(plan);
    if (onCustomerPage) onCustomerPage(f);
    f.Customer->Button1Click();
    EXPECT_EQ(f.PageControl1->activePage(), 1);
    return f;
  }
  void rooms(const std::vector<std::array<QString, 3>>& list) {
    TFormMain& f = *form;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.AdvStringGrid2->userEdit(i + 1, 1, "2.4"));
    int row = 1;
    for (const auto& [floor, name, area] : list) {
      ASSERT_TRUE(f.AdvStringGrid3->userEdit(1, row, name)) << name.toStdString();
      ASSERT_TRUE(f.AdvStringGrid3->userEdit(0, row, floor));
      ASSERT_TRUE(f.AdvStringGrid3->userEdit(3, row, area));
      ++row;
    }
  }
  // Supply fans: the first series (leaving its list fills the hoods); the first fan is entered by
  // auto-input, the user adds units until the supply is enough.
  void supplyFans(TFormMain& f) {
    f.ComboBox4->userPick(0);
    f.ComboBox4->userLeave();
    TextGrid* s = f.AdvStringGrid5;
    for (int r = 2; r < s->rowCount() && !f.Button3->isEnabled(); ++r) {
      if (s->cell(1, r).isEmpty()) continue;
      const QStringList extra = s->editorItems(5, r);
      if (extra.size() > 1) s->userEdit(5, r, extra.back());
    }
  }
  // Exhaust page: the first hood, colour and base model.
  static void exhaustChoices(TFormMain& f) {
    for (ChoiceBox* c : {f.ComboBox7, f.ComboBox8, f.ComboBox10}) {
      c->userPick(0);
      ASSERT_GE(c->itemIndex(), 0);
    }
  }
  // Exhaust page: the hood and the models with the master's longest part numbers (its sets of two parts),
  // then the longest names; the first colour.
  static void longestExhaustChoices(TFormMain& f) {
    const auto partNumber = [&](ChoiceBox* c, const QString& name) {
      const bool hood = c == f.ComboBox7;
      const TextGrid* g = hood ? f.AdvStringGrid18 : f.AdvStringGrid15;
      const int nameCol = hood ? int(HoodCol::Name) : int(FanCol::Name);
      const int partCol = hood ? int(HoodCol::PartNumber) : int(FanCol::PartNumber);
      for (int r = MasterRow::FirstData; r < g->rowCount(); ++r)
        if (g->cell(nameCol, r) == name) return g->cell(partCol, r);
      return QString();
    };
    for (ChoiceBox* c : {f.ComboBox7, f.ComboBox8, f.ComboBox9, f.ComboBox10, f.ComboBox14}) {
      if (!c->isEnabled()) continue;
      if (c->onDropDown) c->onDropDown();
      const QStringList items = c->items();
      int longest = 0;
      const auto size = [&](int i) { return std::pair{partNumber(c, items[i]).size(), items[i].size()}; };
      for (int i = 0; i < items.size(); ++i)
        if (c != f.ComboBox8 && size(i) > size(longest)) longest = i;
      c->userPick(longest);
      ASSERT_GE(c->itemIndex(), 0);
    }
  }
  // Marks a room of the rooms table (1-based row) as a DK room.
  void markDk(int row) { ASSERT_TRUE(form->AdvStringGrid3->userEdit(7, row, "○")); }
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
  std::function<void(TFormMain&)> onCustomerPage;
};
