// The energy window's creation and destruction and what it keeps between runs: section "Energy" of the
// settings file, the two table files and the condition list file.
#include <QFile>
#include <algorithm>
#include <stdexcept>

#include "energy/EnergyWindow.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/EventGuard.h"
#include "main/SettingLabels.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "platform/UserFile.h"
#include "platform/XlsReader.h"

namespace {
const QString kSection = QStringLiteral("Energy");

std::runtime_error fileError(const QString& what, const QString& path, const QString& why) {
  return std::runtime_error(what.arg(path, why).toUtf8().toStdString());
}

QByteArray readAll(const QString& path) {
  QString why;
  std::optional<QByteArray> data = userfile::read(path, why);
  if (!data) throw fileError(QStringLiteral("ファイル %1 を読み込めません。(%2)"), path, why);
  return *std::move(data);
}

// Replaces the file whole, keeping its permissions and links: a failure part-way leaves the old file.
void writeAll(const QString& path, const QByteArray& data) {
  try {
    userfile::replace(path, data);
  } catch (const userfile::WriteError& e) {
    throw fileError(QStringLiteral("ファイル %1 に書き込めません。(%2)"), path, e.reason());
  }
}

QList<QStringList> rowsOf(const TextGrid& grid) {
  QList<QStringList> rows;
  for (int r = 0; r < grid.rowCount(); ++r) rows << grid.rowTexts(r);
  return rows;
}

// Comma-separated records: fields in double quotes may hold commas, line breaks and doubled quotes;
// records end at CR LF, CR or LF outside quotes. A blank line is no record.
std::vector<QStringList> parseRecords(const QString& text) {
  std::vector<QStringList> records;
  QStringList fields;
  QString field;
  bool quoted = false, afterQuote = false, any = false, anyQuote = false;
  const auto endRecord = [&] {
    fields << field;
    if (fields.size() > 1 || anyQuote || !field.trimmed().isEmpty()) records.push_back(fields);
    fields.clear();
    field.clear();
    afterQuote = false;
    any = false;
    anyQuote = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch != u'"') {
        field += ch;
      } else if (i + 1 < text.size() && text[i + 1] == u'"') {
        field += ch;
        ++i;
      } else {
        quoted = false;
        afterQuote = true;
      }
      continue;
    }
    if (ch == u'"' && field.isEmpty() && !afterQuote) {
      quoted = true;
      any = true;
      anyQuote = true;
    } else if (ch == u',') {
      fields << field;
      field.clear();
      afterQuote = false;
      any = true;
    } else if (ch == u'\r' || ch == u'\n') {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRecord();
    } else {
      field += ch;
      any = true;
    }
  }
  if (any || !fields.isEmpty() || !field.isEmpty()) endRecord();  // a last record without its line break
  return records;
}
}  // namespace

QString EnergyPlanWindow::DataPath(const QString& fileName) const { return programDir_ + QLatin1Char('/') + fileName; }

// ---- settings ----

void EnergyPlanWindow::LoadSettings(const QString& path) {
  // A file that cannot be read gives the defaults; the main window, which reads it first, says why.
  const IniFile ini(path);
  const auto integer = [&](const char* key, int def) { return ini.readInteger(kSection, QLatin1String(key), def); };
  const auto text = [&](const char* key) { return ini.readString(kSection, QLatin1String(key), QString()); };
  FormWidth = integer("FormWidth", 440);
  FormHeight = integer("FormHeight", 640);
  EnergyWave = integer("EnergyWave", 0);
  EnergyPlan = integer("EnergyPlan", 0);
  DesignType = integer("DesignType", 0);
  EnergyInputFoodType = integer("EnergyInputFoodType", 1);
  EnergyInputFanTypeCD = text("EnergyInputFanTypeCD");
  EnergyInputFanType = text("EnergyInputFanType");
  EnergyInputFanDKType = text("EnergyInputFanDKType");
  EnergyInputFoodCD = text("EnergyInputFoodCD");
  EnergyInputFoodNum = text("EnergyInputFoodNum");
  EnergyInputFoodName = text("EnergyInputFoodName");
  EnergyInputFanCD = text("EnergyInputFanCD");
  EnergyInputFanNum = text("EnergyInputFanNum");
  EnergyInputFanName = text("EnergyInputFanName");
  EnergyOutputFoodType = integer("EnergyOutputFoodType", 1);
  EnergyOutputFanTypeCD = text("EnergyOutputFanTypeCD");
  EnergyOutputFanType = text("EnergyOutputFanType");
  EnergyOutputFanDKType = text("EnergyOutputFanDKType");
  EnergyOutputFoodCD = text("EnergyOutputFoodCD");
  EnergyOutputFoodNum = text("EnergyOutputFoodNum");
  EnergyOutputFoodName = text("EnergyOutputFoodName");
  EnergyOutputFanCD = text("EnergyOutputFanCD");
  EnergyOutputFanNum = text("EnergyOutputFanNum");
  EnergyOutputFanName = text("EnergyOutputFanName");
  SelectColWidthList = text("SelectColWidthList");
  PoolColWidthList = text("PoolColWidthList");
  InputColWidthList = text("InputColWidthList");
  OutputColWidthList = text("OutputColWidthList");
}

void EnergyPlanWindow::SaveSettings(const QString& path) {
  IniFile ini(path);
  const auto integer = [&](const char* key, int v) { ini.writeInteger(kSection, QLatin1String(key), v); };
  const auto text = [&](const char* key, const QString& v) { ini.writeString(kSection, QLatin1String(key), v); };
  integer("FormWidth", FormWidth);
  integer("FormHeight", FormHeight);
  integer("EnergyWave", EnergyWave);
  integer("EnergyPlan", EnergyPlan);
  integer("DesignType", DesignType);
  integer("EnergyInputFoodType", EnergyInputFoodType);
  text("EnergyInputFanTypeCD", EnergyInputFanTypeCD);
  text("EnergyInputFanType", EnergyInputFanType);
  text("EnergyInputFanDKType", EnergyInputFanDKType);
  text("EnergyInputFoodCD", EnergyInputFoodCD);
  text("EnergyInputFoodNum", EnergyInputFoodNum);
  text("EnergyInputFoodName", EnergyInputFoodName);
  text("EnergyInputFanCD", EnergyInputFanCD);
  text("EnergyInputFanNum", EnergyInputFanNum);
  text("EnergyInputFanName", EnergyInputFanName);
  integer("EnergyOutputFoodType", EnergyOutputFoodType);
  text("EnergyOutputFanTypeCD", EnergyOutputFanTypeCD);
  text("EnergyOutputFanType", EnergyOutputFanType);
  text("EnergyOutputFanDKType", EnergyOutputFanDKType);
  text("EnergyOutputFoodCD", EnergyOutputFoodCD);
  text("EnergyOutputFoodNum", EnergyOutputFoodNum);
  text("EnergyOutputFoodName", EnergyOutputFoodName);
  text("EnergyOutputFanCD", EnergyOutputFanCD);
  text("EnergyOutputFanNum", EnergyOutputFanNum);
  text("EnergyOutputFanName", EnergyOutputFanName);
  text("SelectColWidthList", SelectColWidthList);
  text("PoolColWidthList", PoolColWidthList);
  text("InputColWidthList", InputColWidthList);
  text("OutputColWidthList", OutputColWidthList);
  const QString notice = ini.save(settingLabel);
  if (!notice.isEmpty()) msg::box(notice, QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Warning);
}

// ---- column widths ----

void EnergyPlanWindow::ApplyWidths(TextGrid* grid, const QString& list) {
  const QStringList entries = list.split(QLatin1Char(','));
  for (int c = 0; c < grid->colCount(); ++c) {
    bool ok = false;
    const int width = c < entries.size() ? entries[c].trimmed().toInt(&ok) : 0;
    grid->setColWidth(c, ok && width >= 0 ? width : 100);
  }
}

QString EnergyPlanWindow::WidthsOf(const TextGrid* grid) {
  QStringList widths;
  for (int c = 0; c < grid->colCount(); ++c) widths << QString::number(grid->colWidth(c));
  return widths.join(QLatin1Char(','));
}

// ---- creation ----

void EnergyPlanWindow::onCreate() {
  LoadSettings(programDir_ + QStringLiteral("/Tolvernaxis.ini"));
  InitForm();
}

void EnergyPlanWindow::InitForm() {
  // 3: the design page with the supply tab, then the tabs of the kept kind.
  sideTabs->setCurrentIndex(0);
  deleteSupplyButton->setEnabled(false);
  deleteExhaustButton->setEnabled(false);
  ShowTabsFor(DesignType);
  // 4
  SetUpTable(supply_);
  SetUpTable(exhaust_);
  // 5
  eventguard::run([this] { LoadPattern(); });
  // 6: a kept kind other than 0, 1 and 2 is taken as a change to kind 2.
  (EnergyWave != 0 ? sixtyHzRadio : fiftyHzRadio)->setCheckedSilently(true);
  EnergyWave = EnergyWave != 0 ? 1 : 0;
  switch (DesignType) {
    case 0: typeOneRadio->setCheckedSilently(true); break;
    case 1: typeThreeRadio->setCheckedSilently(true); break;
    default:
      typeOneDkRadio->setCheckedSilently(true);
      SetDesignType(2);
      break;
  }
  // 7: without the master workbook the lists stay empty, but the kept names and the tables still come
  // back, so that the end of the run writes them out as they were.
  try {
    masterWorkbook = f.ReadMasterWorkbook();  // one read and one error message for both windows
  } catch (const std::exception& e) {
    masterWorkbook.reset();
    Application::showException(&e);
  }
  // 8
  BuildFanTypeLists();
  // 9, 10
  for (Side* s : {&supply_, &exhaust_}) {
    s->hoodChoice->setText(*s->hoodName);
    s->fanChoice->setText(*s->fanName);
    if (masterWorkbook) {
      BuildHoodList(*s);
      BuildFanList(*s);
    }
    eventguard::run([this, s] { LoadTable(*s); });
  }
}

// ---- table files ----

QByteArray EnergyPlanWindow::EncodeTableFile(const TextGrid& grid) {
  QString text;
  for (int r = 0; r < grid.rowCount(); ++r) {
    for (int c = 0; c < grid.colCount(); ++c) {
      if (c > 0) text += QLatin1Char(',');
      text += QLatin1Char('"') + QString(grid.cell(c, r)).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
              QLatin1Char('"');
    }
    text += QStringLiteral("\r\n");
  }
  return userfile::encode(text, userfile::Encoding::Utf8, true);
}

std::vector<QStringList> EnergyPlanWindow::ReadTableFile(const QString& path) {
  const userfile::Text text = userfile::decode(readAll(path));
  if (!userfile::looksLikeText(text))
    throw fileError(QStringLiteral("ファイル %1 を読み込めません。(%2)"), path, QStringLiteral("テキストファイルではありません"));
  return parseRecords(text.text);
}

void EnergyPlanWindow::LoadTable(Side& s) {
  const QString path = DataPath(s.fileName);
  if (!QFile::exists(path)) return;
  std::vector<QStringList> rows;
  try {
    rows = ReadTableFile(path);
  } catch (...) {
    s.fileLoaded = false;  // the table stays empty: its file must not be replaced by it
    throw;
  }
  if (rows.empty()) return;  // nothing to take, not even a header row
  TextGrid* g = s.grid;
  g->beginUpdate();
  g->setRowCount(int(rows.size()));
  g->clearRowsFrom(0);
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < std::min(int(rows[r].size()), g->colCount()); ++c) g->setCell(c, r, rows[r][c]);
  for (int r = FanListRow::FirstData; r < g->rowCount(); ++r) g->addCheckBox(FanListCol::No, r, false);
  g->endUpdate();
  s.rowsRead = rowsOf(*g);
}

void EnergyPlanWindow::SaveTable(Side& s) {
  if (!s.fileLoaded) return;
  // Unchanged, the file stays byte for byte as it was, whichever encoding and line breaks it has.
  if (!s.rowsRead.isEmpty() && s.rowsRead == rowsOf(*s.grid) && QFile::exists(DataPath(s.fileName))) return;
  writeAll(DataPath(s.fileName), EncodeTableFile(*s.grid));
}

// ---- condition list file ----

void EnergyPlanWindow::LoadPattern() {
  const QString path = DataPath(QStringLiteral("EnergyPattern.dat"));
  if (!QFile::exists(path)) return;
  QByteArray data;
  try {
    data = readAll(path);
  } catch (...) {
    patternReadable_ = false;
    throw;
  }
  const userfile::Text decoded = userfile::decode(data);
  patternEncoding_ = decoded.encoding;
  patternBom_ = decoded.bom;
  patternBytes_ = data;
  QString text = decoded.text;
  // Lines end at CR LF, CR or LF; the break after the last line makes no empty line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const bool lastBreak = text.endsWith(QLatin1Char('\n'));
  if (lastBreak) text.chop(1);
  PatternLines = text.isEmpty() && !lastBreak ? QStringList() : text.split(QLatin1Char('\n'));
  patternRead_ = PatternLines;
}

void EnergyPlanWindow::SavePattern() {
  if (!patternReadable_) return;
  QByteArray data;
  if (PatternLines == patternRead_ && !patternBytes_.isEmpty()) {
    data = patternBytes_;  // the lines as read, in the bytes they were read from
  } else if (!PatternLines.isEmpty()) {
    QString text;
    for (const QString& line : PatternLines) text += line + QStringLiteral("\r\n");
    data = userfile::encode(text, patternEncoding_, patternBom_);
  }
  writeAll(DataPath(QStringLiteral("EnergyPattern.dat")), data);
}

// ---- close and destruction ----

void EnergyPlanWindow::onClose() {
  FormWidth = width();
  FormHeight = height();
  // SelectColWidthList stays as read: the condition tables it belongs to are not built.
  PoolColWidthList = WidthsOf(fanMaster);
  InputColWidthList = WidthsOf(supplyTable);
  OutputColWidthList = WidthsOf(exhaustTable);
}

void EnergyPlanWindow::onDestroy() {
  // 1: the controls' state into the members.
  EnergyWave = fiftyHzRadio->isChecked() ? 0 : 1;
  DesignType = typeOneRadio->isChecked() ? 0 : typeThreeRadio->isChecked() ? 1 : 2;
  EnergyPlan = EnergyPlan == 0 ? 0 : 1;
  EnergyInputFoodName = supplyHoodChoice->text();
  EnergyInputFanName = supplyFanChoice->text();
  EnergyOutputFoodName = exhaustHoodChoice->text();
  EnergyOutputFanName = exhaustFanChoice->text();
  // 2, 3: each file on its own, so that one that cannot be written does not cost the others.
  eventguard::run([this] { SaveTable(supply_); });
  eventguard::run([this] { SaveTable(exhaust_); });
  if (!SettingsUnsaved) eventguard::run([this] { SaveSettings(programDir_ + QStringLiteral("/Tolvernaxis.ini")); });
}
