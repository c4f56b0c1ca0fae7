#pragma once
#include <QString>

class TFormMain;

// Builds the energy-consumption-performance workbook from its template for the fans in the two hand-over
// tables and saves it next to the program; returns its full path ("" when nothing was built).
// kind: 0 type 3, 1 type 1 without DK fans, 2 type 1 DK fans only (as the callers pass it).
QString BuildEnergyWorkbook(TFormMain& f, int kind, int frequency);
// Opens a produced workbook read-only in a new instance of the spreadsheet application, shows it (with the
// Save-As dialog when the setting asks), then deletes the file.
void OpenWorkbookInExcel(TFormMain& f, const QString& path);
