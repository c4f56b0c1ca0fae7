#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TFormMain;

// Saving and opening the rooms table as a comma-separated UTF-8 file.
class RoomsFile {
 public:
  explicit RoomsFile(TFormMain& form);
  void Button19Click();  // "保存"
  void Button20Click();  // "開く"
  QString Folder() const;  // "居室設計履歴" in the program's folder

  // The file format, both ways: BOM, CRLF after every line, fields quoted only when needed ("" for empty).
  static QByteArray Encode(const std::vector<QStringList>& lines);
  static std::vector<QStringList> Decode(const QByteArray& bytes);
  // The name the file is written under: ".csv" appended unless the name holds ".csv" or ".CSV".
  static QString WithCsvExtension(const QString& chosen);

 private:
  TFormMain& f;
};
