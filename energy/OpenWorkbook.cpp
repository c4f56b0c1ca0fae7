// A produced workbook handed to the user: shown read-only in an instance of its own, and its file removed
// so that it lives on only there until the user saves it under a name of their own.
#include "automation/Automation.h"
#include "energy/EnergyWorkbook.h"
#include "main/MainWindow.h"

void OpenWorkbookInExcel(MainWindow& f, const QString& path) {
  // No guard here: a failure reaches the caller before the file is touched.
  auto app = automation::newApplication();
  app->workbooks().open(path, 0, true);
  app->setVisible(true);  // shows the instance's window and brings it forward
  if (f.AutoPrintSaveFlag) app->showSaveAsDialog();
  // The read-only workbook stays open in the application without its file.
  RemoveBuiltWorkbook(path);
}

void ShowEnergyWorkbook(MainWindow& f, int kind, int frequency) {
  const QString path = BuildEnergyWorkbook(f, kind, frequency);
  if (path.isEmpty()) return;
  try {
    OpenWorkbookInExcel(f, path);
  } catch (...) {
    RemoveBuiltWorkbook(path);  // no one will see it: its folder is of this build alone
    throw;
  }
}
