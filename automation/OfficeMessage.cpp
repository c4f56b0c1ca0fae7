#include "automation/OfficeMessage.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace automation {

QString plainOfficeReason(const QString& reported) {
  // The office's error classes ("Error Area:Sfx Class:AlreadyExists Code:10"), in the user's words.
  static const struct {
    const char* officeClass;
    const char* words;
  } kClasses[] = {
      {"AlreadyExists", "同じ名前のファイルが表計算アプリケーションで開かれているか、すでにあります。"},
      {"NotExists", "ファイルまたはフォルダが見つかりません。"},
      {"Access", "ファイルにアクセスできません(権限がないか、ほかのアプリケーションが使っています)。"},
      {"Write", "ファイルに書き込めません。"},
      {"Read", "ファイルを読み込めません。"},
      {"Format", "ファイルの形式が正しくありません。"},
      {"WrongFormat", "ファイルの形式が正しくありません。"},
      {"NotSupported", "表計算アプリケーションはこの操作に対応していません。"},
      {"General", "表計算アプリケーションで思わぬエラーが起きました。"},
  };
  const QRegularExpressionMatch kind = QRegularExpression(QStringLiteral("Class:(\\w+)")).match(reported);
  if (kind.hasMatch())
    for (const auto& c : kClasses)
      if (kind.captured(1) == QLatin1String(c.officeClass)) return QString::fromUtf8(c.words);
  if (reported.contains(QLatin1String("type detection failed")) || reported.contains(QLatin1String("Unsupported URL")))
    return QStringLiteral("ファイルの形式を判別できません。");

  // Anything else: what the office said, with the real paths and without where in its code it was said.
  QString text = reported;
  static const QRegularExpression url(QStringLiteral("<?(file:///[^\\s>]*)>?"));
  for (QRegularExpressionMatchIterator it = url.globalMatch(reported); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    text.replace(m.captured(0), QDir::toNativeSeparators(QUrl::fromEncoded(m.captured(1).toUtf8()).toLocalFile()));
  }
  text.remove(QRegularExpression(QStringLiteral("\\s*at \\S+\\.(cxx|hxx|cpp|h|c):\\d+")));
  text = text.trimmed();
  if (text.isEmpty()) return QStringLiteral("表計算アプリケーションが理由を示しませんでした。");
  return QStringLiteral("表計算アプリケーションからの報告: ") + text;
}

}  // namespace automation
