#pragma once
#include <QString>
#include <memory>

// INI file with the semantics the settings rely on: sections and keys ignore letter case; a missing
// file, section or key, or a value not of its type, reads as the default; writing changes only the keys
// written and keeps every other section and key; UTF-8 (a file in the Windows Japanese code page is read
// too); save() replaces the file through a temporary file and a rename, so a crash never leaves it
// truncated, keeping its permissions and symbolic link and refusing a read-only file. Save errors throw
// std::runtime_error with a Japanese message that names the file.
class IniFile {
 public:
  explicit IniFile(const QString& path);  // reads the file when it exists
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  QString readString(const QString& section, const QString& key, const QString& def) const;
  int readInteger(const QString& section, const QString& key, int def) const;
  double readFloat(const QString& section, const QString& key, double def) const;
  bool readBool(const QString& section, const QString& key, bool def) const;  // any non-zero integer is true

  void writeString(const QString& section, const QString& key, const QString& value);
  void writeInteger(const QString& section, const QString& key, int value);
  void writeFloat(const QString& section, const QString& key, double value);  // general number format
  void writeBool(const QString& section, const QString& key, bool value);     // "1" / "0"

  void save();  // writes the file (temporary file + rename)
  const QString& path() const { return path_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  QString path_;
};
