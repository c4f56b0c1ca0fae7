// The energy window's two table files (supply and exhaust), read when the window is set up.
#include "fuzz/WindowHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzEnergyFile(QStringLiteral("EnergyInputData.dat"), data, size);
  fuzzEnergyFile(QStringLiteral("EnergyOutputData.dat"), data, size);
  return 0;
}
