#include "automation/Automation.h"

#include "automation/LibreOffice.h"

namespace automation {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {
Backend* installed = nullptr;
}

Backend& backend() { return installed ? *installed : libreOffice(); }

void installBackend(Backend* backend) { installed = backend; }

ScopedBackend::ScopedBackend(Backend& backend) : previous_(installed) { installed = &backend; }

ScopedBackend::~ScopedBackend() { installed = previous_; }

std::unique_ptr<Application> newApplication() { return backend().newApplication(); }

std::shared_ptr<Workbook> openHiddenWorkbook(const QString& path) { return backend().openHidden(path); }

QList<QStringList> readSheet(const QString& path, const QString& sheet) {
  return backend().readSheet(path, sheet);
}

void quitAfterFailure(Application& app, bool alertsOff) {
  if (alertsOff) {
    try {
      app.setDisplayAlerts(false);
    } catch (const std::exception&) {
    }
  }
  try {
    app.quit();
  } catch (const std::exception&) {
  }
}

void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) {
  backend().replaceSheet(path, sheet, rows);
}

}  // namespace automation
