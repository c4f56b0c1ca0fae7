#include "platform/IniFile.h"

#include "platform/NumText.h"
#include "platform/UserFile.h"

#include <QFileInfo>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

std::runtime_error saveError(const QString& path, const QString& why) {
  return std::runtime_error(
      QStringLiteral("設定ファイル %1 に書き込めません。(%2)").arg(path, why).toUtf8().toStdString());
}

// The earlier installation wrote its settings in the Windows Japanese code page, and lines it wrote may
// sit beside lines written here in UTF-8: each line is taken in the encoding it decodes in.
QStringList linesOf(const QByteArray& data) {
  QString text;
  const userfile::Text whole = userfile::decode(data);
  const bool utf16 = whole.bom && whole.encoding != userfile::Encoding::Utf8;
  if ((whole.valid && whole.encoding == userfile::Encoding::Utf8) || utf16) {
    text = whole.text;
  } else {
    QStringList decoded;
    for (const QByteArray& line : data.split('\n')) decoded << userfile::decode(line).text;
    text = decoded.join(QLatin1Char('\n'));
  }
  // A stray NUL byte (a crash while the file was written) is dropped: every setting after it still counts.
  text.remove(QChar(0));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "[name]": the name, or nothing for any other line.
std::optional<QString> sectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
  const qsizetype close = t.indexOf(QLatin1Char(']'));
  if (close < 0) return std::nullopt;
  return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
  const QString t = line.trimmed();
  return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// The key of a "key=value" line, or nothing for a line that holds none (kept as it is, never a key).
std::optional<QString> keyOf(const QString& line) {
  if (isComment(line) || sectionOf(line)) return std::nullopt;
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  if (eq <= 0) return std::nullopt;
  const QString key = line.left(eq).trimmed();
  if (key.isEmpty()) return std::nullopt;
  return key;
}

bool quotedPair(const QString& v) {
  return v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
}

// The value as the settings read it: blanks around it dropped, then one pair of surrounding quotes.
QString valueOf(const QString& line) {
  QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
  if (quotedPair(v)) v = v.mid(1, v.size() - 2);
  return v;
}

// The text written for a value so that valueOf() gives it back: a line break would start a new line
// (a stray key or section), so each becomes a blank; blanks at either end or quotes around the whole
// would be dropped on reading, so such a value gets a pair of quotes of its own.
QString written(QString value) {
  value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace() || quotedPair(value)))
    return QLatin1Char('"') + value + QLatin1Char('"');
  return value;
}

// The file as lines, edited in place: whatever the settings do not know stays as it was written.
struct Lines {
  QStringList lines;

  // Index of the line holding section.key: the first such key of the first section that has it.
  qsizetype find(const QString& section, const QString& key) const {
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (const auto s = sectionOf(lines[i])) {
        inside = sameName(*s, section);
        continue;
      }
      if (!inside) continue;
      const auto k = keyOf(lines[i]);
      if (k && sameName(*k, key)) return i;
    }
    return -1;
  }

  std::optional<QString> value(const QString& section, const QString& key) const {
    const qsizetype i = find(section, key);
    if (i < 0) return std::nullopt;
    return valueOf(lines[i]);
  }

  void set(const QString& section, const QString& key, const QString& value) {
    const qsizetype i = find(section, key);
    if (i >= 0) {  // spelt as it was
      lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + written(value);
      return;
    }
    const QString line = key + QLatin1Char('=') + written(value);
    // A new key goes after the last non-blank line of the first section of that name.
    qsizetype at = -1;
    for (qsizetype j = 0; j < lines.size(); ++j) {
      const auto s = sectionOf(lines[j]);
      if (at < 0) {
        if (s && sameName(*s, section)) at = j + 1;
        continue;
      }
      if (s) break;
      if (!lines[j].trimmed().isEmpty()) at = j + 1;
    }
    if (at >= 0) {
      lines.insert(at, line);
      return;
    }
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
  }

  QByteArray bytes() const { return lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }
};

}  // namespace

struct IniFile::Impl {
  Lines file;
  QString readError;
  // Keys written through this object, replayed onto the file as it is on disk when saving, so two
  // objects on the same file (main window and energy window) never undo each other's sections.
  struct Write { QString section, key, value; };
  std::vector<Write> pending;

  // The file's lines; nothing, with why, when it exists but cannot be read.
  static std::optional<Lines> load(const QString& path, QString& why) {
    const std::optional<QByteArray> data = userfile::read(path, why);
    if (!data) {
      if (!QFileInfo::exists(path)) return Lines{};  // a link to a file not made yet counts as missing too
      return std::nullopt;
    }
    return Lines{linesOf(*data)};
  }
};

IniFile::IniFile(const QString& path) : impl_(std::make_unique<Impl>()), path_(path) {
  QString why;
  if (std::optional<Lines> lines = Impl::load(path, why)) {
    impl_->file = *std::move(lines);
  } else {  // every read gives its default
    impl_->readError = QStringLiteral("設定ファイル %1 を読み込めません。(%2)").arg(path, why);
  }
}

IniFile::~IniFile() = default;

const QString& IniFile::readError() const { return impl_->readError; }

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
  return impl_->file.value(section, key).value_or(def);
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
  const std::optional<QString> v = impl_->file.value(section, key);
  if (!v) return def;
  bool ok = false;
  const int n = v->trimmed().toInt(&ok, 10);
  return ok ? n : def;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const {
  const std::optional<QString> v = impl_->file.value(section, key);
  double d = 0;
  return v && numtext::tryParse(*v, d) ? d : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
  return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
  impl_->file.set(section, key, value);
  impl_->pending.push_back({section, key, value});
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
  QString why;
  std::optional<Lines> merged = Impl::load(path_, why);
  if (!merged) throw saveError(path_, why);
  for (const auto& w : impl_->pending) merged->set(w.section, w.key, w.value);
  try {
    userfile::replace(path_, merged->bytes());
  } catch (const userfile::WriteError& e) {
    throw saveError(path_, e.reason());
  }
  impl_->file = *std::move(merged);  // now also holds what others wrote meanwhile
  impl_->pending.clear();
}
