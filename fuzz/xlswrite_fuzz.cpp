// The room sheet writer over any file: what it writes reads back as written, every other sheet as it
// was, or it refuses. A difference ends the run as a crash does.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/XlsContainer.h"
#include "platform/XlsReader.h"
#include "platform/XlsSheetWrite.h"

namespace {

const QString kRooms = QStringLiteral("居室マスタ");
const QList<QStringList> kRows = {{"室名", "居室区分"}, {"書斎", "○"}, {"", ""}, {"納戸", " "}};

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  std::optional<XlsWorkbook> before;
  try {
    before = XlsWorkbook::read(bytes, QStringLiteral("master.xls"));
  } catch (const std::runtime_error&) {
  }
  QByteArray written;
  try {
    written = xls::withSheetTexts(bytes, kRooms, kRows);
  } catch (const xls::WriteRefused&) {
    return 0;
  } catch (const xls::Damaged&) {
    return 0;
  }
  if (!before) return 0;  // a master the program cannot read is never saved over
  const XlsWorkbook after = XlsWorkbook::read(written, QStringLiteral("master.xls"));
  check(after.captions() == before->captions());
  bool roomsSeen = false;
  for (int i = 0; i < after.sheetCount(); ++i) {
    const XlsSheet& a = before->sheet(i);
    const XlsSheet& b = after.sheet(i);
    if (a.caption() != kRooms || roomsSeen) {
      check(a.sameCells(b));
      continue;
    }
    roomsSeen = true;
    for (int r = 0; r < std::max(b.rowCount(), int(kRows.size())); ++r)
      for (int c = 0; c < std::max(b.colCount(), 2); ++c) check(b.text(r, c) == kRows.value(r).value(c));
  }
  return 0;
}
