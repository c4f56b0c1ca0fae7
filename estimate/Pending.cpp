// Placeholders while the estimate and energy modules are written; each module removes its own lines.
#include "energy/EnergyWorkbook.h"
#include "estimate/Estimate.h"

void ClearSummaryGrids(TFormMain&) {}
void BuildSummaryGrids(TFormMain&) {}
void ExportEstimateWorkbook(TFormMain&) {}
void WriteEstimateItems(TFormMain&, automation::Sheet&) {}
void WriteEstimateTables(TFormMain&, automation::Sheet&) {}
void WriteLocalPartsSheet(TFormMain&, automation::Sheet&) {}
void WriteEquipmentSheet(TFormMain&, automation::Sheet&) {}
void ResetFanLists(TFormMain&) {}
void AppendFanListRow(TFormMain&, int, const QString&, const QString&, const QString&, const QString&) {}
void HandOverFanLists(TFormMain&) {}
QString BuildEnergyWorkbook(TFormMain&, int, int) { return {}; }
void OpenWorkbookInExcel(TFormMain&, const QString&) {}
