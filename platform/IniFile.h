#pragma once
#include <QString>
#include <functional>
#include <memory>

// INI file with the semantics the settings rely on: sections and keys ignore letter case; a missing
// file, section or key, or a value not of its type, reads as the default; of a key written twice the
// first counts; a value loses the blanks and one pair of quotes around it; writing changes only the keys
// written and keeps every other line byte for byte (comments, lines that are no key, other sections); a
// value never puts a line break into the file; the file's encoding is found once for the whole file
// (UTF-8, or the Windows Japanese code page of the earlier installation) and changed lines are written
// in it (characters that Windows folds into its Japanese code page, such as 〜, with the codes Windows
// writes for them); save() replaces the file through a temporary file and a rename, so a crash never leaves it
// truncated, keeping its permissions and symbolic link and refusing a read-only file. Save errors throw
// std::runtime_error with a Japanese message that names the file.
class IniFile {
 public:
  explicit IniFile(const QString& path);  // reads the file when it exists
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  // Why a file that exists could not be read (a pipe, a device, too large, no permission): a message
  // naming the file, for the caller to show; empty when it was read or is missing. Every read then
  // gives its default.
  const QString& readError() const;

  QString readString(const QString& section, const QString& key, const QString& def) const;
  int readInteger(const QString& section, const QString& key, int def) const;
  double readFloat(const QString& section, const QString& key, double def) const;
  bool readBool(const QString& section, const QString& key, bool def) const;  // any non-zero integer is true

  void writeString(const QString& section, const QString& key, const QString& value);
  void writeInteger(const QString& section, const QString& key, int value);
  void writeFloat(const QString& section, const QString& key, double value);  // general number format
  void writeBool(const QString& section, const QString& key, bool value);     // "1" / "0"

  // Writes the file (temporary file + rename). A value the file's encoding cannot hold is not written
  // (the file keeps the value it had) and costs no other value: the answer then names each such setting
  // and its character, plain Japanese for the caller to show; empty when every value was written. A
  // setting is named by labelOf(section, key) when that gives a text, else by its key.
  using LabelOf = std::function<QString(const QString& section, const QString& key)>;
  QString save(const LabelOf& labelOf = {});
  const QString& path() const { return path_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  QString path_;
};
