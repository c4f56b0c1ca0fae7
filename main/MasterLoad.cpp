#include "main/MainWindow.h"
#include "main/MasterTables.h"
#include "platform/XlsReader.h"

namespace {
std::array<TextGrid*, kMasterTableCount> masterGrids(MainWindow& f) {
  return {f.fanMaster, f.fanTypeMaster, f.hoodSeriesMaster, f.hoodMaster, f.airflowMaster,
          f.roomMaster, f.ductMaster, f.colourMaster, f.fanCurve50Master, f.fanCurve60Master};
}
}  // namespace

std::shared_ptr<XlsWorkbook> MainWindow::ReadMasterWorkbook() {
  if (masterReadFrom_ != MasterDirectory) {
    masterReadFrom_ = MasterDirectory;
    MasterWorkbook.reset();
    MasterWorkbook = std::make_shared<XlsWorkbook>(XlsWorkbook::load(MasterDirectory));
  }
  return MasterWorkbook;
}

void MainWindow::LoadMasterTables() {
  // Read into memory first: a file that cannot be read leaves the tables in their empty state.
  const auto book = ReadMasterWorkbook();
  if (!book) return;  // its error was shown when the energy window read it
  const auto grids = masterGrids(*this);
  ::LoadMasterTables(*book, grids);
}

void MainWindow::ReloadRoomMaster() {
  if (!MasterWorkbook) return;
  LoadSheetToGrid(*MasterWorkbook, masterSheetName(MasterTable::Room), *roomMaster);
}

void InitMainMasterTables(MainWindow& f) {
  const auto grids = masterGrids(f);
  InitMasterTables(grids);
}
