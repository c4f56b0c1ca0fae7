/*
 * Builds, once per run, a hash from "section/key" to the label the user sees for that setting, and
 * answers lookups from it. The keys cover the customer page, the general and administrator's
 * settings, and the energy window. Each numbered setting gets one entry per index, and its label
 * counts rows from 1. A key that is not listed gives an empty string, because QHash::value returns
 * a default-constructed QString.
 */
#include "main/SettingLabels.h"

#include <QHash>

namespace {
QHash<QString, QString> makeLabels() {
  QHash<QString, QString> l;
  // The section and key are joined with '/', the same join settingLabel uses for its lookup, so
  // both must keep the same separator.
  const auto add = [&l](const char* section, const QString& key, const QString& label) {
    l.insert(QLatin1String(section) + QLatin1Char('/') + key, label);
  };
  // The customer page.
  add("Customer", QStringLiteral("FrequencyFlag"), QStringLiteral("定格周波数"));
  add("Customer", QStringLiteral("Ventilation"), QStringLiteral("必要換気回数"));
  add("Customer", QStringLiteral("PlanTypeFlag"), QStringLiteral("換気システムの種類"));
  add("Customer", QStringLiteral("FanSwitch"), QStringLiteral("排気ファン本体スイッチの有無"));
  add("Customer", QStringLiteral("FanUpType"), QStringLiteral("排気ファン風量アップタイプの種類"));
  // The general and the administrator's settings.
  add("SetUp", QStringLiteral("AutoPrintSaveFlag"), QStringLiteral("一般設定の「見積シート出力時に別名保存の確認を行う」"));
  add("SetUp", QStringLiteral("MasterDirectory"), QStringLiteral("一般設定のマスタデータファイル"));
  add("SetUp", QStringLiteral("PrintFileDirectory"), QStringLiteral("一般設定の印刷用雛形ファイルフォルダ"));
  add("SetUp", QStringLiteral("AutoInputFlag"),
      QStringLiteral("管理者設定の「ファン・フード・給気口は自動でリストの一番上にあるものを選択する。」"));
  add("SetUp", QStringLiteral("AirPocketFlag"), QStringLiteral("管理者設定の給気口設置方法"));
  add("SetUp", QStringLiteral("MasterPassword"), QStringLiteral("管理者設定のパスワード"));
  add("SetUp", QStringLiteral("ElectricPrice"), QStringLiteral("管理者設定の電気代目安単価"));
  // Keys NeedAirCount0 to NeedAirCount3 get rows 1 to 4; for example NeedAirCount2 is labelled as
  // the third row, "(3行目)".
  for (int i = 0; i < 4; ++i)
    add("SetUp", QStringLiteral("NeedAirCount%1").arg(i), QStringLiteral("管理者設定の必要換気回数(%1行目)").arg(i + 1));
  for (int i = 0; i < 5; ++i)
    add("SetUp", QStringLiteral("MasterMemo%1").arg(i), QStringLiteral("管理者設定のメイン画面表示テキスト(%1行目)").arg(i + 1));
  // The energy window.
  add("Energy", QStringLiteral("FormWidth"), QStringLiteral("省エネ計画の画面の幅"));
  add("Energy", QStringLiteral("FormHeight"), QStringLiteral("省エネ計画の画面の高さ"));
  add("Energy", QStringLiteral("EnergyWave"), QStringLiteral("省エネ計画の周波数"));
  add("Energy", QStringLiteral("DesignType"), QStringLiteral("省エネ計画の換気システム"));
  // Each side gives the prefix "EnergyInput" or "EnergyOutput" before the key, for example
  // "EnergyInputFanCD". All six fan keys of a side share one label, and all four hood keys share
  // another, so a message names the setting group, not the single key.
  for (const auto& [side, design] : {std::pair{"Input", "給気設計"}, std::pair{"Output", "排気設計"}}) {
    const QString prefix = QStringLiteral("Energy") + QLatin1String(side);
    const QString fan = QStringLiteral("省エネ計画の%1のファン").arg(QString::fromUtf8(design));
    const QString hood = QStringLiteral("省エネ計画の%1のフード").arg(QString::fromUtf8(design));
    for (const char* key : {"FanTypeCD", "FanType", "FanDKType", "FanCD", "FanNum", "FanName"})
      add("Energy", prefix + QLatin1String(key), fan);
    for (const char* key : {"FoodType", "FoodCD", "FoodNum", "FoodName"}) add("Energy", prefix + QLatin1String(key), hood);
  }
  // These four keys take no prefix, and all of them share one label for the table column widths.
  for (const char* key : {"SelectColWidthList", "PoolColWidthList", "InputColWidthList", "OutputColWidthList"})
    add("Energy", QLatin1String(key), QStringLiteral("省エネ計画の表の列幅"));
  return l;
}
}  // namespace

QString settingLabel(const QString& section, const QString& key) {
  // A function-local static, so the hash is built on the first call only; the language makes that
  // first build run once even when threads race.
  static const QHash<QString, QString> labels = makeLabels();
  return labels.value(section + QLatin1Char('/') + key);
}
