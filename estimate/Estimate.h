#pragma once
#include <QString>

class MainWindow;
namespace automation {
class Sheet;
class Workbook;
}

// ---- summary tables ----
// Empties the eight summary tables (from column 1 and row 1; two rows each) and their row counters.
void ClearSummaryGrids(MainWindow& f);
// Unfolds the designed products of the step tables into the summary tables, one row per unit.
void BuildSummaryGrids(MainWindow& f);

// ---- the estimate workbook ----
// The whole output: template opened as a copy, the three sheets filled, shown (with the Save-As dialog
// when asked), the fan lists handed over and the energy workbook built and opened. A failure of the
// estimate shows "Excel転送エラー" and quits its instance; a failure of the energy workbook is shown with
// its reason and leaves the estimate open.
void ExportEstimateWorkbook(MainWindow& f);
// The estimate template in the template folder.
QString EstimateTemplatePath(const MainWindow& f);

// Stages of ExportEstimateWorkbook, in its order.
// Where the item list left the sheet: the rows inserted for a list longer than the template's area, and the
// total row (0: unknown, the whole area prints).
struct EstimateItemRows {
  int added = 0;
  int totalRow = 0;
};
// Item list, totals, summary cells.
EstimateItemRows WriteEstimateItems(MainWindow& f, automation::Sheet& estimate);
// Room, DK, airflow tables, power, running cost, below the item list.
void WriteEstimateTables(MainWindow& f, automation::Sheet& estimate, const EstimateItemRows& items = {});
void WriteLocalPartsSheet(MainWindow& f, automation::Sheet& localParts);    // the sheet "局所換気部材"
void WriteEquipmentSheet(MainWindow& f, automation::Sheet& equipment);      // the sheet "機材選定表" with the fan lists

// ---- fan lists ----
// The fan lists (header and 9 empty rows) and the hand-over tables as a new window has them.
void InitFanLists(MainWindow& f);
// Empties both fan lists (header row only) and both airflow lists.
void ResetFanLists(MainWindow& f);
// kind 1: supply list, otherwise the exhaust list.
void AppendFanListRow(MainWindow& f, int kind, const QString& fanPart, const QString& hoodPart, int count,
                      const QString& airflow);
// The estimate's fan lists copied into the two tables the energy workbook builder reads.
void HandOverFanLists(MainWindow& f);
