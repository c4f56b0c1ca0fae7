/*
 * Runs the exhaust fan page: it lays out three grids and wires the hood, colour and three model
 * choice boxes, filling their lists from the hood, colour and fan master grids on drop-down.
 * Picking a choice first passes GuardChoice, which asks to re-design once the design has moved
 * past this page; a No restores the saved index and sets declined_, so the matching Changed
 * handler, which must come after it, skips the recount. Edits in the exhaust table are limited by
 * canEdit and checked in validate against the target window, then handed to Balance for
 * rebalancing and checking. All design state lives on MainWindow `f`, and sensorBefore_ keeps each
 * sensor-fan cell as it was before the running edit, refreshed after every change.
 */
#include "main/steps/ExhaustFan.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <utility>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "main/steps/ExhaustBalance.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
// Passed to the re-design question and used to cut the step history back to this page when the
// user agrees.
const QString kStepName = QStringLiteral("排気ファン設計");
// Rows kFirstRow through kLastRow, both inclusive, are the only ones that can be edited, counted
// or restyled.
constexpr int kFirstRow = ExhaustRow::FirstData;  // three header rows
constexpr int kLastRow = ExhaustRow::LastData;
constexpr int kSmallFontPx = 10;  // the smallest size a model's name is drawn in
constexpr int kNormalFontPx = 12; // 9 pt

constexpr int kCellMarginsPx = 7;  // what a cell keeps free beside its text, and its grid line

// The font size of a model's name in column `col`: a name too long for two lines of the column at the
// normal size gets the largest size at which it fits them, down to the small size.
int FontFor(const TextGrid* g, int col, const QString& name) {
  // A copy of the grid's font, so trying sizes leaves the grid's own font untouched.
  QFont font = g->font();
  const int width = g->colWidth(col) - kCellMarginsPx;
  // Only sizes 12 and 11 are measured; the small size is the fallback when neither fits. For
  // example, a model column 158 wide leaves 151 px of text width; a name that needs three lines at
  // both 12 and 11 gets 10.
  for (int px = kNormalFontPx; px > kSmallFontPx; --px) {
    font.setPixelSize(px);
    const QFontMetrics fm(font);
    // The huge height lets word wrap run freely, so the returned height counts the lines the name
    // really needs; the width can still exceed the column when one word is longer than it.
    const QRect need = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, name);
    if (need.width() <= width && need.height() <= 2 * fm.lineSpacing()) return px;
  }
  return kSmallFontPx;
}

// Each room column sits just left of its unit cell, which canEdit checks at col + 1.
bool IsRoomCol(int col) {
  return col == ExhaustCol::SensorRoom || col == ExhaustCol::LargeRoom || col == ExhaustCol::MediumRoom ||
         col == ExhaustCol::SmallRoom;
}

// Each mark column has its room at col - 1 and its model at col + 1, the cells validate fills or
// empties.
bool IsMarkCol(int col) {
  return col == ExhaustCol::LargeMark || col == ExhaustCol::MediumMark || col == ExhaustCol::SmallMark;
}
}  // namespace

// Only builds and wires the grids and choices; no design state is touched until Show or Rebuild
// runs.
ExhaustFanStep::ExhaustFanStep(MainWindow& form) : f(form) {
  TextGrid* v = f.exhaustVolumeTable;
  v->setColCount(VolumeCol::Value + 1);
  v->setRowCount(VolumeRow::Designed + 1);
  v->setFixedRows(0);
  v->setColWidth(VolumeCol::Title, 100);
  v->setColWidth(VolumeCol::Value, 217);
  v->setCell(VolumeCol::Title, VolumeRow::Required, QStringLiteral("必要換気量"));
  v->setCell(VolumeCol::Title, VolumeRow::Designed, QStringLiteral("設計換気量"));
  // The window text is written by ShowWindow and the designed cell by other code; the user never
  // edits either.
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.exhaustFanTable;
  g->setColCount(ExhaustCol::Count);
  g->setRowCount(ExhaustRow::Count);
  g->setFixedRows(kFirstRow);
  // Room columns wide enough for a floor and a room name of three characters, mark columns as narrow as
  // their header; the model names take two lines in the rest.
  const int widths[ExhaustCol::Count] = {62, 154, 62, 32, 158, 62, 32, 158, 62, 32, 158};
  // The array follows the column order: a room and a model column for the sensor fan, then a room,
  // mark and model column for each of large, medium and small.
  for (int c = 0; c < ExhaustCol::Count; ++c) g->setColWidth(c, widths[c]);
  // Two lines per data row, the same limit FontFor shrinks model names to fit.
  g->setDefaultRowHeight(2 * QFontMetrics(g->font()).lineSpacing());
  for (int r = ExhaustRow::Group; r < kFirstRow; ++r) g->setRowHeightPx(r, 18);
  // The grid passes (col, row) and the method takes (row, col), so the order is swapped here on
  // purpose.
  g->canEdit = [this](int col, int row) { return exhaustFanTableCanEdit(row, col); };
  // Every cell is a drop-down editor; whether it can open at all is left to canEdit.
  g->editorKind = [](int, int) { return TextGrid::Editor::DropDownEdit; };
  g->listItems = [this](int col, int row) { return exhaustFanTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return exhaustFanTableValidate(col, row, text); };
  // The click handler also takes (row, col), swapped from what the grid passes.
  g->onClick = [this](int col, int row) { exhaustFanTableClicked(row, col); };

  TextGrid* d = f.ductRoomsTable;
  d->setColCount(DuctRoomCol::Count);
  // Only the header row and one empty data row; the page starts with this table and its label
  // hidden.
  d->setRowCount(DuctRoomRow::FirstData + 1);
  d->setFixedRows(DuctRoomRow::FirstData);
  const QStringList heads = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("風量"),
                             QStringLiteral("排気ファン"), QStringLiteral("フード")};
  const int dw[DuctRoomCol::Count] = {50, 137, 63, 195, 192};
  for (int c = 0; c < DuctRoomCol::Count; ++c) {
    d->setCell(c, DuctRoomRow::Header, heads[c]);
    d->setColWidth(c, dw[c]);
  }
  d->canEdit = [](int, int) { return false; };
  d->hide();
  f.ductRoomsLabel->hide();

  // Each choice box gets three handlers: drop-down fills its list, click runs the re-design guard,
  // and change recounts.
  f.exhaustHoodChoice->onDropDown = [this] { onExhaustHoodDropDown(); };
  f.exhaustColourChoice->onDropDown = [this] { onExhaustColourDropDown(); };
  f.largeModelChoice->onDropDown = [this] { onLargeModelDropDown(); };
  f.mediumModelChoice->onDropDown = [this] { onMediumModelDropDown(); };
  f.smallModelChoice->onDropDown = [this] { onSmallModelDropDown(); };
  f.exhaustHoodChoice->onClick = [this] { onExhaustHoodChosen(); };
  f.exhaustColourChoice->onClick = [this] { onExhaustColourChosen(); };
  f.largeModelChoice->onClick = [this] { onLargeModelChosen(); };
  f.mediumModelChoice->onClick = [this] { onMediumModelChosen(); };
  f.smallModelChoice->onClick = [this] { onSmallModelChosen(); };
  f.exhaustHoodChoice->onChange = [this] { onExhaustHoodChanged(); };
  f.exhaustColourChoice->onChange = [this] { onExhaustColourChanged(); };
  f.largeModelChoice->onChange = [this] { onLargeModelChanged(); };
  f.mediumModelChoice->onChange = [this] { onMediumModelChanged(); };
  f.smallModelChoice->onChange = [this] { onSmallModelChanged(); };
  // Stays off until a colour is picked on a page that is not ready, as onExhaustColourChanged
  // shows.
  f.exhaustNextButton->setEnabled(false);
  f.stepPages->setShowHandler(5, [this] { onExhaustPageShown(); });
}

void ExhaustFanStep::Show(bool reset) {
  // A reset rebuilds the whole page and skips the refresh below, since Rebuild already writes the
  // window.
  if (reset) {
    Rebuild();
    return;
  }
  // ExhaustPageReady is false after Rebuild found the supply not designable, so nothing is
  // refreshed then.
  if (!f.ExhaustPageReady) return;
  ShowWindow();
  if (!f.ExhaustAutoBlocked) f.Balance->CheckExhaustDesign();
}

bool ExhaustFanStep::ShowWindow() {
  // The text shows the upper bound first and the lower bound after it.
  const double upper = f.Balance->UpperBound(), lower = f.Balance->LowerBound();
  // Rounded half up, as the other pages and the estimate show the same volumes.
  const auto fixed = [](double x) { return MainWindow::RoundToText(0, 2, x) + QStringLiteral(" m3/h"); };
  QString text;
  bool designable = true;
  // Plan 3 and unknown plans keep the text empty and stay designable. For example, plan 0 with an
  // upper bound of -12.4 is not designable, and plan 2 with a lower bound of 35 is.
  switch (f.PlanTypeFlag) {
    case 0:
    case 1:
    case 2:
      text = fixed(upper) + QStringLiteral(" ～ ") + fixed(lower);
      // Plan 0 needs a top of 0 or more, plan 2 a bottom of 0 or more; plan 1 is always designable.
      designable = f.PlanTypeFlag == 1 || (f.PlanTypeFlag == 0 ? upper : lower) >= 0;
      break;
    case 4:
      text = fixed(lower);
      designable = lower >= 0;
      break;
    default:
      break;
  }
  // Plan 3 leaves the required cell as it is; any other unlisted plan writes it empty.
  if (f.PlanTypeFlag != 3) f.exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Required, text);
  return designable;
}

void ExhaustFanStep::Rebuild() {
  // Sensor fans count as listed from the start, but with a volume of 0 their columns stay locked
  // until a lookup sets one.
  f.TouchUpFanListed = true;
  f.LargeFanListed = f.MediumFanListed = f.SmallFanListed = false;
  f.TouchUpShort = false;
  f.ExhaustAutoBlocked = false;
  f.DesignedExhaustVolume = 0;
  // The choices are emptied below, so airflows of the previous design must not be counted any more.
  f.LargeFanVolume = f.MediumFanVolume = f.SmallFanVolume = 0;
  f.TouchUpFanVolume = 0;
  // Index -1 clears the selection in all five choices, hood and colour included.
  for (ChoiceBox* c : {f.exhaustHoodChoice, f.exhaustColourChoice, f.largeModelChoice, f.mediumModelChoice, f.smallModelChoice}) c->setItemIndex(-1);
  f.exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, QString());
  f.exhaustFanTable->clearRowsFrom(ExhaustRow::Group);  // the header rows too: the page writes them on show
  // The sensor cells are now empty, so the next sensor edit starts with an empty "before" and
  // subtracts no old unit.
  RememberSensorFans();

  const bool designable = ShowWindow();

  f.exhaustNextButton->setEnabled(false);
  f.belowMinimumNotice->setVisible(!designable);
  f.exhaustGuideLabel->setVisible(!designable);
  f.exhaustHoodChoice->setEnabled(true);
  f.exhaustColourChoice->setEnabled(true);
  // Hood and colour stay pickable even when nothing can be designed; only the model choices follow
  // the window.
  for (ChoiceBox* c : {f.largeModelChoice, f.mediumModelChoice, f.smallModelChoice}) c->setEnabled(designable);
  f.exhaustShortNotice->setVisible(designable);
  f.roomlessExhaustNotice->hide();
  f.noAutoCountNotice->hide();
  // Gates the refresh in Show and the recount after a hood change.
  f.ExhaustPageReady = designable;
  f.DesignStage = StageExhaustFan;
}

void ExhaustFanStep::onExhaustPageShown() {
  TextGrid* g = f.exhaustFanTable;
  // Splitting first keeps merges from an earlier show from stacking on the new ones.
  g->splitAllCells();
  g->mergeCells(ExhaustCol::SensorRoom, ExhaustRow::Group, 2, 1);
  // One group cell spans the nine columns of the three cost sizes, three columns per size; the
  // sensor group spans its two columns.
  g->mergeCells(ExhaustCol::LargeRoom, ExhaustRow::Group, 9, 1);
  g->mergeCells(ExhaustCol::SensorRoom, ExhaustRow::Kind, 2, 1);
  g->mergeCells(ExhaustCol::LargeRoom, ExhaustRow::Kind, 3, 1);
  g->mergeCells(ExhaustCol::MediumRoom, ExhaustRow::Kind, 3, 1);
  g->mergeCells(ExhaustCol::SmallRoom, ExhaustRow::Kind, 3, 1);
  g->setCell(ExhaustCol::SensorRoom, ExhaustRow::Group, QStringLiteral("機能重視機種"));
  g->setCell(ExhaustCol::LargeRoom, ExhaustRow::Group, QStringLiteral("コスト重視機種"));
  g->setCell(ExhaustCol::SensorRoom, ExhaustRow::Kind, QStringLiteral("センサー付きファン台数"));
  g->setCell(ExhaustCol::LargeRoom, ExhaustRow::Kind, QStringLiteral("大風量タイプ台数"));
  g->setCell(ExhaustCol::MediumRoom, ExhaustRow::Kind, QStringLiteral("中風量タイプ台数"));
  g->setCell(ExhaustCol::SmallRoom, ExhaustRow::Kind, QStringLiteral("小風量タイプ台数"));
  const QStringList heads = {QStringLiteral("室名"), QStringLiteral("センサー付きファン機種"),
                             QStringLiteral("室名"), QStringLiteral("選択"), QStringLiteral("大風量タイプファン機種"),
                             QStringLiteral("室名"), QStringLiteral("選択"), QStringLiteral("中風量タイプファン"),
                             QStringLiteral("室名"), QStringLiteral("選択"), QStringLiteral("小風量タイプファン機種")};
  // Rebuild empties these header rows, so they are written again on every show.
  for (int c = 0; c < ExhaustCol::Count; ++c) g->setCell(c, ExhaustRow::Header, heads[c]);
}

// ---- choices ----

void ExhaustFanStep::onExhaustHoodDropDown() {
  ChoiceBox* c = f.exhaustHoodChoice;
  const QString shown = c->text();
  const TextGrid* hoods = f.hoodMaster;
  QStringList names;
  for (int r = MasterRow::FirstData; r < hoods->rowCount(); ++r) {
    const QString use = hoods->cell(HoodCol::Use, r);
    // Only hoods of the current series whose use cell is "2" or "3" are offered.
    if (hoods->cell(HoodCol::SeriesCode, r) == f.HoodSeriesCode &&
        (use == QStringLiteral("2") || use == QStringLiteral("3")))
      names << hoods->cell(HoodCol::Name, r);
  }
  c->setItems(names);
  // indexOf returns -1 when the old pick is no longer listed, which clears the selection.
  c->setItemIndex(static_cast<int>(names.indexOf(shown)));
}

void ExhaustFanStep::onExhaustColourDropDown() {
  ChoiceBox* c = f.exhaustColourChoice;
  const QString shown = c->text();
  QStringList names;
  const TextGrid* hoods = f.hoodMaster;
  const QString hood = f.exhaustHoodChoice->text();
  int kindRow = -1;
  int hoodRow = -1;
  // The loop stops at the first hood with the chosen name; with no hood chosen it does not run.
  for (int r = MasterRow::FirstData; r < hoods->rowCount() && hoodRow < 0 && !hood.isEmpty(); ++r)
    if (hoods->cell(HoodCol::Name, r) == hood) hoodRow = r;
  if (hoodRow >= 0) {
    // A hood set takes the colour kind of its first hood.
    const QString part = hoods->cell(HoodCol::PartNumber, hoodRow).section(QLatin1Char('+'), 0, 0);
    for (int r = MasterRow::FirstData; r < hoods->rowCount() && kindRow < 0; ++r)
      if (hoods->cell(HoodCol::PartNumber, r) == part) kindRow = r;
  }
  if (kindRow >= 0) {
    const QString kind = hoods->cell(HoodCol::ColourKind, kindRow);
    const TextGrid* colours = f.colourMaster;
    // Kind "3" offers every hood colour, kind "2" only the standard ones, and any other kind a
    // single "-". When no hood or part is found, the list stays empty.
    if (kind == QStringLiteral("3") || kind == QStringLiteral("2")) {
      for (int r = MasterRow::FirstData; r < colours->rowCount(); ++r)
        if (colours->cell(ColourCol::HoodColour, r) == kCircle &&
            (kind == QStringLiteral("3") || colours->cell(ColourCol::Standard, r) == kCircle))
          names << colours->cell(ColourCol::Name, r);
    } else {
      names << QStringLiteral("-");
    }
  }
  c->setItems(names);
  c->setItemIndex(static_cast<int>(names.indexOf(shown)));
}

bool ExhaustFanStep::SwitchFits(const QString& mark) const {
  // Mark "2" fits either switch setting; otherwise "1" fits only with FanSwitch on and "0" only
  // with it off.
  return mark == QStringLiteral("2") || mark == (f.FanSwitch ? QStringLiteral("1") : QStringLiteral("0"));
}

void ExhaustFanStep::FillModelList(ChoiceBox* c, int sizeCol, bool& listed) {
  const QString shown = c->text();
  const TextGrid* fans = f.fanMaster;
  QStringList names;
  for (int r = MasterRow::Header; r < fans->rowCount(); ++r)  // the header row holds no marks
    if (fans->cell(FanCol::ExhaustModel, r) == kCircle && fans->cell(FanCol::Offered, r) == kCircle &&
        fans->cell(sizeCol, r) == kCircle && SwitchFits(fans->cell(FanCol::BodySwitch, r)))
      names << fans->cell(FanCol::Name, r);
  // Written through the reference into the size's flag on `f`, which canEdit reads.
  listed = !names.isEmpty();
  // The placeholder is picked at index 0 when no model qualifies, so the box never shows a stale
  // model.
  if (!listed) names << QStringLiteral("該当なし");
  c->setItems(names);
  // The drop-down view gets a width computed by the exhaust table from the names, so long model
  // names are not cut off.
  c->view()->setMinimumWidth(f.exhaustFanTable->dropDownListWidth(names));
  c->setItemIndex(listed ? static_cast<int>(names.indexOf(shown)) : 0);
}

void ExhaustFanStep::onLargeModelDropDown() { FillModelList(f.largeModelChoice, FanCol::LargeFlow, f.LargeFanListed); }
void ExhaustFanStep::onMediumModelDropDown() { FillModelList(f.mediumModelChoice, FanCol::MediumFlow, f.MediumFanListed); }
void ExhaustFanStep::onSmallModelDropDown() { FillModelList(f.smallModelChoice, FanCol::SmallFlow, f.SmallFanListed); }

bool ExhaustFanStep::GuardChoice(ChoiceBox* c, int savedIndex) {
  // Cleared on every pick, so only a No to this pick can make the next Changed handler skip.
  declined_ = false;
  // Still at this stage, so nothing later exists to lose and no question is asked.
  if (f.DesignStage == StageExhaustFan) return true;
  if (f.AskRedesign(kStepName)) {
    // On Yes the design stage moves back to this page, the history is cut to it, and the step
    // buttons are updated.
    f.DesignStage = StageExhaustFan;
    f.TruncateStepHistory(kStepName);
    f.UpdateStepButtons();
    return true;
  }
  // On No the confirmed index comes back and declined_ tells the matching Changed handler to skip.
  c->setItemIndex(savedIndex);
  declined_ = true;
  return false;
}

void ExhaustFanStep::onExhaustHoodChosen() { GuardChoice(f.exhaustHoodChoice, f.SavedExhaustHoodIndex); }
void ExhaustFanStep::onExhaustColourChosen() { GuardChoice(f.exhaustColourChoice, f.SavedHoodColourIndex); }
void ExhaustFanStep::onLargeModelChosen() { GuardChoice(f.largeModelChoice, f.SavedLargeFanIndex); }
void ExhaustFanStep::onMediumModelChosen() { GuardChoice(f.mediumModelChoice, f.SavedMediumFanIndex); }
void ExhaustFanStep::onSmallModelChosen() { GuardChoice(f.smallModelChoice, f.SavedSmallFanIndex); }

// A declined re-design put the confirmed choice back: the design stays exactly as it was, no recount.
void ExhaustFanStep::onExhaustHoodChanged() {
  // Reads and clears the flag in one step, so a No suppresses one recount only.
  if (std::exchange(declined_, false)) return;
  if (!f.ExhaustPageReady) return;
  // Airflows are looked up before the design check, and the sensor snapshot is taken after both.
  f.Balance->LookupBaseFanVolumes(7);
  f.Balance->CheckExhaustDesign();
  RememberSensorFans();
}

void ExhaustFanStep::onExhaustColourChanged() {
  if (std::exchange(declined_, false)) return;
  if (!f.ExhaustPageReady && f.exhaustColourChoice->itemIndex() >= 0) f.exhaustNextButton->setEnabled(true);
}

void ExhaustFanStep::ModelChanged(ChoiceBox* c, int modelCol, int source) {
  if (std::exchange(declined_, false)) return;
  // One size from the chosen name serves every data row, since each placed unit of this size shows
  // that same name.
  const int px = FontFor(f.exhaustFanTable, modelCol, c->text());
  for (int r = kFirstRow; r <= kLastRow; ++r) f.exhaustFanTable->setCellFontSize(modelCol, r, px);
  f.Balance->LookupBaseFanVolumes(source);
  // While the automatic design is blocked, the volumes are still looked up but the design is not
  // checked.
  if (!f.ExhaustAutoBlocked) f.Balance->CheckExhaustDesign();
  RememberSensorFans();
}

void ExhaustFanStep::onLargeModelChanged() { ModelChanged(f.largeModelChoice, ExhaustCol::LargeModel, 9); }
void ExhaustFanStep::onMediumModelChanged() { ModelChanged(f.mediumModelChoice, ExhaustCol::MediumModel, 10); }
void ExhaustFanStep::onSmallModelChanged() { ModelChanged(f.smallModelChoice, ExhaustCol::SmallModel, 14); }

// ---- exhaust table ----

void ExhaustFanStep::exhaustFanTableClicked(int row, int col) {
  // Read by CellFanVolume when asked for the previous unit; validate overwrites it with the
  // snapshot before using it.
  f.PreviousExhaustCell = f.exhaustFanTable->cell(col, row);
  RememberSensorFans();
}

bool ExhaustFanStep::exhaustFanTableCanEdit(int row, int col) const {
  // Header rows and rows beyond the data range are never editable.
  if (row < kFirstRow || row > kLastRow) return false;
  // A room belongs to a unit: without one beside it there is nothing to place.
  if (IsRoomCol(col) && f.exhaustFanTable->cell(col + 1, row).isEmpty()) return false;
  // FanUpType 0 makes medium the base size. Then the large room needs a listed model and a volume,
  // the large mark is open, and the medium mark is closed; with any other FanUpType the two sizes
  // swap roles.
  const bool baseMedium = f.FanUpType == 0;
  switch (col) {
    case ExhaustCol::SensorRoom:
    case ExhaustCol::SensorFan:
      return f.TouchUpFanListed && f.TouchUpFanVolume > 0;
    case ExhaustCol::LargeRoom:
      return baseMedium ? f.LargeFanListed && f.LargeFanVolume > 0 : f.LargeFanVolume > 0;
    case ExhaustCol::LargeMark:
      return baseMedium && f.LargeFanListed && f.LargeFanVolume > 0;
    case ExhaustCol::MediumRoom:
      return baseMedium ? f.MediumFanVolume > 0 : f.MediumFanListed && f.MediumFanVolume > 0;
    case ExhaustCol::MediumMark:
      return !baseMedium && f.MediumFanListed && f.MediumFanVolume > 0;
    case ExhaustCol::SmallRoom:
    case ExhaustCol::SmallMark:
      return f.SmallFanListed && f.SmallFanVolume > 0;
    default:
      return false;
  }
}

QStringList ExhaustFanStep::exhaustFanTableEditorItems(int col, int row) {
  QStringList items;
  if (IsRoomCol(col)) {
    // Rooms qualify when they have a name, no DK mark, the ventilated mark and not the habitable
    // mark. Rooms already in the duct table are left out.
    const TextGrid* rooms = f.roomsTable;
    const TextGrid* ducts = f.ductRoomsTable;
    for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
      const QString floor = rooms->cell(RoomCol::Floor, r), name = rooms->cell(RoomCol::Name, r);
      if (name.isEmpty() || !rooms->cell(RoomCol::Dk, r).isEmpty() || rooms->cell(RoomCol::Ventilated, r) != kCircle ||
          rooms->cell(RoomCol::Habitable, r) == kCircle)
        continue;
      bool ducted = false;
      for (int k = DuctRoomRow::FirstData; k < ducts->rowCount() && !ducted; ++k)
        ducted = ducts->cell(DuctRoomCol::Floor, k) == floor && ducts->cell(DuctRoomCol::Room, k) == name;
      // Floor and name are joined with no separator: floor "2" and room "X" give "2X".
      if (!ducted) items << floor + name;
    }
  } else if (col == ExhaustCol::SensorFan) {
    items = SensorFanNames();
    // When no sensor fan is offered, the cell shows the placeholder that validate accepts only in
    // this case, and the snapshot is refreshed so the placeholder counts as "before".
    f.TouchUpFanListed = !items.isEmpty();
    if (items.isEmpty()) {
      f.exhaustFanTable->setCell(col, row, QStringLiteral("該当無し"));
      RememberSensorFans();
    }
  } else if (IsMarkCol(col)) {
    // The mark is offered only when one more unit of this size fits the window; the empty item is
    // always there, so a unit can be taken out.
    if (FitsWindow(CellFanVolume(col, row, false))) items << kCircle;
    items << QString();
  }
  return items;
}

QStringList ExhaustFanStep::SensorFanNames() const {
  QStringList names;
  const TextGrid* fans = f.fanMaster;
  for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
    const QString kind = fans->cell(FanCol::TypeCode, r);
    // A sensor fan must be offered, marked as a sensor fan, of type FS2 or FS6, and fit the switch
    // setting.
    if (fans->cell(FanCol::Offered, r) == kCircle && fans->cell(FanCol::SensorFan, r) == kCircle &&
        (kind == QStringLiteral("FS2") || kind == QStringLiteral("FS6")) &&
        SwitchFits(fans->cell(FanCol::BodySwitch, r)))
      names << fans->cell(FanCol::Name, r);
  }
  return names;
}

double ExhaustFanStep::BaseUnitsVolume() const {
  // For example, three marks in the base column with a base volume of 80 give 240.
  const int base = f.FanUpType == 0 ? ExhaustCol::MediumMark : ExhaustCol::LargeMark;
  const double b = f.FanUpType == 0 ? f.MediumFanVolume : f.LargeFanVolume;
  int n = 0;
  for (int r = kFirstRow; r <= kLastRow; ++r)
    if (f.exhaustFanTable->cell(base, r) == kCircle) ++n;
  return b * n;
}

// Base units can make room for the added airflow, or the total stays under the window's top.
bool ExhaustFanStep::FitsWindow(double added) const {
  const double s = BaseUnitsVolume();
  // For example, with base units of 240, adding 100 fits at once. Adding 300 to a designed 500
  // under an upper bound of 560 also fits, as 500 - 240 + 300 = 560.
  return added <= s || f.DesignedExhaustVolume - s + added <= f.Balance->UpperBound();
}

bool ExhaustFanStep::exhaustFanTableValidate(int col, int row, QString& text) {
  TextGrid* g = f.exhaustFanTable;
  if (col == ExhaustCol::SensorFan) {
    // A name typed by hand must be an offered fan: another has no airflow and would need no room.
    const QStringList offered = SensorFanNames();
    // Accepted are an empty cell, an offered name, or the placeholder when nothing is offered.
    if (!text.isEmpty() && !offered.contains(text) && !(offered.isEmpty() && text == QStringLiteral("該当無し"))) {
      msg::box(QStringLiteral("センサー付きファン機種は一覧の中から選択してください。"), QStringLiteral("エラー"),
               msg::Buttons::Ok, msg::Icon::Stop);
      return false;
    }
    // The unit replaced is the one the cell held when this edit started.
    const QString before = sensorBefore_[static_cast<size_t>(row)];
    // CellFanVolume reads this as the replaced unit's name.
    f.PreviousExhaustCell = before;
    double m = CellFanVolume(ExhaustCol::SensorFan, row, false);
    // The net change is checked: a new unit of 110 replacing one of 90 adds 20.
    if (!before.isEmpty()) m -= CellFanVolume(ExhaustCol::SensorFan, row, true);
    if (!FitsWindow(m)) {
      msg::box(QStringLiteral("これ以上排気ファンを増設する事はできません。"), QStringLiteral("エラー"),
               msg::Buttons::Ok, msg::Icon::Stop);
      return false;
    }
    // Emptying the sensor fan also empties its room, as a room needs a unit beside it.
    if (text.isEmpty()) g->setCell(ExhaustCol::SensorRoom, row, QString());
    // Sensor names differ per row, so each row gets its own size, unlike the model columns.
    g->setCellFontSize(ExhaustCol::SensorFan, row, FontFor(g, ExhaustCol::SensorFan, text));
    f.Balance->RebalanceExhaustFans(ExhaustCol::SensorFan, row);
  } else if (IsMarkCol(col)) {
    // A unit is the mark or nothing: other text would stand for no unit and empty the row's room and model.
    if (!text.trimmed().isEmpty() && text.trimmed() != kCircle) {
      msg::box(QStringLiteral("選択は「○」または空欄を選んでください。"), QStringLiteral("エラー"), msg::Buttons::Ok,
               msg::Icon::Stop);
      return false;
    }
    g->setCell(col, row, text.trimmed());
    f.Balance->RebalanceExhaustFans(col, row);
    // Judged on the cell, not the typed text: the rebalance may have taken the unit back.
    if (g->cell(col, row) == kCircle) {
      // The model shown is the one currently picked for the mark's size.
      const ChoiceBox* model = col == ExhaustCol::LargeMark    ? f.largeModelChoice
                               : col == ExhaustCol::MediumMark ? f.mediumModelChoice
                                                               : f.smallModelChoice;
      // The model goes right of the mark; the room to its left is left as it was.
      g->setCell(col + 1, row, model->text());
    } else {
      g->setCell(col - 1, row, QString());
      g->setCell(col + 1, row, QString());
    }
  }
  f.Balance->CheckExhaustDesign();
  // The cell keeps what the rebalance left there.
  text = g->cell(col, row);
  // The result of this edit becomes the "before" of the next one.
  RememberSensorFans();
  return true;
}

double ExhaustFanStep::CellFanVolume(int col, int row, bool previous) const {
  // Mark columns give the size's chosen volume; any other column except the sensor fan gives 0.
  if (!previous) {
    if (col == ExhaustCol::LargeMark) return f.LargeFanVolume;
    if (col == ExhaustCol::MediumMark) return f.MediumFanVolume;
    if (col == ExhaustCol::SmallMark) return f.SmallFanVolume;
    if (col != ExhaustCol::SensorFan) return 0;
  }
  // With previous set, the name comes from PreviousExhaustCell whatever the column.
  const QString fanName = previous ? f.PreviousExhaustCell : f.exhaustFanTable->cell(ExhaustCol::SensorFan, row);
  const QString hoodName = f.exhaustHoodChoice->text();
  const TextGrid* fans = f.fanMaster;
  const TextGrid* hoods = f.hoodMaster;
  QString fanCd, hoodCd;
  for (int r = MasterRow::FirstData; r < fans->rowCount() && fanCd.isEmpty() && !fanName.isEmpty(); ++r)
    if (fans->cell(FanCol::Name, r) == fanName) fanCd = fans->cell(FanCol::Code, r);
  for (int r = MasterRow::FirstData; r < hoods->rowCount() && hoodCd.isEmpty() && !hoodName.isEmpty(); ++r)
    if (hoods->cell(HoodCol::Name, r) == hoodName) hoodCd = hoods->cell(HoodCol::Code, r);
  // An empty or unknown fan name, or no chosen hood, gives 0.
  if (fanCd.isEmpty() || hoodCd.isEmpty()) return 0;
  const TextGrid* air = f.airflowMaster;
  // FrequencyFlag 0 reads the 50 column; any other value reads the 60 column.
  const int airCol = f.FrequencyFlag == 0 ? AirflowCol::Airflow50 : AirflowCol::Airflow60;
  double volume = 0;
  for (int r = MasterRow::FirstData; r < air->rowCount(); ++r) {
    if (air->cell(AirflowCol::FanCode, r) != fanCd || air->cell(AirflowCol::HoodCode, r) != hoodCd) continue;
    volume = numtext::parse(air->cell(airCol, r));
    if (!previous) break;  // the unit placed takes the first pairing, the one it replaces the last
  }
  return volume;
}

void ExhaustFanStep::RememberSensorFans() {
  // Covers every table row, header rows included, as the array has one slot for each row.
  for (int r = 0; r < static_cast<int>(sensorBefore_.size()); ++r)
    sensorBefore_[static_cast<size_t>(r)] = f.exhaustFanTable->cell(ExhaustCol::SensorFan, r);
}
