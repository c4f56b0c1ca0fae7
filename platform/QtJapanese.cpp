#include "platform/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <map>
#include <optional>

namespace {
// The settings useJapaneseDatesAndSizes changed, as they were before (nothing: unset); empty when it has
// not run. Made on first use: it may run before the program's globals are made.
std::map<QByteArray, std::optional<QByteArray>>& KeptSettings() {
  static std::map<QByteArray, std::optional<QByteArray>> kept;
  return kept;
}
}  // namespace

void useJapaneseDatesAndSizes() {
  auto& keptSettings = KeptSettings();
  if (!keptSettings.empty()) return;
  // Dates from LC_TIME; the units of sizes from the messages' language (numbers keep LC_NUMERIC's).
  for (const char* name : {"LC_TIME", "LC_MESSAGES"}) {
    keptSettings[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    qputenv(name, "ja_JP.UTF-8");
  }
}

bool installQtJapanese(QCoreApplication& app) {
  if (auto& keptSettings = KeptSettings(); !keptSettings.empty()) {
    QLocale::system();  // Qt has read the conventions by now
    // The office and other programs started from here get the system's own settings back.
    for (const auto& [name, value] : keptSettings) {
      if (value) qputenv(name.constData(), *value);
      else qunsetenv(name.constData());
    }
    std::setlocale(LC_ALL, "");
    keptSettings.clear();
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
