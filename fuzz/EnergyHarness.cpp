#include "fuzz/EnergyHarness.h"

#include "energy/EnergyWindow.h"
#include "fuzz/FuzzSupport.h"
#include "main/FormMain.h"

void fuzzEnergyFile(const QString& fileName, const uint8_t* data, size_t size) {
  fuzzsupport::ensureApp();
  // Never destroyed: the process ends with the fuzzer, and the windows' ends would write files then.
  static TFormMain* form = [] {
    auto* f = new TFormMain(fuzzsupport::workDir());
    f->FormCreate();
    return f;
  }();
  (void)form;
  fuzzsupport::writeInput(fileName, data, size);
  if (FormEnergy) FormEnergy->InitForm();
}
