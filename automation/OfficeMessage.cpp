#include "automation/OfficeMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <sys/statvfs.h>
#include <unistd.h>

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

StoreObstacle storeObstacle(const QString& folder) {
  const QByteArray where = QFile::encodeName(folder);
  struct statvfs fs {};
  if (statvfs(where.constData(), &fs) != 0) return StoreObstacle::None;
  if (fs.f_flag & ST_RDONLY) return StoreObstacle::ReadOnlyPlace;
  if (access(where.constData(), W_OK | X_OK) != 0) return StoreObstacle::FolderRefused;
  // The office removes what it could not finish, so the disk need not be quite full afterwards: less
  // than any workbook needs to be written is taken as full.
  constexpr unsigned long long kTooLittle = 16ULL * 1024 * 1024;
  if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kTooLittle || fs.f_favail == 0)
    return StoreObstacle::DiskFull;
  return StoreObstacle::None;
}

QString storeFailure(const QString& chosen, StoreObstacle obstacle, std::optional<bool> oldKept,
                     const QString& reported) {
  const QString file = QDir::toNativeSeparators(chosen);
  const QString folder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath());
  // A reason of the office's own that says what happened wins over what the disk looks like.
  static const QRegularExpression definite(QStringLiteral("Class:(AlreadyExists|Format|WrongFormat|NotSupported)\\b"));
  QString why;
  switch (definite.match(reported).hasMatch() ? StoreObstacle::None : obstacle) {
    case StoreObstacle::DiskFull:
      why = QStringLiteral("保存先のディスク(%1)に空きがありません。不要なファイルを消して空きを作ってから、もう一度操作してください。")
                .arg(folder);
      break;
    case StoreObstacle::ReadOnlyPlace:
      why = QStringLiteral("保存先のフォルダ(%1)は読み取り専用の場所にあるため、書き込めません。別の場所を選んでください。")
                .arg(folder);
      break;
    case StoreObstacle::FolderRefused:
      why = QStringLiteral("保存先のフォルダ(%1)への書き込みが許可されていません。別の場所を選んでください。").arg(folder);
      break;
    case StoreObstacle::None:
      why = plainOfficeReason(reported);
      break;
  }
  QString text = QStringLiteral("ファイル「%1」を保存できませんでした。\n%2").arg(file, why);
  if (oldKept)
    text += *oldKept ? QStringLiteral("\n元のファイルはそのまま残っています。")
                     : QStringLiteral("\n元のファイルは変わってしまいました。内容を確かめてください。");
  return text;
}

}  // namespace automation
