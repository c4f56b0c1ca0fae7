// The energy window's condition list file, read when the window is set up.
#include "fuzz/WindowHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzEnergyFile(QStringLiteral("EnergyPattern.dat"), data, size);
  return 0;
}
