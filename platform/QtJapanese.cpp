#include "platform/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <optional>

namespace {
// LC_TIME as it was before useJapaneseDates; nothing when it has not run.
std::optional<std::optional<QByteArray>> keptTimeSetting;
}  // namespace

void useJapaneseDates() {
  if (keptTimeSetting) return;
  keptTimeSetting.emplace(qEnvironmentVariableIsSet("LC_TIME") ? std::optional(qgetenv("LC_TIME")) : std::nullopt);
  // Only the dates: numbers keep the system's conventions.
  qputenv("LC_TIME", "ja_JP.UTF-8");
}

bool installQtJapanese(QCoreApplication& app) {
  if (keptTimeSetting) {
    QLocale::system();  // Qt has read the date conventions by now
    // The office and other programs started from here get the system's own setting back.
    if (*keptTimeSetting) qputenv("LC_TIME", **keptTimeSetting);
    else qunsetenv("LC_TIME");
    std::setlocale(LC_ALL, "");
    keptTimeSetting.reset();
  }
  // Japanese whatever the system's language: every text the users read is Japanese, the kinds of file the
  // file dialog names too. The program's own numbers never go through the default locale.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
