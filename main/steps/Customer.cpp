#include "main/steps/Customer.h"

#include "main/MainWindow.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
const QString kStep = QStringLiteral("顧客情報");
}

CustomerStep::CustomerStep(MainWindow& form) : f(form) {
  f.frequencyChoice->setItems({QStringLiteral("50Hz"), QStringLiteral("60Hz")});
  f.planChoice->setItems({QStringLiteral("第1種(圧力設定なし)"), QStringLiteral("第1種(正圧)"),
                         QStringLiteral("第1種(給排気ともに必要換気量を超える)"), QStringLiteral("第1種(DKファンのみ)"),
                         QStringLiteral("第3種"), QString()});
  for (TextGrid* g : {f.withoutSwitchModelsTable, f.withSwitchModelsTable}) {
    g->setColCount(ModelCol::Name + 1);
    g->setRowCount(4);
    g->setFixedRows(0);
    g->setDefaultRowHeight(22);
    g->setColWidth(ModelCol::PartNumber, 140);
    g->setStretchCol(ModelCol::Name);
    g->canEdit = [](int, int) { return false; };
  }
  f.customerNextButton->setObjectName(QStringLiteral("customerNextButton"));
  QObject::connect(f.customerNextButton, &QPushButton::clicked, &f, [this] { onCustomerNext(); });
  f.frequencyChoice->onClick = [this] { onFrequencyChosen(); };
  f.rateChoice->onClick = [this] { onRateChosen(); };
  f.planChoice->onClick = [this] { onPlanChosen(); };
  f.withoutSwitchRadio->onEnter = [this] { onWithoutSwitchEntered(); };
  f.withSwitchRadio->onEnter = [this] { onWithSwitchEntered(); };
  f.mediumUpRadio->onEnter = [this] { onMediumUpEntered(); };
  f.largeUpRadio->onEnter = [this] { onLargeUpEntered(); };
  f.stepPages->setShowHandler(0, [this] { onCustomerPageShown(); });
}

void CustomerStep::onCustomerPageShown() { FillModelTables(); }

void CustomerStep::FillModelTables() {
  TextGrid* without = f.withoutSwitchModelsTable;
  TextGrid* with = f.withSwitchModelsTable;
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
  TextGrid* fans = f.fanMaster;
  for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
    if (fans->cell(FanCol::ExhaustModel, r) != kCircle || fans->cell(FanCol::Offered, r) != kCircle) continue;
    const QString sw = fans->cell(FanCol::BodySwitch, r);
    const QString part = fans->cell(FanCol::PartNumber, r), name = fans->cell(FanCol::Name, r);
    if (sw == QStringLiteral("0") || sw == QStringLiteral("2")) append(without, nWithout, part, name);
    if (sw == QStringLiteral("1") || sw == QStringLiteral("2")) append(with, nWith, part, name);
  }
}

void CustomerStep::onCustomerNext() {
  if (f.frequencyChoice->text().isEmpty() || f.rateChoice->text().isEmpty() || f.planChoice->text().isEmpty()) {
    msg::box(QStringLiteral("必須項目が入力されていません。\n入力内容を確認してください。 "), QStringLiteral("確認"),
             msg::Buttons::Ok, msg::Icon::Warning);
    return;
  }
  if (!f.ConfirmClearingLaterPages(StageCustomer)) return;
  f.ResetStepsAfter(StageCustomer);
  f.PlanTypeFlag = f.planChoice->itemIndex();
  f.FrequencyFlag = f.frequencyChoice->itemIndex();
  double rate = 0;
  if (!numtext::tryParse(f.rateChoice->text(), rate))
    throw std::runtime_error(QStringLiteral("'%1' は有効な浮動小数点値ではありません").arg(f.rateChoice->text()).toStdString());
  f.Ventilation = rate;
  f.FanSwitch = f.withSwitchRadio->isChecked();
  if (f.mediumUpRadio->isChecked()) f.FanUpType = 0;
  else if (f.largeUpRadio->isChecked()) f.FanUpType = 1;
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

void CustomerStep::onFrequencyChosen() {
  if (!Guard()) f.frequencyChoice->setItemIndex(f.FrequencyFlag);
}

void CustomerStep::RestoreRate() {
  // The item whose own text reads back equal to the confirmed rate (none equal: unchanged).
  for (int i = 0; i < f.rateChoice->count(); ++i) {
    double v = 0;
    if (numtext::tryParse(f.rateChoice->itemText(i), v) && v == f.Ventilation) f.rateChoice->setItemIndex(i);
  }
}

void CustomerStep::onRateChosen() {
  if (!Guard()) RestoreRate();
}

void CustomerStep::onPlanChosen() {
  if (!Guard()) f.planChoice->setItemIndex(f.PlanTypeFlag);
}

void CustomerStep::RadioEnter(RadioChoice* radio, bool switchGroup, bool focusAfterYes) {
  if (f.DesignStage == StageCustomer) return;
  if (Guard()) {
    radio->setCheckedSilently(true);
    if (focusAfterYes) f.firstStepButton->setFocus();
    return;
  }
  if (switchGroup) {
    if (f.FanSwitch) f.withSwitchRadio->setCheckedSilently(true); else f.withoutSwitchRadio->setCheckedSilently(true);
  } else {
    if (f.FanUpType == 0) f.mediumUpRadio->setCheckedSilently(true);
    else if (f.FanUpType == 1) f.largeUpRadio->setCheckedSilently(true);
  }
  f.firstStepButton->setFocus();
}

void CustomerStep::onWithoutSwitchEntered() { RadioEnter(f.withoutSwitchRadio, true, false); }
void CustomerStep::onWithSwitchEntered() { RadioEnter(f.withSwitchRadio, true, false); }
void CustomerStep::onMediumUpEntered() { RadioEnter(f.mediumUpRadio, false, true); }
void CustomerStep::onLargeUpEntered() { RadioEnter(f.largeUpRadio, false, false); }
