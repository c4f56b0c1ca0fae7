#include "main/FormMain.h"
#include "main/MasterTables.h"
#include "platform/XlsReader.h"

namespace {
std::array<TextGrid*, kMasterTableCount> masterGrids(TFormMain& f) {
  return {f.AdvStringGrid15, f.AdvStringGrid16, f.AdvStringGrid17, f.AdvStringGrid18, f.AdvStringGrid19,
          f.AdvStringGrid20, f.AdvStringGrid22, f.AdvStringGrid23, f.AdvStringGrid25, f.AdvStringGrid26};
}
}  // namespace

std::shared_ptr<XlsWorkbook> TFormMain::ReadMasterWorkbook() {
  if (masterReadFrom_ != MasterDirectory) {
    masterReadFrom_ = MasterDirectory;
    MasterWorkbook.reset();
    MasterWorkbook = std::make_shared<XlsWorkbook>(XlsWorkbook::load(MasterDirectory));
  }
  return MasterWorkbook;
}

void TFormMain::LoadMasterTables() {
  // Read into memory first: a file that cannot be read leaves the tables in their empty state.
  const auto book = ReadMasterWorkbook();
  if (!book) return;  // its error was shown when the energy window read it
  const auto grids = masterGrids(*this);
  ::LoadMasterTables(*book, grids);
}

void TFormMain::ReloadRoomMaster() {
  if (!MasterWorkbook) return;
  LoadSheetToGrid(*MasterWorkbook, masterSheetName(MasterTable::Room), *AdvStringGrid20);
}

void InitMainMasterTables(TFormMain& f) {
  const auto grids = masterGrids(f);
  InitMasterTables(grids);
}
