#include "platform/IniFile.h"

#include "platform/NumText.h"
#include "platform/UserFile.h"

#include <QFile>
#include <stdexcept>
#include <string>
#include <vector>

// Only the narrow (UTF-8) interface is used: no wide-character converter needed. The packaged header
// keeps its template bodies behind SI_IMPLEMENTATION; compiling them here avoids the shared library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// CSimpleIniA compares section and key names ignoring ASCII letter case.
using Ini = CSimpleIniA;

void configure(Ini& ini) {
  ini.SetUnicode(true);
  ini.SetSpaces(false);  // "key=value"
}

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

std::runtime_error saveError(const QString& path, const QString& why) {
  return std::runtime_error(
      QStringLiteral("設定ファイル %1 に書き込めません。(%2)").arg(path, why).toUtf8().toStdString());
}

// The earlier installation wrote its settings in the Windows Japanese code page, and lines it wrote may
// sit beside lines written here in UTF-8: each line is taken in the encoding it decodes in.
QByteArray asUtf8(const QByteArray& data) {
  const userfile::Text whole = userfile::decode(data);
  if (whole.valid && whole.encoding == userfile::Encoding::Utf8) return data;
  if (whole.bom && whole.encoding != userfile::Encoding::Utf8) return whole.text.toUtf8();  // UTF-16
  QList<QByteArray> lines = data.split('\n');
  for (QByteArray& line : lines) line = userfile::decode(line).text.toUtf8();
  return lines.join('\n');
}

}  // namespace

struct IniFile::Impl {
  std::unique_ptr<Ini> ini = std::make_unique<Ini>();
  // Keys written through this object, replayed onto the file as it is on disk when saving, so two
  // objects on the same file (main window and energy window) never undo each other's sections.
  struct Write { std::string section, key, value; };
  std::vector<Write> pending;

  // Loads the file; false when it exists but cannot be read.
  static bool load(const QString& path, Ini& ini) {
    configure(ini);
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = asUtf8(f.readAll());
    return ini.LoadData(data.constData(), size_t(data.size())) >= 0;
  }

  const char* value(const QString& section, const QString& key) const {
    return ini->GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
  }
};

IniFile::IniFile(const QString& path) : impl_(std::make_unique<Impl>()), path_(path) {
  if (!Impl::load(path, *impl_->ini)) impl_->ini->Reset();  // unreadable: every read gives its default
}

IniFile::~IniFile() = default;

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
  const char* v = impl_->value(section, key);
  return v ? QString::fromUtf8(v) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
  const char* v = impl_->value(section, key);
  if (!v) return def;
  bool ok = false;
  const int n = QString::fromUtf8(v).trimmed().toInt(&ok, 10);
  return ok ? n : def;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
  const char* v = impl_->value(section, key);
  double d = 0;
  return v && numtext::tryParse(QString::fromUtf8(v), d) ? d : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
  return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  Impl::Write w{utf8(section), utf8(key), utf8(value)};
  impl_->ini->SetValue(w.section.c_str(), w.key.c_str(), w.value.c_str());
  impl_->pending.push_back(std::move(w));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
  writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
  writeString(section, key, numtext::general(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
  writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() {
  auto merged = std::make_unique<Ini>();
  if (!Impl::load(path_, *merged)) throw saveError(path_, QStringLiteral("読み込みに失敗しました"));
  for (const auto& w : impl_->pending) merged->SetValue(w.section.c_str(), w.key.c_str(), w.value.c_str());

  std::string data;
  if (merged->Save(data, false) < 0) throw saveError(path_, QStringLiteral("内容を作れません"));
  try {
    userfile::replace(path_, QByteArray(data.data(), qsizetype(data.size())));
  } catch (const userfile::WriteError& e) {
    throw saveError(path_, e.reason());
  }

  impl_->ini = std::move(merged);  // now also holds what others wrote meanwhile
  impl_->pending.clear();
}
