#include "main/steps/Customer.h"

#include "main/FormMain.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
const QString kStep = QStringLiteral("顧客情報");
}

CustomerStep::CustomerStep(TFormMain& form) : f(form) {
  f.ComboBox1->setItems({QStringLiteral("50Hz"), QStringLiteral("60Hz")});
  f.ComboBox3->setItems({QStringLiteral("第1種(圧力設定なし)"), QStringLiteral("第1種(正圧)"),
                         QStringLiteral("第1種(給排気ともに必要換気量を超える)"), QStringLiteral("第1種(DKファンのみ)"),
                         QStringLiteral("第3種"), QString()});
  for (TextGrid* g : {f.AdvStringGrid1, f.AdvStringGrid21}) {
    g->setColCount(ModelCol::Name + 1);
    g->setRowCount(4);
    g->setFixedRows(0);
    g->setDefaultRowHeight(22);
    g->setColWidth(ModelCol::PartNumber, 140);
    g->setStretchCol(ModelCol::Name);
    g->canEdit = [](int, int) { return false; };
  }
  f.Button1->setObjectName(QStringLiteral("Button1"));
  QObject::connect(f.Button1, &QPushButton::clicked, &f, [this] { Button1Click(); });
  f.ComboBox1->onClick = [this] { ComboBox1Click(); };
  f.ComboBox2->onClick = [this] { ComboBox2Click(); };
  f.ComboBox3->onClick = [this] { ComboBox3Click(); };
  f.RadioButton1->onEnter = [this] { RadioButton1Enter(); };
  f.RadioButton2->onEnter = [this] { RadioButton2Enter(); };
  f.RadioButton3->onEnter = [this] { RadioButton3Enter(); };
  f.RadioButton4->onEnter = [this] { RadioButton4Enter(); };
  f.PageControl1->setShowHandler(0, [this] { TabSheet1Show(); });
}

void CustomerStep::TabSheet1Show() { FillModelTables(); }

void CustomerStep::FillModelTables() {
  TextGrid* without = f.AdvStringGrid1;
  TextGrid* with = f.AdvStringGrid21;
  for (TextGrid* g : {without, with}) {
    g->clearRowsFrom(0);
    g->setRowCount(4);
  }
  int nWithout = 0, nWith = 0;
  auto append = [](TextGrid* g, int& n, const QString& part, const QString& name) {
    if (n >= g->rowCount()) g->setRowCount(n + 1);
    g->setCell(ModelCol::PartNumber, n, part);
    g->setCell(ModelCol::Name, n, name);
    ++n;
  };
  TextGrid* fans = f.AdvStringGrid15;
  for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
    if (fans->cell(FanCol::ExhaustModel, r) != kCircle || fans->cell(FanCol::Offered, r) != kCircle) continue;
    const QString sw = fans->cell(FanCol::BodySwitch, r);
    const QString part = fans->cell(FanCol::PartNumber, r), name = fans->cell(FanCol::Name, r);
    if (sw == QStringLiteral("0") || sw == QStringLiteral("2")) append(without, nWithout, part, name);
    if (sw == QStringLiteral("1") || sw == QStringLiteral("2")) append(with, nWith, part, name);
  }
}

void CustomerStep::Button1Click() {
  if (f.ComboBox1->text().isEmpty() || f.ComboBox2->text().isEmpty() || f.ComboBox3->text().isEmpty()) {
    msg::box(QStringLiteral("必須項目が入力されていません。\n入力内容を確認してください。 "), QStringLiteral("確認"),
             msg::Buttons::Ok, msg::Icon::Warning);
    return;
  }
  f.ResetStepsAfter(StageCustomer);
  f.PlanTypeFlag = f.ComboBox3->itemIndex();
  f.FrequencyFlag = f.ComboBox1->itemIndex();
  double rate = 0;
  if (!numtext::tryParse(f.ComboBox2->text(), rate))
    throw std::runtime_error(QStringLiteral("'%1' は有効な浮動小数点値ではありません").arg(f.ComboBox2->text()).toStdString());
  f.Ventilation = rate;
  f.FanSwitch = f.RadioButton2->isChecked();
  if (f.RadioButton3->isChecked()) f.FanUpType = 0;
  else if (f.RadioButton4->isChecked()) f.FanUpType = 1;
  f.StepHistory.clear();
  f.StepHistory << kStep << QStringLiteral("住宅情報");
  f.UpdateStepButtons();
  f.HideCurrentPage();
  f.ShowHouseStep(true);
}

bool CustomerStep::Guard() {
  if (f.DesignStage == StageCustomer) return true;
  if (!f.AskRedesign(kStep)) return false;
  f.StepHistory.clear();
  f.DesignStage = StageCustomer;
  f.StepHistory << kStep;
  f.UpdateStepButtons();
  return true;
}

void CustomerStep::ComboBox1Click() {
  if (!Guard()) f.ComboBox1->setItemIndex(f.FrequencyFlag);
}

void CustomerStep::RestoreRate() {
  // The item whose own text reads back equal to the confirmed rate (none equal: unchanged).
  for (int i = 0; i < f.ComboBox2->count(); ++i) {
    double v = 0;
    if (numtext::tryParse(f.ComboBox2->itemText(i), v) && v == f.Ventilation) f.ComboBox2->setItemIndex(i);
  }
}

void CustomerStep::ComboBox2Click() {
  if (!Guard()) RestoreRate();
}

void CustomerStep::ComboBox3Click() {
  if (!Guard()) f.ComboBox3->setItemIndex(f.PlanTypeFlag);
}

void CustomerStep::RadioEnter(RadioChoice* radio, bool switchGroup, bool focusAfterYes) {
  if (f.DesignStage == StageCustomer) return;
  if (Guard()) {
    radio->setCheckedSilently(true);
    if (focusAfterYes) f.Button10->setFocus();
    return;
  }
  if (switchGroup) {
    if (f.FanSwitch) f.RadioButton2->setCheckedSilently(true); else f.RadioButton1->setCheckedSilently(true);
  } else {
    if (f.FanUpType == 0) f.RadioButton3->setCheckedSilently(true);
    else if (f.FanUpType == 1) f.RadioButton4->setCheckedSilently(true);
  }
  f.Button10->setFocus();
}

void CustomerStep::RadioButton1Enter() { RadioEnter(f.RadioButton1, true, false); }
void CustomerStep::RadioButton2Enter() { RadioEnter(f.RadioButton2, true, false); }
void CustomerStep::RadioButton3Enter() { RadioEnter(f.RadioButton3, false, true); }
void CustomerStep::RadioButton4Enter() { RadioEnter(f.RadioButton4, false, false); }
