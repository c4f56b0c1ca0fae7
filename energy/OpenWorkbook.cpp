// A produced workbook handed to the user: shown read-only in an instance of its own, and its file removed
// so that it lives on only there until the user saves it under a name of their own.
#include <QFile>

#include "automation/Automation.h"
#include "energy/EnergyWorkbook.h"
#include "main/FormMain.h"

void OpenWorkbookInExcel(TFormMain& f, const QString& path) {
  // No guard here: a failure reaches the caller before the file is touched.
  auto app = automation::newApplication();
  app->workbooks().open(path, 0, true);
  app->setVisible(true);  // shows the instance's window and brings it forward
  if (f.AutoPrintSaveFlag) app->showSaveAsDialog();
  // The read-only workbook stays open in the application without its file; a file left behind is
  // replaced by the next build.
  QFile::remove(path);
}
