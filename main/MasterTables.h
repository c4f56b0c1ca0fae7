#pragma once
#include <QString>
#include <span>

class TextGrid;
class XlsWorkbook;

// The ten master sheets copied into hidden text tables, in load order. Each table keeps the sheet's
// columns by position: row 0 is the sheet's header row, data from row 1.
enum class MasterTable {
  Fan,          // "ファンマスタ"                     fanMaster
  FanType,      // "ファン種別マスタ"                 fanTypeMaster
  HoodSeries,   // "フードシリーズマスタ"             hoodSeriesMaster
  Hood,         // "フードマスタ"                     hoodMaster
  Airflow,      // "風量マスタ"                       airflowMaster
  Room,         // "居室マスタ"                       roomMaster
  Duct,         // "ダクトマスタ"                     ductMaster
  Colour,       // "色マスタ"                         colourMaster
  DuctCurve50,  // "ダクト用風量別ファン排気量50Hz"   fanCurve50Master
  DuctCurve60,  // "ダクト用風量別ファン排気量60Hz"   fanCurve60Master
};
inline constexpr int kMasterTableCount = 10;

QString masterSheetName(MasterTable table);  // the sheet caption
QString masterTableName(MasterTable table);  // "fanMaster" ..

// The state of a master table before any load: one cell holding `caption`.
void InitMasterTable(TextGrid& grid, const QString& caption);
// Every table of `grids` (indexed by MasterTable; null entries skipped) to that state, captioned with
// its sheet name.
void InitMasterTables(std::span<TextGrid* const, kMasterTableCount> grids);

// Copies the first sheet captioned exactly `caption` into `grid`: the header width runs to the first
// missing header cell, the rows to the first row whose column-0 cell is missing or empty, missing
// cells become "". Without such a sheet the grid is left as it was and false is returned.
bool LoadSheetToGrid(const XlsWorkbook& book, const QString& caption, TextGrid& grid);

// LoadSheetToGrid for each of the ten sheets into grids[MasterTable] (null entries skipped).
void LoadMasterTables(const XlsWorkbook& book, std::span<TextGrid* const, kMasterTableCount> grids);
