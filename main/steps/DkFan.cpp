#include "main/steps/DkFan.h"

#include <algorithm>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "main/steps/DkSearch.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
const QString kWhite = QStringLiteral("ホワイト");   // the standard colour (empty colour cell)
const QString kNoColour = QStringLiteral("-");
const QString kStepName = QStringLiteral("DKファン設計");
constexpr int kFirstHiddenCol = DkCol::BestAirflow;  // the search's results and the room's figures

bool IsChoiceCol(int col) { return col >= DkCol::FanType && col <= DkCol::Colour; }  // fan, hood, colour

int ParsePrice(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}
}  // namespace

DkFanStep::DkFanStep(MainWindow& form) : f(form) {
  TextGrid* g = f.dkTable;
  g->setColCount(DkCol::Count);
  g->setRowCount(DkRow::FirstData + 1);
  g->setFixedRows(DkRow::FirstData);
  const QStringList headers = {
      QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("使用するファン"),
      QStringLiteral("使用するDKファン専用フード"), QStringLiteral("色(使用するファン)"),
      QStringLiteral("best構成の総風量"), QStringLiteral("その部屋の必要換気風量"), QStringLiteral("台数"),
      QStringLiteral("天井高"), QStringLiteral("床面積"), QStringLiteral("容積"),
      QStringLiteral("使用するファンCD"), QStringLiteral("DKファン台数内訳"),
      QStringLiteral("NKファン台数内訳")};
  const int widths[DkCol::Count] = {60, 150, 250, 250, 130, 100, 100, 60, 60, 60, 60, 100, 200, 200};
  for (int c = 0; c < DkCol::Count; ++c) {
    g->setCell(c, DkRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->canEdit = [this](int col, int row) { return dkTableCanEdit(col, row); };
  g->editorKind = [](int col, int) {
    return IsChoiceCol(col) ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return dkTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return dkTableValidate(col, row, text); };
  g->onEditDone = [this](int, int) { dkTableEditDone(); };
  f.dkNextButton->setEnabled(false);
  QObject::connect(f.dkNextButton, &QPushButton::clicked, &f, [this] { onDkNext(); });
  f.stepPages->setShowHandler(StageDkFan, [this] { onDkPageShown(); });
}

void DkFanStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.dkTable;
  const TextGrid* rooms = f.roomsTable;
  g->clearRowsFrom(DkRow::FirstData);
  f.DkGridReady = false;
  f.dkNextButton->setEnabled(false);
  const int markCol = f.PlanTypeFlag == 3 ? RoomCol::Habitable : RoomCol::Dk;  // plan 3: every habitable room
  const double rate = numtext::parse(f.rateChoice->text());
  int n = 0;
  for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
    // A row without a room name is a gap left by clearing a room, not a room.
    if (rooms->cell(RoomCol::Name, r).isEmpty() || rooms->cell(markCol, r) != kCircle) continue;
    const int row = DkRow::FirstData + n++;
    if (g->rowCount() <= row) g->setRowCount(row + 1);
    g->setCell(DkCol::Floor, row, rooms->cell(RoomCol::Floor, r));
    g->setCell(DkCol::Room, row, rooms->cell(RoomCol::Name, r));
    g->setCell(DkCol::Height, row, rooms->cell(RoomCol::Height, r));
    g->setCell(DkCol::Area, row, rooms->cell(RoomCol::Area, r));
    g->setCell(DkCol::Volume, row, rooms->cell(RoomCol::Volume, r));
    g->setCell(DkCol::Required, row, numtext::general(numtext::parse(rooms->cell(RoomCol::Volume, r)) * rate));
  }
  g->setRowCount(DkRow::FirstData + std::max(n, 1));
  f.DesignStage = StageDkFan;
}

void DkFanStep::onDkPageShown() {
  for (int c = kFirstHiddenCol; c < DkCol::Count; ++c) f.dkTable->setColHidden(c, true);
}

bool DkFanStep::dkTableCanEdit(int /*col*/, int row) const { return row >= DkRow::FirstData; }

int DkFanStep::TypeRow(const QString& name) const {
  return f.fanTypeMaster->findRow(FanTypeCol::Name, name, MasterRow::FirstData);
}

QStringList DkFanStep::dkTableEditorItems(int col, int row) const {
  const TextGrid* fans = f.fanMaster;
  const TextGrid* types = f.fanTypeMaster;
  QStringList items;
  if (col == DkCol::FanType) {
    for (int t = MasterRow::FirstData; t < types->rowCount(); ++t) {
      if (types->cell(FanTypeCol::DkType, t) != kLargeCircle) continue;
      for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
        if (fans->cell(FanCol::TypeCode, r) == types->cell(FanTypeCol::Code, t) &&
            fans->cell(FanCol::Offered, r) == kCircle) {
          items << types->cell(FanTypeCol::Name, t);
          break;
        }
      }
    }
  } else if (col == DkCol::Hood) {
    const TextGrid* series = f.hoodSeriesMaster;
    const TextGrid* hoods = f.hoodMaster;
    for (int s = MasterRow::FirstData; s < series->rowCount(); ++s) {
      if (series->cell(HoodSeriesCol::Dk, s) != kCircle || series->cell(HoodSeriesCol::InUse, s) != kCircle) continue;
      for (int h = MasterRow::FirstData; h < hoods->rowCount(); ++h)
        if (hoods->cell(HoodCol::SeriesCode, h) == series->cell(HoodSeriesCol::Code, s))
          items << hoods->cell(HoodCol::Name, h);
    }
  } else if (col == DkCol::Colour) {
    const int t = TypeRow(f.dkTable->cell(DkCol::FanType, row));
    if (t < 0) return items;
    if (types->cell(FanTypeCol::InColours, t) != kLargeCircle) return {kNoColour};
    // Colours of every fan of the type, offered or not, each once.
    for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
      if (fans->cell(FanCol::TypeCode, r) != types->cell(FanTypeCol::Code, t)) continue;
      const QString colour = fans->cell(FanCol::Colour, r).isEmpty() ? kWhite : fans->cell(FanCol::Colour, r);
      if (!items.contains(colour)) items << colour;
    }
  }
  return items;
}

bool DkFanStep::dkTableValidate(int col, int row, QString& text) {
  TextGrid* g = f.dkTable;
  if (col == DkCol::FanType) {
    const int t = TypeRow(text);
    if (t >= 0)
      g->setCell(DkCol::Colour, row,
                 f.fanTypeMaster->cell(FanTypeCol::InColours, t) == kLargeCircle ? kWhite : kNoColour);
  }
  const bool search =
      IsChoiceCol(col) && !g->cell(DkCol::FanType, row).isEmpty() && !g->cell(DkCol::Hood, row).isEmpty();
  if (search && !FindBestDkFanSet(row)) {
    text.clear();
    f.DkGridReady = false;
  } else {
    f.DkGridReady = IsDkGridComplete();
  }
  f.dkNextButton->setEnabled(f.DkGridReady);
  return true;
}

void DkFanStep::dkTableEditDone() {
  f.DkGridReady = IsDkGridComplete();
  f.dkNextButton->setEnabled(f.DkGridReady);
}

bool DkFanStep::FindBestDkFanSet(int row) {
  TextGrid* g = f.dkTable;
  const TextGrid* fans = f.fanMaster;
  const TextGrid* airflows = f.airflowMaster;
  const double required = numtext::parse(g->cell(DkCol::Required, row));

  const int h = f.hoodMaster->findRow(HoodCol::Name, g->cell(DkCol::Hood, row), MasterRow::FirstData);
  if (h < 0) {
    msg::plain(QStringLiteral("フードCDの読み込みに失敗しました"));
    return false;
  }
  const QString hoodCode = f.hoodMaster->cell(HoodCol::Code, h);
  const int t = TypeRow(g->cell(DkCol::FanType, row));
  if (t < 0) {
    msg::plain(QStringLiteral("ファン種別CDの読み込みに失敗しました"));
    return false;
  }
  const QString typeCode = f.fanTypeMaster->cell(FanTypeCol::Code, t);

  const QString colour = g->cell(DkCol::Colour, row);
  const bool standardColour = colour == kWhite || colour == kNoColour;
  QList<DkCandidate> candidates;
  for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
    if (fans->cell(FanCol::TypeCode, r) != typeCode || fans->cell(FanCol::Offered, r) != kCircle) continue;
    const QString fanColour = fans->cell(FanCol::Colour, r);
    if (fanColour != colour && !(fanColour.isEmpty() && standardColour)) continue;
    candidates.append(DkCandidate{fans->cell(FanCol::Code, r), ParsePrice(fans->cell(FanCol::Price, r)), {}});
  }
  // Each candidate takes its own airflow rows with this hood; the search reports a candidate with
  // none or several as a mismatch.
  const int airflowCol = f.FrequencyFlag == 1 ? AirflowCol::Airflow60 : AirflowCol::Airflow50;
  for (DkCandidate& c : candidates)
    for (int r = MasterRow::FirstData; r < airflows->rowCount(); ++r)
      if (airflows->cell(AirflowCol::FanCode, r) == c.code && airflows->cell(AirflowCol::HoodCode, r) == hoodCode)
        c.airflows.append(numtext::parse(airflows->cell(airflowCol, r)));

  const DkSearchResult result = SearchDkFanCombinations(candidates, required);
  if (result.status == DkSearchStatus::AirflowMismatch) {
    msg::box(QStringLiteral("[ファン]数と[ファン+フード組合せ]数が一致しません。\n風量マスタデータを確認してください。"),
             QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Warning);
    return false;
  }
  // A type and colour without an offered fan design nothing, even for a room that needs no airflow.
  if (result.status == DkSearchStatus::NotReachable || candidates.isEmpty()) {
    // The choice stays so the user can change it, but the room is not designed: no total airflow,
    // so the row stays incomplete and no units reach the estimate.
    g->setCell(DkCol::Units, row, QStringLiteral("0"));
    g->setCell(DkCol::DkBreakdown, row, QString());
    g->setCell(DkCol::BestAirflow, row, QString());
    const QString room = g->cell(DkCol::Floor, row) + g->cell(DkCol::Room, row);
    msg::box(room + QStringLiteral("の必要換気風量 ") + numtext::general(required) +
                 QStringLiteral(" m3/h を満たすDKファンの組合せがありません。\n"
                                "ファン、フードまたは色を変更してください。"),
             QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Warning);
    return true;
  }
  g->setCell(DkCol::Units, row, QString::number(result.units));
  g->setCell(DkCol::DkBreakdown, row, result.breakdown);
  g->setCell(DkCol::BestAirflow, row, numtext::general(result.airflow));
  return true;
}

bool DkFanStep::IsDkGridComplete() const {
  const TextGrid* g = f.dkTable;
  for (int r = DkRow::FirstData; r < g->rowCount(); ++r)
    for (int c = DkCol::FanType; c <= DkCol::Required; ++c)  // the choices and the search's result
      if (g->cell(c, r).isEmpty()) return false;
  return true;
}

void DkFanStep::CollectPriceExcludedItems() {
  const qsizetype before = f.TakeBackPriceExcludedItems(addedExcludedItems_);

  const TextGrid* g = f.dkTable;
  const TextGrid* fans = f.fanMaster;
  for (int r = DkRow::FirstData; r < g->rowCount(); ++r) {
    QString rest = g->cell(DkCol::DkBreakdown, r);
    while (rest.contains(u',')) {
      const qsizetype colon = rest.indexOf(u':');
      const QString code = rest.left(colon);
      const QChar digit = colon >= 0 && colon + 1 < rest.size() ? rest.at(colon + 1) : QChar();
      const int count = digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : 0;
      const int fan = count > 0 ? fans->findRow(FanCol::Code, code, MasterRow::FirstData) : -1;
      if (fan >= 0 && fans->cell(FanCol::PriceExcluded, fan) == kCircle) {
        f.HasPriceExcludedItems = true;
        const QString name = fans->cell(FanCol::Name, fan);
        if (IndexOfText(f.PriceExcludedItems, name) < 0) f.PriceExcludedItems << name;
      }
      rest.remove(0, rest.indexOf(u',') + 1);
    }
    f.AddPriceExcludedItem(2, g->cell(DkCol::Hood, r));
  }
  f.KeepPriceExcludedItems(addedExcludedItems_, before);
}

void DkFanStep::onDkNext() {
  if (f.RefuseOutdatedStep(StageDkFan)) return;
  if (!f.ConfirmClearingLaterPages(StageDkFan)) return;
  f.ResetStepsAfter(StageDkFan);
  f.TakePageInputs(StageDkFan);
  CollectPriceExcludedItems();
  f.TruncateStepHistory(kStepName);
  f.FinishDesign();
}
