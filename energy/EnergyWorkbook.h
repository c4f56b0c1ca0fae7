#pragma once
#include <QString>

class MainWindow;
namespace automation {
class Sheet;
}

// Builds the energy-consumption-performance workbook from its template for the fans in the two hand-over
// tables and saves it as "エネルギー消費性能計算表.xlsx" in a new folder of its own (under the system's
// temporary folder); returns its full path ("" when nothing was built). A missing template throws
// automation::Error naming it.
// kind: 0 type 1 with supply and exhaust fans, 1 type 3 (exhaust fans only), 2 type 1 with DK fans only.
// frequency: 0 = 50 Hz, 1 = 60 Hz.
QString BuildEnergyWorkbook(MainWindow& f, int kind, int frequency);
// The energy template in a template folder.
QString EnergyTemplatePath(const QString& folder);
// Formats one row of a sheet of that workbook: layout 1 fan row, 2 total row, 5 DK fan row, 6 closing line
// (other layouts do nothing). The sheet stands for the active sheet the layouts were drawn on.
void FormatEnergySheetRow(automation::Sheet& sheet, int layout, int row);
// Opens a produced workbook read-only in a new instance of the spreadsheet application, shows it (with the
// Save-As dialog when the setting asks), then deletes the file and its build folder.
void OpenWorkbookInExcel(MainWindow& f, const QString& path);
// Deletes a built workbook and the folder the build made for it (when nothing else is in it).
void RemoveBuiltWorkbook(const QString& path);
// Builds the workbook from the two hand-over tables and opens it for the user; a workbook that could not be
// opened is removed again. Failures reach the caller.
void ShowEnergyWorkbook(MainWindow& f, int kind, int frequency);
