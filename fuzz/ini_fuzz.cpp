// The settings file as the program reads it at start and rewrites it at the end.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzsupport::writeInput(QStringLiteral("Tolvernaxis.ini"), data, size);
  IniFile ini(path);
  (void)ini.readString(QStringLiteral("SetUp"), QStringLiteral("MasterDirectory"), QString());
  (void)ini.readInteger(QStringLiteral("Customer"), QStringLiteral("FrequencyFlag"), 0);
  (void)ini.readFloat(QStringLiteral("setup"), QStringLiteral("masterdirectory"), 0.0);
  (void)ini.readBool(QStringLiteral("Energy"), QStringLiteral("EnergyWave"), false);
  ini.writeString(QStringLiteral("SetUp"), QStringLiteral("MasterDirectory"), QStringLiteral("/tmp/m.xls"));
  try {
    ini.save();
  } catch (const std::exception&) {
    return 0;
  }
  // Whatever the file held and whichever encoding it was in, a saved value reads back as written.
  if (IniFile(path).readString(QStringLiteral("setup"), QStringLiteral("MasterDirectory"), QString()) !=
      QStringLiteral("/tmp/m.xls"))
    abort();
  return 0;
}
