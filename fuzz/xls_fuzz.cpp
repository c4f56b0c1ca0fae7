// The master workbook reader over any bytes: it must answer with a workbook or an error, nothing else.
#include <cstdint>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "platform/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzsupport::writeInput(QStringLiteral("master.xls"), data, size);
  try {
    const XlsWorkbook book = XlsWorkbook::load(path);
    for (int i = 0; i < book.sheetCount(); ++i) {
      const XlsSheet& s = book.sheet(i);
      for (int r = 0; r < s.rowCount(); ++r) (void)s.text(r, 0);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
