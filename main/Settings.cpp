/*
 * Reads and writes the settings members of MainWindow through IniFile, in the sections Customer
 * and SetUp, and converts path settings between their stored form and the form the program uses.
 * LoadSettings turns stored paths into absolute ones through ProgramPath and falls back to fixed
 * places inside the program folder when a path is empty. SaveSettings turns the paths back through
 * SettingOfPath and hands settingLabel to the save. The key names here must match those in
 * SettingLabels, or a notice about a key gets no label.
 */
#include "main/MainWindow.h"

#include <QDir>

#include "platform/ErrorDisplay.h"
#include "main/SettingLabels.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

#include <stdexcept>

namespace {
const QString kCustomer = QStringLiteral("Customer");
const QString kSetUp = QStringLiteral("SetUp");
}

// Empty and absolute settings come back unchanged; otherwise the setting is joined to ProgramDir
// and cleaned. For example, with ProgramDir "/opt/app", "MasterData/m.xls" gives
// "/opt/app/MasterData/m.xls" and "../x" gives "/opt/x".
QString MainWindow::ProgramPath(const QString& setting) const {
  if (setting.isEmpty() || QDir::isAbsolutePath(setting)) return setting;
  return QDir::cleanPath(ProgramDir + QLatin1Char('/') + setting);
}

// Relative to the program folder when inside it, so that a copied program folder uses its own master
// and templates; a path elsewhere stays as it is.
QString MainWindow::SettingOfPath(const QString& path) const {
  // The prefix test below is only meaningful when both paths are absolute, so any other pair keeps
  // the path as given.
  if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(ProgramDir)) return path;
  const QString clean = QDir::cleanPath(path);
  // ProgramPath turns "." back into the program folder, since cleaning "/opt/app/." gives
  // "/opt/app".
  if (clean == ProgramDir) return QStringLiteral(".");
  // The trailing slash stops "/opt/application/x" from matching ProgramDir "/opt/app";
  // "/opt/app/MasterData/m.xls" becomes "MasterData/m.xls".
  const QString inside = ProgramDir.endsWith(QLatin1Char('/')) ? ProgramDir : ProgramDir + QLatin1Char('/');
  return clean.startsWith(inside) ? clean.mid(inside.size()) : path;
}

void MainWindow::LoadSettings(const QString& path) {
  IniFile ini(path);
  // Each read falls back to its default when the key is missing, so a run without a settings file
  // starts from these values.
  FrequencyFlag = ini.readInteger(kCustomer, QStringLiteral("FrequencyFlag"), 0);
  Ventilation = ini.readFloat(kCustomer, QStringLiteral("Ventilation"), 0);
  PlanTypeFlag = ini.readInteger(kCustomer, QStringLiteral("PlanTypeFlag"), 0);
  FanSwitch = ini.readBool(kCustomer, QStringLiteral("FanSwitch"), true);
  FanUpType = ini.readInteger(kCustomer, QStringLiteral("FanUpType"), 0);

  AutoInputFlag = ini.readBool(kSetUp, QStringLiteral("AutoInputFlag"), true);
  AutoPrintSaveFlag = ini.readBool(kSetUp, QStringLiteral("AutoPrintSaveFlag"), true);
  // A missing or empty stored path stays empty through ProgramPath and is replaced by the default
  // location below.
  MasterDirectory = ProgramPath(ini.readString(kSetUp, QStringLiteral("MasterDirectory"), QString()));
  if (MasterDirectory.isEmpty())
    MasterDirectory = ProgramDir + QStringLiteral("/MasterData/Tolvernaxis_Master.xls");
  PrintFileDirectory = ProgramPath(ini.readString(kSetUp, QStringLiteral("PrintFileDirectory"), QString()));
  if (PrintFileDirectory.isEmpty()) PrintFileDirectory = ProgramDir + QStringLiteral("/印刷用雛形ファイル");
  AirPocketFlag = ini.readInteger(kSetUp, QStringLiteral("AirPocketFlag"), 1);
  MasterPassword = ini.readString(kSetUp, QStringLiteral("MasterPassword"), QStringLiteral("qzv"));
  ElectricPrice = ini.readInteger(kSetUp, QStringLiteral("ElectricPrice"), 27);
  for (int i = 0; i < 4; ++i) NeedAirCount[i] = ini.readFloat(kSetUp, QStringLiteral("NeedAirCount%1").arg(i), 0);
  for (int i = 0; i < 5; ++i) MasterMemo[i] = ini.readString(kSetUp, QStringLiteral("MasterMemo%1").arg(i), QString());
  // The start goes on with the defaults, as without a file; the file itself is left alone.
  if (!ini.readError().isEmpty()) {
    // The read error is wrapped in a std::runtime_error only because showException takes an
    // exception pointer; loading is not stopped.
    const std::runtime_error e(ini.readError().toStdString());
    Application::showException(&e);
  }
}

void MainWindow::SaveSettings(const QString& path) {
  IniFile ini(path);
  ini.writeInteger(kCustomer, QStringLiteral("FrequencyFlag"), FrequencyFlag);
  ini.writeFloat(kCustomer, QStringLiteral("Ventilation"), Ventilation);
  ini.writeInteger(kCustomer, QStringLiteral("PlanTypeFlag"), PlanTypeFlag);
  ini.writeBool(kCustomer, QStringLiteral("FanSwitch"), FanSwitch);
  ini.writeInteger(kCustomer, QStringLiteral("FanUpType"), FanUpType);

  ini.writeBool(kSetUp, QStringLiteral("AutoInputFlag"), AutoInputFlag);
  ini.writeBool(kSetUp, QStringLiteral("AutoPrintSaveFlag"), AutoPrintSaveFlag);
  ini.writeString(kSetUp, QStringLiteral("MasterDirectory"), SettingOfPath(MasterDirectory));
  ini.writeString(kSetUp, QStringLiteral("PrintFileDirectory"), SettingOfPath(PrintFileDirectory));
  ini.writeInteger(kSetUp, QStringLiteral("AirPocketFlag"), AirPocketFlag);
  ini.writeString(kSetUp, QStringLiteral("MasterPassword"), MasterPassword);
  ini.writeInteger(kSetUp, QStringLiteral("ElectricPrice"), ElectricPrice);
  for (int i = 0; i < 4; ++i) ini.writeFloat(kSetUp, QStringLiteral("NeedAirCount%1").arg(i), NeedAirCount[i]);
  for (int i = 0; i < 5; ++i) ini.writeString(kSetUp, QStringLiteral("MasterMemo%1").arg(i), MasterMemo[i]);
  // The save gets settingLabel to name the affected settings; a non-empty returned text is shown
  // as a warning, and the values in memory stay as they are.
  const QString notice = ini.save(settingLabel);
  if (!notice.isEmpty()) msg::box(notice, QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Warning);
}
