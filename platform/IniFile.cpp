#include "platform/IniFile.h"

#include "platform/Cp932Fold.h"
#include "platform/NumText.h"
#include "platform/UserFile.h"

#include <QFile>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include <cerrno>
#include <sys/stat.h>

namespace {

std::runtime_error saveError(const QString& path, const QString& why) {
  return std::runtime_error(
      QStringLiteral("設定ファイル %1 に書き込めません。(%2)").arg(path, why).toUtf8().toStdString());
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

// Calls add(start, length, length of the end) for each line of seq, ended by "\r\n", "\n", "\r" or
// nothing at the very end.
template <typename Seq, typename Add>
void eachLine(const Seq& seq, Add add) {
  using Unit = typename Seq::value_type;
  qsizetype start = 0;
  for (qsizetype i = 0; i < seq.size(); ++i) {
    if (seq[i] != Unit(u'\r') && seq[i] != Unit(u'\n')) continue;
    const qsizetype end = seq[i] == Unit(u'\r') && i + 1 < seq.size() && seq[i + 1] == Unit(u'\n') ? 2 : 1;
    add(start, i - start, end);
    i += end - 1;
    start = i + 1;
  }
  if (start < seq.size()) add(start, seq.size() - start, 0);
}

// One line of the file: its bytes as they were read (kept unless the line changes), its end ("\r\n",
// "\n", "\r" or none for the last line), and its text for the settings to read.
struct Line {
  QString text;
  QByteArray raw, end;
  bool changed = false;
};

// The file as lines, edited in place: whatever the settings do not know stays as it was written, byte
// for byte. The encoding is decided once for the whole file (a byte-order mark, else UTF-8 when the whole
// file is valid UTF-8, else the Windows Japanese code page in which the earlier installation wrote its
// settings), and changed lines are written in it.
struct Lines {
  std::vector<Line> lines;
  userfile::Encoding encoding = userfile::Encoding::Utf8;
  bool bom = false;

  static Lines of(const QByteArray& data) {
    Lines f;
    const userfile::Text whole = userfile::decode(data);
    f.encoding = whole.encoding;
    f.bom = whole.bom;
    const auto add = [&f](QString text, QByteArray raw, QByteArray end) {
      // A stray NUL byte (a crash while the file was written) is dropped: every setting after it counts.
      text.remove(QChar(0));
      f.lines.push_back({text, raw, end});
    };
    if (whole.bom && whole.encoding != userfile::Encoding::Utf8) {
      // Two bytes a character: lines are found in the text, and the same text gives the same bytes.
      const QString& t = whole.text;
      eachLine(t, [&](qsizetype at, qsizetype length, qsizetype endLength) {
        add(t.mid(at, length), userfile::encode(t.mid(at, length), f.encoding, false),
            userfile::encode(t.mid(at + length, endLength), f.encoding, false));
      });
      return f;
    }
    // One-byte line ends never occur inside a character of UTF-8 or of the Japanese code page.
    const QByteArray body = f.bom ? data.mid(3) : data;
    eachLine(body, [&](qsizetype at, qsizetype length, qsizetype endLength) {
      add(f.decoded(body.mid(at, length)), body.mid(at, length), body.mid(at + length, endLength));
    });
    return f;
  }

  QString decoded(const QByteArray& raw) const { return userfile::decode(raw, encoding).text; }

  // The text as it reads back once written: the Japanese code page gives the characters Windows folds
  // (〜 typed on Linux) as the ones its codes stand for (～).
  QString readBack(const QString& text) const {
    return encoding == userfile::Encoding::Cp932 ? userfile::cp932Folded(text) : text;
  }

  // The line's bytes in the file's encoding; nothing, with the first character it cannot hold, when
  // the bytes would read back as other text.
  std::optional<QByteArray> encoded(const QString& text, QString& unwritable) const {
    const QByteArray raw = userfile::encode(text, encoding, false);
    const userfile::Text back = userfile::decode(raw, encoding);
    if (back.valid && back.text == readBack(text)) return raw;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QString c = text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
      const userfile::Text one = userfile::decode(userfile::encode(c, encoding, false), encoding);
      if (!one.valid || one.text != readBack(c)) {
        unwritable = c;
        break;
      }
      i += c.size() - 1;
    }
    return std::nullopt;
  }

  // The end written after a new line: the one the file already uses.
  QByteArray newline() const {
    for (const Line& l : lines)
      if (!l.end.isEmpty()) return l.end;
    return userfile::encode(QStringLiteral("\n"), encoding, false);
  }

  // Index of the line holding section.key: the first such key of the first section that has it.
  qsizetype find(const QString& section, const QString& key) const {
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (const auto s = sectionOf(lines[i].text)) {
        inside = sameName(*s, section);
        continue;
      }
      if (!inside) continue;
      const auto k = keyOf(lines[i].text);
      if (k && sameName(*k, key)) return qsizetype(i);
    }
    return -1;
  }

  std::optional<QString> value(const QString& section, const QString& key) const {
    const qsizetype i = find(section, key);
    if (i < 0) return std::nullopt;
    return valueOf(lines[size_t(i)].text);
  }

  void insert(qsizetype at, const QString& text) {
    const QByteArray end = newline();
    if (at > 0 && lines[size_t(at - 1)].end.isEmpty()) lines[size_t(at - 1)].end = end;
    lines.insert(lines.begin() + at, Line{text, {}, end, true});
  }

  void set(const QString& section, const QString& key, const QString& value) {
    const qsizetype i = find(section, key);
    if (i >= 0) {
      Line& l = lines[size_t(i)];
      if (valueOf(l.text) == value) return;  // as it reads already: the line keeps its bytes
      // The key spelt as it was.
      l.text = l.text.left(l.text.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + written(value);
      l.changed = true;
      return;
    }
    const QString line = key + QLatin1Char('=') + written(value);
    // A new key goes after the last non-blank line of the first section of that name.
    qsizetype at = -1;
    for (size_t j = 0; j < lines.size(); ++j) {
      const auto s = sectionOf(lines[j].text);
      if (at < 0) {
        if (s && sameName(*s, section)) at = qsizetype(j) + 1;
        continue;
      }
      if (s) break;
      if (!lines[j].text.trimmed().isEmpty()) at = qsizetype(j) + 1;
    }
    if (at >= 0) {
      insert(at, line);
      return;
    }
    if (!lines.empty() && !lines.back().text.trimmed().isEmpty()) insert(qsizetype(lines.size()), QString());
    insert(qsizetype(lines.size()), QLatin1Char('[') + section + QLatin1Char(']'));
    insert(qsizetype(lines.size()), line);
  }

  // The file's bytes; nothing, with the first character the file's encoding cannot hold, when a changed
  // line holds one.
  std::optional<QByteArray> bytes(QString& unwritable) const {
    QByteArray out;
    if (bom) out = userfile::encode(QString(), encoding, true);
    for (const Line& l : lines) {
      if (!l.changed) {
        out += l.raw + l.end;
        continue;
      }
      const std::optional<QByteArray> raw = encoded(l.text, unwritable);
      if (!raw) return std::nullopt;
      out += *raw + l.end;
    }
    return out;
  }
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
      // A link to a file not made yet counts as missing too; links in a circle do not.
      struct stat st {};
      if (stat(QFile::encodeName(path).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return Lines{};
      return std::nullopt;
    }
    return Lines::of(*data);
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

QString IniFile::save(const LabelOf& labelOf) {
  QString why;
  std::optional<Lines> merged = Impl::load(path_, why);
  if (!merged) throw saveError(path_, why);
  // A value the file's code page cannot hold keeps what the file has; every other value is written.
  QStringList unkept;
  const auto& pending = impl_->pending;
  for (size_t i = 0; i < pending.size(); ++i) {
    const auto& w = pending[i];
    size_t last = i;
    for (size_t j = i + 1; j < pending.size(); ++j)
      if (sameName(pending[j].section, w.section) && sameName(pending[j].key, w.key)) last = j;
    QString c;
    if (!merged->encoded(pending[last].value, c)) {
      if (last == i) {
        const QString label = labelOf ? labelOf(w.section, w.key) : QString();
        unkept << QStringLiteral("・%1(「%2」を書けません)").arg(label.isEmpty() ? w.key : label, c);
      }
      continue;
    }
    merged->set(w.section, w.key, w.value);
  }
  QString unwritable;
  const std::optional<QByteArray> bytes = merged->bytes(unwritable);
  if (!bytes)
    throw saveError(path_, QStringLiteral("このファイルの文字コードでは「%1」を書けません").arg(unwritable));
  try {
    userfile::replace(path_, *bytes);
  } catch (const userfile::WriteError& e) {
    throw saveError(path_, e.reason());
  }
  impl_->file = *std::move(merged);  // now also holds what others wrote meanwhile
  impl_->pending.clear();
  if (unkept.isEmpty()) return {};
  return QStringLiteral("設定ファイル %1 の文字コードでは書けない文字があるため、次の設定は保存せず、前の値のままにしました。\n%2")
      .arg(path_, unkept.join(QLatin1Char('\n')));
}
