#include "main/steps/RoomsFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/Messages.h"
#include "platform/UserFile.h"

namespace {
constexpr int kCols = RoomCol::Count;  // the file carries every column of the rooms table
constexpr int kRows = 60;
const QString kFilter = QStringLiteral("csv files (*.csv *.CSV)");

QString field(const QString& t) {
  if (t.isEmpty()) return QStringLiteral("\"\"");
  // A line break unquoted would end the line: every later room would move down one row.
  if (t.contains(QLatin1Char('"')) || t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('\r')) ||
      t.contains(QLatin1Char('\n'))) {
    QString q = t;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + q + QStringLiteral("\"");
  }
  return t;
}

// Plan 3 hides the target and DK columns; the file always carries all eight.
struct ShowHiddenColumns {
  MainWindow& f;
  bool plan3;
  explicit ShowHiddenColumns(MainWindow& form) : f(form), plan3(form.PlanTypeFlag == 3) {
    f.roomsTable->beginUpdate();
    if (plan3) {
      f.roomsTable->setColHidden(RoomCol::Ventilated, false);
      f.roomsTable->setColHidden(RoomCol::Dk, false);
    }
  }
  ~ShowHiddenColumns() {
    if (plan3) {
      f.roomsTable->setColHidden(RoomCol::Ventilated, true);
      f.roomsTable->setColHidden(RoomCol::Dk, true);
    }
    f.roomsTable->endUpdate();
  }
};
}  // namespace

RoomsFile::RoomsFile(MainWindow& form) : f(form) {
  QObject::connect(f.saveRoomsButton, &QPushButton::clicked, &f, [this] { saveRoomsFile(); });
  QObject::connect(f.openRoomsButton, &QPushButton::clicked, &f, [this] { loadRoomsFile(); });
}

QString RoomsFile::Folder() const { return f.ProgramDir + QStringLiteral("/居室設計履歴"); }

QString RoomsFile::WithCsvExtension(const QString& chosen) {
  if (chosen.contains(QStringLiteral(".csv")) || chosen.contains(QStringLiteral(".CSV"))) return chosen;
  return chosen + QStringLiteral(".csv");
}

QByteArray RoomsFile::Encode(const std::vector<QStringList>& lines) {
  QByteArray out("\xEF\xBB\xBF");
  for (const QStringList& line : lines) {
    QStringList fields;
    for (const QString& t : line) fields << field(t);
    out += fields.join(QLatin1Char(',')).toUtf8();
    out += "\r\n";
  }
  return out;
}

std::vector<QStringList> RoomsFile::Decode(const QByteArray& bytes) {
  int unclosed = 0;
  return Parse(userfile::decode(bytes).text, unclosed);
}

std::optional<std::vector<QStringList>> RoomsFile::Read(const QByteArray& bytes, QString& why) {
  const userfile::Text text = userfile::decode(bytes);
  if (!userfile::looksLikeText(text)) {
    why = QStringLiteral("テキストファイルではありません");
    return std::nullopt;
  }
  int unclosed = 0;
  std::vector<QStringList> lines = Parse(text.text, unclosed);
  // Everything after a quote that never closes would run together into one field.
  if (unclosed > 0) {
    why = QStringLiteral("%1 行目で始まる「\"」が閉じられていません").arg(unclosed);
    return std::nullopt;
  }
  if (std::none_of(lines.begin(), lines.end(), [](const QStringList& l) { return l.size() == kCols; })) {
    why = QStringLiteral("%1項目の行がありません").arg(kCols);
    return std::nullopt;
  }
  return lines;
}

std::vector<QStringList> RoomsFile::Parse(const QString& text, int& unclosed) {
  std::vector<QStringList> lines;
  QStringList fields;
  QString cur;
  bool quoted = false, any = false;
  int line = 1, quoteLine = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) { cur += c; ++i; }
        else quoted = false;
      } else {
        cur += c;
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))))
          ++line;
      }
      continue;
    }
    if (c == QLatin1Char('"')) { quoted = true; any = true; quoteLine = line; }
    else if (c == QLatin1Char(',')) { fields << cur; cur.clear(); any = true; }
    else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
      ++line;
      fields << cur;
      lines.push_back(fields);
      fields.clear();
      cur.clear();
      any = false;
    } else { cur += c; any = true; }
  }
  if (any || !cur.isEmpty() || !fields.isEmpty()) { fields << cur; lines.push_back(fields); }
  unclosed = quoted ? quoteLine : 0;
  return lines;
}

void RoomsFile::saveRoomsFile() {
  const QString chosen = msg::saveFile(QStringLiteral("ファイルを保存する"), Folder(), kFilter);
  if (chosen.isEmpty()) return;
  const QString path = WithCsvExtension(chosen);
  if (QFileInfo::exists(path) &&
      msg::box(QStringLiteral("同じファイルがありますが、上書きしてもよろしいですか？"), QStringLiteral("確認"),
               msg::Buttons::OkCancel, msg::Icon::Question) != msg::Answer::Ok)
    return;
  std::vector<QStringList> lines;
  {
    ShowHiddenColumns shown(f);
    TextGrid* staging = f.roomsFileTable;
    staging->clearRowsFrom(0);
    staging->setColCount(kCols);
    staging->setRowCount(kRows);
    for (int r = RoomRow::FirstData; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) staging->setCell(c, r, f.roomsTable->cell(c, r));
    for (int r = 0; r < kRows; ++r) {
      QStringList line;
      for (int c = 0; c < kCols; ++c) line << staging->cell(c, r);
      lines.push_back(line);
    }
  }
  try {
    userfile::replace(path, Encode(lines));
  } catch (const userfile::WriteError& e) {
    throw std::runtime_error(
        QStringLiteral("ファイル %1 を保存できませんでした。(%2)").arg(path, e.reason()).toStdString());
  }
}

void RoomsFile::loadRoomsFile() {
  const QString path = msg::openFile(QStringLiteral("ファイルを開く"), Folder(), kFilter);
  if (path.isEmpty()) return;
  QString why;
  const std::optional<QByteArray> read = userfile::read(path, why);
  if (!read)
    throw std::runtime_error(QStringLiteral("ファイル %1 を開けませんでした。(%2)").arg(path, why).toStdString());
  const QByteArray& bytes = *read;
  if (bytes.isEmpty() || bytes == QByteArray("\xEF\xBB\xBF"))
    throw std::runtime_error(QStringLiteral("ファイル %1 を開けませんでした。(ファイルが空です)").arg(path).toStdString());
  const std::optional<std::vector<QStringList>> lines = Read(bytes, why);
  if (!lines)
    throw std::runtime_error(
        QStringLiteral("ファイル %1 は居室の保存ファイルではないため、開けません。(%2)").arg(path, why).toStdString());
  // The staging table is emptied whole: a cell the file does not supply becomes empty in the rooms table.
  TextGrid* staging = f.roomsFileTable;
  staging->setColCount(kCols);
  staging->setRowCount(kRows);
  staging->clearRowsFrom(0);
  for (int r = 0; r < kRows && r < static_cast<int>(lines->size()); ++r)
    for (int c = 0; c < kCols && c < (*lines)[r].size(); ++c) staging->setCell(c, r, (*lines)[r][c]);
  ShowHiddenColumns shown(f);
  for (int r = RoomRow::FirstData; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) f.roomsTable->setCell(c, r, staging->cell(c, r));
}
