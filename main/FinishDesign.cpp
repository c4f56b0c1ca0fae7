#include "main/MainWindow.h"
#include "platform/Messages.h"

void MainWindow::FinishDesign() {
  if (msg::box(QStringLiteral("局所換気部材の設計を行いますか?"), QStringLiteral("確認"), msg::Buttons::YesNo,
               msg::Icon::Question) == msg::Answer::Yes) {
    HideCurrentPage();
    StepHistory << QStringLiteral("局所換気部材");
    ShowLocalPartsStep(true);
  } else {
    LocalPartsInEstimate = false;
    if (MakeEstimate) MakeEstimate();
    goToFirstStep();  // back to the first step of the history; the design stays as it is
  }
  UpdateStepButtons();
}
