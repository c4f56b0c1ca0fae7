// The rooms file as "開く" on the house page decodes it, and the same rows written back.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "main/steps/RoomsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto lines = RoomsFile::Decode(bytes);
  (void)RoomsFile::Encode(lines);
  QString why;
  if (const auto checked = RoomsFile::Read(bytes, why)) (void)RoomsFile::Encode(*checked);
  return 0;
}
