/*
 * Gives each MasterTable index its sheet caption and widget name through kSheets, and copies
 * workbook sheets into TextGrid tables. InitMasterTable resets a grid to a single caption cell.
 * LoadSheetToGrid first measures the header width and the keyed row count on the sheet, then
 * clears, resizes and fills the grid inside an UpdateGuard, so the grid is redrawn once. The batch
 * functions walk the ten entries in enum order and skip null grids.
 */
#include "main/MasterTables.h"

#include <algorithm>

#include "platform/TextGrid.h"
#include "platform/XlsReader.h"

namespace {

struct MasterSheet {
  const char* sheet;
  const char* table;
};

// Indexed by int(MasterTable), so the rows must keep the enum's order; a swapped row would make
// both name functions and both batch loops use another table's sheet.
constexpr MasterSheet kSheets[kMasterTableCount] = {
    {"ファンマスタ", "fanMaster"},
    {"ファン種別マスタ", "fanTypeMaster"},
    {"フードシリーズマスタ", "hoodSeriesMaster"},
    {"フードマスタ", "hoodMaster"},
    {"風量マスタ", "airflowMaster"},
    {"居室マスタ", "roomMaster"},
    {"ダクトマスタ", "ductMaster"},
    {"色マスタ", "colourMaster"},
    {"ダクト用風量別ファン排気量50Hz", "fanCurve50Master"},
    {"ダクト用風量別ファン排気量60Hz", "fanCurve60Master"},
};

constexpr int kKeyCol = 0;
constexpr int kHeaderRow = 0;

// Redraws once at the end, also when a cell write throws.
struct UpdateGuard {
  TextGrid& grid;
  explicit UpdateGuard(TextGrid& g) : grid(g) { grid.beginUpdate(); }
  ~UpdateGuard() { grid.endUpdate(); }
};

}  // namespace

QString masterSheetName(MasterTable table) { return QString::fromUtf8(kSheets[int(table)].sheet); }

QString masterTableName(MasterTable table) { return QString::fromUtf8(kSheets[int(table)].table); }

void InitMasterTable(TextGrid& grid, const QString& caption) {
  UpdateGuard guard(grid);
  // Every cell of the current size is emptied before the grid shrinks to one cell, whose header
  // cell then holds the caption.
  grid.clearCells(0, 0, grid.colCount() - 1, grid.rowCount() - 1);
  grid.setColCount(1);
  grid.setRowCount(1);
  grid.setCell(kKeyCol, kHeaderRow, caption);
}

void InitMasterTables(std::span<TextGrid* const, kMasterTableCount> grids) {
  for (int i = 0; i < kMasterTableCount; ++i)
    if (grids[size_t(i)]) InitMasterTable(*grids[size_t(i)], masterSheetName(MasterTable(i)));
}

bool LoadSheetToGrid(const XlsWorkbook& book, const QString& caption, TextGrid& grid) {
  const XlsSheet* sheet = book.findSheet(caption);
  if (!sheet) return false;

  int width = 0;  // a header ends at its first missing cell; an existing empty one still counts
  while (sheet->exists(kHeaderRow, width)) ++width;

  // A table ends at its first row without a key, whatever follows below.
  int rows = 0;
  while (sheet->exists(rows, kKeyCol) && !sheet->text(rows, kKeyCol).isEmpty()) ++rows;

  UpdateGuard guard(grid);
  grid.clearCells(0, 0, grid.colCount() - 1, grid.rowCount() - 1);
  grid.setColCount(width);
  // A sheet whose column-0 header cell is missing or empty gives rows 0; the grid still keeps one
  // row, left empty because the fill loop below never runs.
  grid.setRowCount(std::max(rows, 1));
  // The grid takes (column, row) while the sheet takes (row, column); each cell in the counted
  // rows and header width is copied, and cells the sheet lacks become "" as the header states.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) grid.setCell(c, r, sheet->text(r, c));
  return true;
}

// The result of each load is dropped: a table whose sheet is missing keeps what it held, for
// example its one caption cell from InitMasterTables.
void LoadMasterTables(const XlsWorkbook& book, std::span<TextGrid* const, kMasterTableCount> grids) {
  for (int i = 0; i < kMasterTableCount; ++i)
    if (grids[size_t(i)]) LoadSheetToGrid(book, masterSheetName(MasterTable(i)), *grids[size_t(i)]);
}
