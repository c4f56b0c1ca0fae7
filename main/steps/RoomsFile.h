#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class MainWindow;

// Saving and opening the rooms table as a comma-separated UTF-8 file.
class RoomsFile {
 public:
  explicit RoomsFile(MainWindow& form);
  void saveRoomsFile();  // "保存"
  void loadRoomsFile();  // "開く"
  QString Folder() const;  // "居室設計履歴" in the program's folder

  // The file format, both ways: BOM, CRLF after every line, fields quoted only when needed ("" for empty).
  static QByteArray Encode(const std::vector<QStringList>& lines);
  static std::vector<QStringList> Decode(const QByteArray& bytes);
  // The lines of a rooms file, or nothing with why (plain Japanese) when the bytes are plainly not one:
  // not text, a quoted field that never closes, or no line of eight fields.
  static std::optional<std::vector<QStringList>> Read(const QByteArray& bytes, QString& why);
  // The name the file is written under: ".csv" appended unless the name holds ".csv" or ".CSV".
  static QString WithCsvExtension(const QString& chosen);

 private:
  // unclosed: the line where a quoted field began that the text never closes, else 0.
  static std::vector<QStringList> Parse(const QString& text, int& unclosed);
  MainWindow& f;
};
