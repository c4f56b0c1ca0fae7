#include "fuzz/WindowHarness.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

#include "energy/EnergyWindow.h"
#include "fuzz/FuzzSupport.h"
#include "main/MainWindow.h"
#include "platform/IniFile.h"

namespace {
[[noreturn]] void stop(const char* why) {
  std::fprintf(stderr, "fuzz harness: %s\n", why);
  std::abort();
}
}  // namespace

MainWindow& fuzzMainWindow() {
  fuzzsupport::ensureApp();
  // Never destroyed: the process ends with the fuzzer, and the windows' ends would write files then.
  static MainWindow* form = [] {
    const QString master = QStringLiteral(TV_FUZZ_MASTER);
    if (!QFileInfo(master).isFile()) stop("the sample master is not built (target master_xls)");
    IniFile ini(fuzzsupport::workDir() + QStringLiteral("/Tolvernaxis.ini"));
    ini.writeString(QStringLiteral("SetUp"), QStringLiteral("MasterDirectory"), master);
    ini.save();
    auto* f = new MainWindow(fuzzsupport::workDir());
    f->onCreate();
    if (!f->MasterWorkbook || !energyPlanWindow) stop("the sample master was not read");
    return f;
  }();
  return *form;
}

void fuzzEnergyFile(const QString& fileName, const uint8_t* data, size_t size) {
  fuzzMainWindow();
  fuzzsupport::writeInput(fileName, data, size);
  energyPlanWindow->InitForm();
  // The lists come from the master whatever the files hold: empty ones mean the window read nothing.
  if (energyPlanWindow->SupplyFanNames.isEmpty() || energyPlanWindow->ExhaustHoodNames.isEmpty()) stop("no lists built");
}
