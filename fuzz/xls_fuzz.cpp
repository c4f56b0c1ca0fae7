// The master workbook reader over any bytes: it must answer with a workbook or an error, nothing else.
#include <cstdint>
#include <stdexcept>

#include "platform/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const XlsWorkbook book = XlsWorkbook::read(bytes, QStringLiteral("master.xls"));
    for (int i = 0; i < book.sheetCount(); ++i) {
      const XlsSheet& s = book.sheet(i);
      for (int r = 0; r < s.rowCount(); ++r) (void)s.text(r, 0);
      for (int c = 0; c < s.colCount(); ++c) (void)s.exists(0, c);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
