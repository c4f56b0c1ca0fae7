#include "platform/XlsReader.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "platform/NumText.h"

// ---- XlsSheet ----

XlsSheet::XlsSheet(QString caption) : caption_(std::move(caption)) {}

int XlsSheet::colCount() const {
  size_t n = 0;
  for (const auto& r : rows_) n = std::max(n, r.size());
  return int(n);
}

const XlsSheet::Cell* XlsSheet::find(int row, int col) const {
  if (row < 0 || col < 0 || size_t(row) >= rows_.size()) return nullptr;
  const auto& r = rows_[size_t(row)];
  return size_t(col) < r.size() ? &r[size_t(col)] : nullptr;
}

XlsSheet::Kind XlsSheet::kind(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->kind : Kind::Missing;
}

QString XlsSheet::text(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->text : QString();
}

void XlsSheet::setCell(int row, int col, const QString& text, Kind kind) {
  if (row < 0 || col < 0) return;
  if (size_t(row) >= rows_.size()) {
    if (kind == Kind::Missing) return;
    rows_.resize(size_t(row) + 1);
  }
  auto& r = rows_[size_t(row)];
  if (size_t(col) >= r.size()) {
    if (kind == Kind::Missing) return;
    r.resize(size_t(col) + 1);
  }
  r[size_t(col)] = kind == Kind::Missing ? Cell{} : Cell{text, kind};
  if (kind == Kind::Missing) trim();
}

void XlsSheet::trim() {
  for (auto& r : rows_)
    while (!r.empty() && r.back().kind == Kind::Missing) r.pop_back();
  while (!rows_.empty() && rows_.back().empty()) rows_.pop_back();
}

// ---- XlsWorkbook ----

XlsWorkbook::XlsWorkbook(std::vector<XlsSheet> sheets, QString path)
    : sheets_(std::move(sheets)), path_(std::move(path)) {}

QStringList XlsWorkbook::captions() const {
  QStringList out;
  for (const auto& s : sheets_) out << s.caption();
  return out;
}

const XlsSheet* XlsWorkbook::findSheet(const QString& caption) const {
  for (const auto& s : sheets_)
    if (s.caption() == caption) return &s;
  return nullptr;
}

namespace {

const QString kNotXls = QStringLiteral("Excel 97-2003 ブック(.xls)ではありません");

QString reasonText(int code) {
  switch (code) {
    case FREEXL_FILE_NOT_FOUND:
      return QStringLiteral("ファイルを開けません");
    case FREEXL_INSUFFICIENT_MEMORY:
      return QStringLiteral("メモリが不足しています");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_INVALID_BOF:
      return kNotXls;
    default:
      return QStringLiteral("ファイルが壊れています (FreeXL %1)").arg(code);
  }
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
  throw std::runtime_error(QStringLiteral("マスタファイルを読み込めません: %1 (%2)").arg(path, reason).toStdString());
}

// Closes the FreeXL handle on every way out, failures included (FreeXL asks for that).
struct Handle {
  const void* h = nullptr;
  ~Handle() {
    if (h) freexl_close(h);
  }
};

XlsSheet readSheet(const void* h, unsigned short index, const QString& path) {
  const char* name = nullptr;
  if (freexl_get_worksheet_name(h, index, &name) != FREEXL_OK) fail(path, reasonText(FREEXL_CRAFTED_FILE));
  XlsSheet sheet(QString::fromUtf8(name ? name : ""));

  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_select_active_worksheet(h, index) != FREEXL_OK ||
      freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
    fail(path, reasonText(FREEXL_CRAFTED_FILE));

  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      const int rc = freexl_get_cell_value(h, r, c, &v);
      if (rc != FREEXL_OK) fail(path, reasonText(rc));
      switch (v.type) {
        case FREEXL_CELL_INT:
          sheet.setCell(int(r), int(c), numtext::general(double(v.value.int_value)), XlsSheet::Kind::Number);
          break;
        case FREEXL_CELL_DOUBLE:
          sheet.setCell(int(r), int(c), numtext::general(v.value.double_value), XlsSheet::Kind::Number);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          sheet.setCell(int(r), int(c), QString::fromUtf8(v.value.text_value ? v.value.text_value : ""),
                        XlsSheet::Kind::Text);
          break;
        default:  // FREEXL_CELL_NULL: empty, formatted-only or formula
          break;
      }
    }
  }
  return sheet;
}

}  // namespace

XlsWorkbook XlsWorkbook::load(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) fail(path, QStringLiteral("ファイルがありません"));
  if (!info.isFile()) fail(path, QStringLiteral("ファイルではありません"));
  {
    // FreeXL reports a short foreign file as a read error; the container's signature tells it apart.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("ファイルを開けません"));
    if (f.read(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) fail(path, kNotXls);
  }

  Handle h;
  const QByteArray native = QFile::encodeName(path);
  if (const int rc = freexl_open(native.constData(), &h.h); rc != FREEXL_OK) fail(path, reasonText(rc));

  unsigned int info_value = 0;
  if (freexl_get_info(h.h, FREEXL_BIFF_PASSWORD, &info_value) == FREEXL_OK && info_value == FREEXL_BIFF_OBFUSCATED)
    fail(path, QStringLiteral("パスワードで保護されています"));

  unsigned int count = 0;
  if (const int rc = freexl_get_info(h.h, FREEXL_BIFF_SHEET_COUNT, &count); rc != FREEXL_OK) fail(path, reasonText(rc));

  std::vector<XlsSheet> sheets;
  sheets.reserve(count);
  for (unsigned int i = 0; i < count; ++i) sheets.push_back(readSheet(h.h, static_cast<unsigned short>(i), path));
  return XlsWorkbook(std::move(sheets), path);
}
