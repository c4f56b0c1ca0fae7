#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/steps/Customer.h"
#include "main/steps/DkFan.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustFan.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/House.h"
#include "main/steps/LocalParts.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "platform/Messages.h"

int IndexOfText(const QStringList& list, const QString& text) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

namespace {
const char* const kStepNames[9] = {"顧客情報", "住宅情報", "給気ファン設計", "給気口設計", "ダクト設計",
                                   "排気ファン設計", "給気ファン削除", "DKファン設計", "局所換気部材"};
}

void MainWindow::ShowCustomerStep(bool reset) {
  stepPages->setTabVisible(0, true);
  if (reset) DesignStage = StageCustomer;
}

void MainWindow::ShowHouseStep(bool reset) {
  if (reset) DesignStage = StageHouse;
  stepPages->setTabVisible(1, true);
}

void MainWindow::ShowSupplyFanStep(bool reset) {
  if (reset) DesignStage = StageSupplyFan;
  SupplyFans->Show(reset);
  stepPages->setTabVisible(2, true);
}

void MainWindow::ShowSupplyVentStep(bool reset) {
  if (reset) DesignStage = StageSupplyVent;
  SupplyVents->Show(reset);
  stepPages->setTabVisible(3, true);
}

void MainWindow::ShowDuctStep(bool reset) {
  if (reset) DesignStage = StageDuct;
  Ducts->Show(reset);
  stepPages->setTabVisible(4, true);
}

void MainWindow::ShowExhaustFanStep(bool reset) {
  if (reset) DesignStage = StageExhaustFan;
  ExhaustFans->Show(reset);
  stepPages->setTabVisible(5, true);
}

void MainWindow::ShowFanRemovalStep(bool reset) {
  if (reset) DesignStage = StageFanRemoval;
  FanRemoval->Show(reset);
  stepPages->setTabVisible(6, true);
}

void MainWindow::ShowDkFanStep(bool reset) {
  if (reset) DesignStage = StageDkFan;
  DkFans->Show(reset);
  stepPages->setTabVisible(7, true);
}

void MainWindow::ShowLocalPartsStep(bool reset) {
  if (reset) DesignStage = StageLocalParts;
  LocalParts->Show(reset);
  stepPages->setTabVisible(8, true);
}

void MainWindow::HideCurrentPage() {
  for (int i = 0; i < 9; ++i) stepPages->setTabVisible(i, false);
}

QString MainWindow::StepName(int32_t stage) {
  return stage >= 0 && stage < 9 ? QString::fromUtf8(kStepNames[stage]) : QString();
}

void MainWindow::GoToStep(const QString& historyName) {
  HideCurrentPage();
  int step = -1;
  for (int i = 0; i < 9; ++i)
    if (historyName == QString::fromUtf8(kStepNames[i])) step = i;
  switch (step) {
    case StageCustomer: ShowCustomerStep(false); break;
    case StageHouse: ShowHouseStep(false); break;
    case StageSupplyFan: ShowSupplyFanStep(false); break;
    case StageSupplyVent: ShowSupplyVentStep(false); break;
    case StageDuct: ShowDuctStep(false); break;
    case StageExhaustFan: ShowExhaustFanStep(false); break;
    case StageFanRemoval: ShowFanRemovalStep(false); break;
    case StageDkFan: ShowDkFanStep(false); break;
    case StageLocalParts: ShowLocalPartsStep(false); break;
    default: break;
  }
}

void MainWindow::TruncateStepHistory(const QString& historyName) {
  const int i = IndexOfText(StepHistory, historyName);
  if (i < 0) StepHistory.clear();
  else StepHistory = StepHistory.mid(0, i + 1);
}

void MainWindow::UpdateStepButtons() {
  const int n = static_cast<int>(StepHistory.size());
  if (n == 0) return;
  for (int i = 0; i < n && i < 8; ++i) {
    StepButtons[i]->setText(StepHistory[i]);
    StepButtons[i]->setVisible(true);
    if (i >= 1) StepArrows[i - 1]->setVisible(true);
  }
  for (int i = n; i < 8; ++i) StepButtons[i]->setVisible(false);
  for (int i = std::max(n - 1, 0); i < 7; ++i) StepArrows[i]->setVisible(false);
}

bool MainWindow::AskRedesign(const QString& s) {
  const QString text = QStringLiteral("設計済みのデータを変更する場合、") + s +
                       QStringLiteral("から再設計する必要があります。\n再設計を行う場合、") + s +
                       QStringLiteral("以降に入力したデータがすべてクリアされます。\n再設計を行ってもよろしいですか?");
  return msg::box(text, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) == msg::Answer::Yes;
}

bool MainWindow::ConfirmClearingLaterPages(int32_t stage) {
  const qsizetype at = IndexOfText(StepHistory, StepName(stage));
  if (at < 0) return true;
  QStringList names;
  for (qsizetype i = at + 1; i < StepHistory.size(); ++i)
    for (int32_t s = stage + 1; s < 9; ++s)
      if (StepHistory[i] == StepName(s) && PageHoldsEntries(s)) names << StepHistory[i];
  if (names.isEmpty()) return true;
  const QString text = QStringLiteral("「次へ」で進むと、") + StepName(stage) + QStringLiteral("より後のページ(") +
                       names.join(QStringLiteral("、")) +
                       QStringLiteral(")に入力したデータが\nすべてクリアされます。\n"
                                      "入力したデータを残す場合は、「いいえ」を押して下の履歴ボタンからお進みください。\n"
                                      "よろしいですか?");
  return msg::box(text, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) == msg::Answer::Yes;
}

void MainWindow::AskDuctsAndGoOn(const QString& stepName) {
  TruncateStepHistory(stepName);
  const bool ducts = msg::box(QStringLiteral("ダクトの設計を行いますか?"), QStringLiteral("確認"), msg::Buttons::YesNo,
                              msg::Icon::Question) == msg::Answer::Yes;
  HideCurrentPage();
  if (ducts) {
    StepHistory << QStringLiteral("ダクト設計");
    ShowDuctStep(true);
  } else {
    StepHistory << QStringLiteral("排気ファン設計");
    ShowExhaustFanStep(true);
  }
  UpdateStepButtons();
}

void MainWindow::goToFirstStep() { GoToStep(firstStepButton->text()); }
void MainWindow::goToSecondStep() { GoToStep(secondStepButton->text()); }
void MainWindow::goToThirdStep() { GoToStep(thirdStepButton->text()); }
void MainWindow::goToFourthStep() { GoToStep(fourthStepButton->text()); }
void MainWindow::goToFifthStep() { GoToStep(fifthStepButton->text()); }
void MainWindow::goToSixthStep() { GoToStep(sixthStepButton->text()); }
void MainWindow::goToSeventhStep() { GoToStep(seventhStepButton->text()); }
void MainWindow::goToEighthStep() { GoToStep(eighthStepButton->text()); }
