#include "main/steps/FanRemoval.h"

#include <algorithm>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/steps/SupplyFan.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
constexpr double kTolerance = 30.0;
constexpr int kSupplyFirstRow = SupplyRow::FirstData;

int ExtraUnits(const TextGrid* g, int row) {
  bool ok = false;
  const int n = g->cell(SupplyCol::Extra, row).toInt(&ok);
  return ok ? n : 0;
}
}  // namespace

FanRemovalStep::FanRemovalStep(MainWindow& form) : f(form) {
  TextGrid* g = f.removalTable;
  g->setColCount(RemovalCol::Count);
  g->setRowCount(RemovalRow::FirstData + 1);
  g->setFixedRows(RemovalRow::FirstData);
  const QStringList head = {"階", "居室名", "容積(m3)", "使用する給気ファン", "使用するフード", "風量", "選択"};
  const int widths[RemovalCol::Count] = {50, 120, 70, 200, 200, 60, 62};
  for (int c = 0; c < RemovalCol::Count; ++c) {
    g->setCell(c, RemovalRow::Header, head[c]);
    g->setColWidth(c, widths[c]);
  }
  g->canEdit = [this](int col, int row) { return removalTableCanEdit(col, row); };
  g->editorKind = [](int col, int) {
    return col == RemovalCol::Chosen ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::None;
  };
  g->listItems = [](int, int) { return QStringList{kCircle, QString()}; };
  g->validate = [this](int col, int row, QString& text) { return removalTableValidate(col, row, text); };
  f.removalNextButton->setEnabled(false);
  QObject::connect(f.removalNextButton, &QPushButton::clicked, &f, [this] { onRemovalNext(); });
}

bool FanRemovalStep::RowRemovable(int row) const {
  const TextGrid* s = f.supplyFanTable;
  if (ExtraUnits(s, row) <= 0) return false;
  const double e = f.DesignedExhaustVolume;
  const double left = f.DesignedSupplyVolume - numtext::parse(s->cell(SupplyCol::UnitAirflow, row));
  return e - kTolerance <= left && left <= e + kTolerance;
}

bool FanRemovalStep::CanRemoveSupplyFan() const {
  if (f.DesignedExhaustVolume < f.RequiredVolume || f.PlanTypeFlag != 0) return false;
  for (int r = kSupplyFirstRow; r < f.supplyFanTable->rowCount(); ++r)
    if (RowRemovable(r)) return true;
  return false;
}

bool FanRemovalStep::ChangeChosenRoom(int delta) {
  const TextGrid* g = f.removalTable;
  // A unit goes back to the room it was taken from, wherever the ○ stands by now.
  int chosen = delta > 0 ? removedRow_ : -1;
  for (int r = RemovalRow::FirstData; r < g->rowCount() && chosen < 0; ++r)
    if (g->cell(RemovalCol::Chosen, r) == kCircle) chosen = r;
  if (chosen < 0) return false;
  if (delta < 0) removedRow_ = chosen;
  TextGrid* s = f.supplyFanTable;
  // The supply page's own table, changed for it: a page the user left as its "次へ" took stays so.
  f.WriteForPage(StageSupplyFan, [&] {
    for (int r = kSupplyFirstRow; r < s->rowCount(); ++r) {
      if (s->cell(SupplyCol::Floor, r) != g->cell(RemovalCol::Floor, chosen) ||
          s->cell(SupplyCol::Room, r) != g->cell(RemovalCol::Room, chosen))
        continue;
      if (delta > 0 && !removedExtra_.isNull() && s->cell(SupplyCol::Extra, r) != removedExtra_) continue;
      const int extra = ExtraUnits(s, r) + delta;
      s->setCell(SupplyCol::Extra, r, QString::number(extra));
      if (delta < 0) removedExtra_ = s->cell(SupplyCol::Extra, r);
      s->setCell(SupplyCol::Designed, r,
                 numtext::general((extra + 1) * numtext::parse(s->cell(SupplyCol::UnitAirflow, r))));
      f.SupplyFans->RecalcSupplyFanRow(r);
    }
  });
  // The row recalculation gives the supply page's total; the exhaust target is that less the ducts.
  f.DesignedSupplyVolume = f.SupplyVolumeBeforeDucts - f.DuctExhaustVolume;
  return true;
}

void FanRemovalStep::UndoPendingRemoval() {
  if (f.SupplyFanRemoved && ChangeChosenRoom(+1)) f.SupplyFanRemoved = false;
  removedExtra_ = QString();
  removedRow_ = -1;
}

void FanRemovalStep::Show(bool reset) {
  // Shown again from the history, the page keeps the removal its "次へ" made: looking changes nothing.
  if (!reset) return;
  UndoPendingRemoval();
  TextGrid* g = f.removalTable;
  g->clearRowsFrom(RemovalRow::FirstData);
  f.removalNextButton->setEnabled(false);
  const TextGrid* s = f.supplyFanTable;
  int filled = 0;
  for (int r = kSupplyFirstRow; r < s->rowCount(); ++r) {
    if (!RowRemovable(r)) continue;  // only rooms that can give a unit without leaving the window
    const int row = RemovalRow::FirstData + filled++;
    if (g->rowCount() <= row) g->setRowCount(row + 1);
    // Floor to hood: the same columns in both tables.
    static_assert(int(RemovalCol::Floor) == int(SupplyCol::Floor) && int(RemovalCol::Hood) == int(SupplyCol::Hood));
    for (int c = RemovalCol::Floor; c <= RemovalCol::Hood; ++c) g->setCell(c, row, s->cell(c, r));
    g->setCell(RemovalCol::Airflow, row, s->cell(SupplyCol::UnitAirflow, r));
  }
  g->setRowCount(RemovalRow::FirstData + std::max(filled, 1));
  f.DesignStage = StageFanRemoval;
}

bool FanRemovalStep::removalTableCanEdit(int col, int row) const {
  return col == RemovalCol::Chosen && row >= RemovalRow::FirstData;
}

bool FanRemovalStep::removalTableValidate(int col, int row, QString& text) {
  if (col != RemovalCol::Chosen) return true;
  if (!text.isEmpty() && text != kCircle) return false;
  // Any change of the choice (the ○ cleared or moved) gives a removed unit back: the page no longer shows
  // the removal its "次へ" made.
  UndoPendingRemoval();
  if (text != kCircle) return true;
  TextGrid* g = f.removalTable;
  for (int r = RemovalRow::FirstData; r < g->rowCount(); ++r) {
    if (r == row || g->cell(RemovalCol::Chosen, r) != kCircle) continue;
    g->setCell(RemovalCol::Chosen, r, QString());  // one room at most
    break;
  }
  f.removalNextButton->setEnabled(true);
  return true;
}

void FanRemovalStep::onRemovalNext() {
  if (f.RefuseOutdatedStep(StageFanRemoval)) return;
  if (!f.ConfirmClearingLaterPages(StageFanRemoval)) return;
  f.ResetStepsAfter(StageFanRemoval);
  // Never two units: a removal still pending is given back first.
  UndoPendingRemoval();
  if (ChangeChosenRoom(-1)) f.SupplyFanRemoved = true;
  f.TakePageInputs(StageFanRemoval);
  f.TruncateStepHistory(QStringLiteral("給気ファン削除"));
  if (f.HasDkRoom) {
    f.stepPages->setTabVisible(StageFanRemoval, false);
    f.StepHistory << QStringLiteral("DKファン設計");
    f.ShowDkFanStep(true);
  } else {
    f.FinishDesign();
  }
  f.UpdateStepButtons();
}
