// The estimate workbook: the template opened as an untitled copy in a new instance of the spreadsheet
// application, its three sheets filled stage by stage, the instance left visible for the user, then the
// energy workbook. The estimate, from the opening of the template on, is one guarded block; the energy
// workbook after it is another.
#include "automation/Automation.h"
#include "energy/EnergyWorkbook.h"
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/Messages.h"
#include "platform/NumText.h"

namespace {
const QString kEstimateSheet = QStringLiteral("見積シート");
const QString kEquipmentSheet = QStringLiteral("機材選定表");
const QString kLocalPartsSheet = QStringLiteral("局所換気部材");
const QString kNotIncluded = QStringLiteral("の価格は合計金額に含まれません。");

void RedNote(automation::Sheet& sheet, const QString& cell, const QString& text) {
  auto r = sheet.range(cell);
  r->setValue(text);
  r->setFontSize(QStringLiteral("11"));
  r->setFontColor(255);
}

void WritePriceExcludedNote(MainWindow& f, automation::Sheet& estimate, automation::Sheet& localParts,
                            automation::Sheet& equipment) {
  const QString note = QStringLiteral("※") + f.PriceExcludedItems.join(u',');
  RedNote(estimate, QStringLiteral("E14"), note);
  RedNote(estimate, QStringLiteral("E15"), kNotIncluded);
  RedNote(localParts, QStringLiteral("D9"), note);
  RedNote(localParts, QStringLiteral("D10"), kNotIncluded);
  equipment.range(QStringLiteral("B60"))->setValue(note + kNotIncluded);
}

}  // namespace

QString EstimateTemplatePath(const MainWindow& f) { return f.PrintFileDirectory + QStringLiteral("/トルヴェルナ見積シート.xls"); }

void ExportEstimateWorkbook(MainWindow& f) {
  f.TotalFanPower = 0;
  f.PlannedSupplyVolume = 0;
  if (f.PlanTypeFlag >= 0 && f.PlanTypeFlag <= 2) {
    const TextGrid* supply = f.supplyFanTable;
    for (int r = SupplyRow::FirstData; r < supply->rowCount(); ++r)
      f.PlannedSupplyVolume += numtext::parse(supply->cell(SupplyCol::Designed, r));
  }

  // A failure to start the application is not this writer's to report.
  const std::unique_ptr<automation::Application> app = automation::newApplication();
  try {
    auto book = app->workbooks().open(EstimateTemplatePath(f));
    auto estimate = book->sheet(kEstimateSheet);
    auto equipment = book->sheet(kEquipmentSheet);
    auto localParts = book->sheet(kLocalPartsSheet);
    if (!f.LocalPartsInEstimate) localParts->setVisible(false);

    // Typed by the user: never taken as a formula.
    estimate->range(QStringLiteral("AB3"))->setLiteral(f.builderNameEdit->text());
    estimate->range(QStringLiteral("AB4"))->setLiteral(f.customerNameEdit->text());
    estimate->range(QStringLiteral("AB6"))->setLiteral(f.customerAddressEdit->text());
    if (f.HasPriceExcludedItems) WritePriceExcludedNote(f, *estimate, *localParts, *equipment);

    WriteEstimateTables(f, *estimate, WriteEstimateItems(f, *estimate));
    WriteLocalPartsSheet(f, *localParts);
    WriteEquipmentSheet(f, *equipment);

    app->setVisible(true);
    if (f.AutoPrintSaveFlag) app->showSaveAsDialog();
  } catch (...) {
    msg::box(QStringLiteral("Excel転送エラー"), QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Stop);
    automation::quitAfterFailure(*app, true);
    return;
  }

  // The energy workbook has a guard of its own: its failure leaves the finished estimate with the user.
  try {
    HandOverFanLists(f);
    ShowEnergyWorkbook(f, f.PlanTypeFlag == 4 ? 1 : 0, f.FrequencyFlag);
  } catch (const std::exception& e) {
    msg::box(QStringLiteral("見積は作成しましたが、エネルギー消費性能計算表を作成できませんでした。\n") +
                 QString::fromUtf8(e.what()),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
  }
}
