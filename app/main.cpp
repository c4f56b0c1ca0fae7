#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "automation/LibreOffice.h"
#include "energy/EnergyWorkbook.h"
#include "estimate/Estimate.h"
#include "main/MainWindow.h"
#include "main/steps/Duct.h"
#include "platform/EndSignals.h"
#include "platform/ErrorDisplay.h"
#include "platform/QtJapanese.h"
#include "platform/SingleInstance.h"

int main(int argc, char** argv) {
  useJapaneseDatesAndSizes();  // before the application reads the system's conventions
  Application app(argc, argv);
  installQtJapanese(app);  // before any window: Qt's standard dialogs and menus in Japanese
  const QString programPath = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
  SingleInstance guard(programPath);
  if (!guard.acquired()) return refuseSecondStart(guard);
  InstallEndSignals();  // from here on a logout ends the run as a close does
  int rc = 0;
  try {
    MainWindow form(QFileInfo(programPath).absolutePath());
    SetEndHandler([&form] { form.CloseWithoutQuestion(); });
    const struct EndHandlerScope {
      ~EndHandlerScope() { SetEndHandler(nullptr); }
    } endHandlerScope;
    form.onCreate();
    guard.listen(&form);
    form.show();
    // The office starts while the user works through the first pages: no output waits for a cold start.
    QTimer::singleShot(0, &form, [&form] {
      automation::startOfficeInBackground(
          {EstimateTemplatePath(form), EnergyTemplatePath(form.PrintFileDirectory), form.Ducts->TemplatePath()});
    });
    rc = app.exec();
    // While the program's objects still live: a start still under way is awaited, and the office ends
    // unless it shows the user a workbook.
    automation::shutdownOffice();
  } catch (const std::exception& e) {
    Application::showException(&e);
  } catch (...) {
    Application::showException(nullptr);
  }
  return rc == 0 ? 0 : rc;
}
