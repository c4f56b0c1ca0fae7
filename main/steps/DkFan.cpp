#include "main/steps/DkFan.h"

#include <algorithm>

#include "main/FormMain.h"
#include "main/steps/DkSearch.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
const QString kWhite = QStringLiteral("ホワイト");   // the standard colour (empty colour cell)
const QString kNoColour = QStringLiteral("-");
const QString kStepName = QStringLiteral("DKファン設計");
constexpr int kCols = 14;
constexpr int kFirstHiddenCol = 5;

// First data row whose cell in `col` equals `text` ignoring case, -1 when none.

int ParsePrice(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}
}  // namespace

DkFanStep::DkFanStep(TFormMain& form) : f(form) {
  TextGrid* g = f.AdvStringGrid12;
  g->setColCount(kCols);
  g->setRowCount(2);
  g->setFixedRows(1);
  const QStringList headers = {
      QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("使用するファン"),
      QStringLiteral("使用するDKファン専用フード"), QStringLiteral("色(使用するファン)"),
      QStringLiteral("best構成の総風量"), QStringLiteral("その部屋の必要換気風量"), QStringLiteral("台数"),
      QStringLiteral("天井高"), QStringLiteral("床面積"), QStringLiteral("容積"),
      QStringLiteral("使用するファンCD"), QStringLiteral("DKファン台数内訳"),
      QStringLiteral("NKファン台数内訳")};
  const int widths[kCols] = {60, 150, 250, 250, 130, 100, 100, 60, 60, 60, 60, 100, 200, 200};
  for (int c = 0; c < kCols; ++c) {
    g->setCell(c, 0, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->canEdit = [this](int col, int row) { return AdvStringGrid12CanEditCell(col, row); };
  g->editorKind = [](int col, int) {
    return (col >= 2 && col <= 4) ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return AdvStringGrid12EditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return AdvStringGrid12CellValidate(col, row, text); };
  g->onEditDone = [this](int, int) { AdvStringGrid12EditCellDone(); };
  f.Button9->setEnabled(false);
  QObject::connect(f.Button9, &QPushButton::clicked, &f, [this] { Button9Click(); });
  f.PageControl1->setShowHandler(StageDkFan, [this] { TabSheet8Show(); });
}

void DkFanStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.AdvStringGrid12;
  const TextGrid* rooms = f.AdvStringGrid3;
  g->clearRowsFrom(1);
  f.DkGridReady = false;
  f.Button9->setEnabled(false);
  const int markCol = f.PlanTypeFlag == 3 ? 6 : 7;  // plan 3: every habitable room
  const double rate = numtext::parse(f.ComboBox2->text());
  int n = 0;
  for (int r = 1; r < rooms->rowCount(); ++r) {
    // A row without a room name is a gap left by clearing a room, not a room.
    if (rooms->cell(1, r).isEmpty() || rooms->cell(markCol, r) != kCircle) continue;
    ++n;
    if (g->rowCount() <= n) g->setRowCount(n + 1);
    g->setCell(0, n, rooms->cell(0, r));
    g->setCell(1, n, rooms->cell(1, r));
    g->setCell(8, n, rooms->cell(2, r));
    g->setCell(9, n, rooms->cell(3, r));
    g->setCell(10, n, rooms->cell(4, r));
    g->setCell(6, n, numtext::general(numtext::parse(rooms->cell(4, r)) * rate));
  }
  g->setRowCount(std::max(n + 1, 2));
  f.DesignStage = StageDkFan;
}

void DkFanStep::TabSheet8Show() {
  for (int c = kFirstHiddenCol; c < kCols; ++c) f.AdvStringGrid12->setColHidden(c, true);
}

bool DkFanStep::AdvStringGrid12CanEditCell(int /*col*/, int row) const { return row >= 1; }

int DkFanStep::TypeRow(const QString& name) const { return f.AdvStringGrid16->findRow(1, name, 1); }

QStringList DkFanStep::AdvStringGrid12EditorItems(int col, int row) const {
  const TextGrid* fans = f.AdvStringGrid15;
  const TextGrid* types = f.AdvStringGrid16;
  QStringList items;
  if (col == 2) {
    for (int t = 1; t < types->rowCount(); ++t) {
      if (types->cell(2, t) != kLargeCircle) continue;
      for (int r = 1; r < fans->rowCount(); ++r) {
        if (fans->cell(3, r) == types->cell(0, t) && fans->cell(11, r) == kCircle) {
          items << types->cell(1, t);
          break;
        }
      }
    }
  } else if (col == 3) {
    const TextGrid* series = f.AdvStringGrid17;
    const TextGrid* hoods = f.AdvStringGrid18;
    for (int s = 1; s < series->rowCount(); ++s) {
      if (series->cell(4, s) != kCircle || series->cell(7, s) != kCircle) continue;
      for (int h = 1; h < hoods->rowCount(); ++h)
        if (hoods->cell(1, h) == series->cell(0, s)) items << hoods->cell(3, h);
    }
  } else if (col == 4) {
    const int t = TypeRow(f.AdvStringGrid12->cell(2, row));
    if (t < 0) return items;
    if (types->cell(3, t) != kLargeCircle) return {kNoColour};
    // Colours of every fan of the type, offered or not, each once.
    for (int r = 1; r < fans->rowCount(); ++r) {
      if (fans->cell(3, r) != types->cell(0, t)) continue;
      const QString colour = fans->cell(12, r).isEmpty() ? kWhite : fans->cell(12, r);
      if (!items.contains(colour)) items << colour;
    }
  }
  return items;
}

bool DkFanStep::AdvStringGrid12CellValidate(int col, int row, QString& text) {
  TextGrid* g = f.AdvStringGrid12;
  if (col == 2) {
    const int t = TypeRow(text);
    if (t >= 0) g->setCell(4, row, f.AdvStringGrid16->cell(3, t) == kLargeCircle ? kWhite : kNoColour);
  }
  const bool search = col >= 2 && col <= 4 && !g->cell(2, row).isEmpty() && !g->cell(3, row).isEmpty();
  if (search && !FindBestDkFanSet(row)) {
    text.clear();
    f.DkGridReady = false;
  } else {
    f.DkGridReady = IsDkGridComplete();
  }
  f.Button9->setEnabled(f.DkGridReady);
  return true;
}

void DkFanStep::AdvStringGrid12EditCellDone() {
  f.DkGridReady = IsDkGridComplete();
  f.Button9->setEnabled(f.DkGridReady);
}

bool DkFanStep::FindBestDkFanSet(int row) {
  TextGrid* g = f.AdvStringGrid12;
  const TextGrid* fans = f.AdvStringGrid15;
  const TextGrid* airflows = f.AdvStringGrid19;
  const double required = numtext::parse(g->cell(6, row));

  const int h = f.AdvStringGrid18->findRow(3, g->cell(3, row), 1);
  if (h < 0) {
    msg::plain(QStringLiteral("フードCDの読み込みに失敗しました"));
    return false;
  }
  const QString hoodCode = f.AdvStringGrid18->cell(0, h);
  const int t = TypeRow(g->cell(2, row));
  if (t < 0) {
    msg::plain(QStringLiteral("ファン種別CDの読み込みに失敗しました"));
    return false;
  }
  const QString typeCode = f.AdvStringGrid16->cell(0, t);

  const QString colour = g->cell(4, row);
  const bool standardColour = colour == kWhite || colour == kNoColour;
  QList<DkCandidate> candidates;
  for (int r = 1; r < fans->rowCount(); ++r) {
    if (fans->cell(3, r) != typeCode || fans->cell(11, r) != kCircle) continue;
    const QString fanColour = fans->cell(12, r);
    if (fanColour != colour && !(fanColour.isEmpty() && standardColour)) continue;
    candidates.append(DkCandidate{fans->cell(0, r), ParsePrice(fans->cell(8, r)), {}});
  }
  // Each candidate takes its own airflow rows with this hood; the search reports a candidate with
  // none or several as a mismatch.
  const int airflowCol = f.FrequencyFlag == 1 ? 7 : 6;
  for (DkCandidate& c : candidates)
    for (int r = 1; r < airflows->rowCount(); ++r)
      if (airflows->cell(0, r) == c.code && airflows->cell(3, r) == hoodCode)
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
    g->setCell(7, row, QStringLiteral("0"));
    g->setCell(12, row, QString());
    g->setCell(5, row, QString());
    msg::box(g->cell(0, row) + g->cell(1, row) + QStringLiteral("の必要換気風量 ") + numtext::general(required) +
                 QStringLiteral(" m3/h を満たすDKファンの組合せがありません。\n"
                                "ファン、フードまたは色を変更してください。"),
             QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Warning);
    return true;
  }
  g->setCell(7, row, QString::number(result.units));
  g->setCell(12, row, result.breakdown);
  g->setCell(5, row, numtext::general(result.airflow));
  return true;
}

bool DkFanStep::IsDkGridComplete() const {
  const TextGrid* g = f.AdvStringGrid12;
  for (int r = 1; r < g->rowCount(); ++r)
    for (int c = 2; c <= 6; ++c)
      if (g->cell(c, r).isEmpty()) return false;
  return true;
}

void DkFanStep::CollectPriceExcludedItems() {
  for (const QString& name : addedExcludedItems_) {
    const int i = IndexOfText(f.PriceExcludedItems, name);
    if (i >= 0) f.PriceExcludedItems.removeAt(i);
  }
  f.HasPriceExcludedItems = !f.PriceExcludedItems.isEmpty();
  const qsizetype before = f.PriceExcludedItems.size();

  const TextGrid* g = f.AdvStringGrid12;
  const TextGrid* fans = f.AdvStringGrid15;
  for (int r = 1; r < g->rowCount(); ++r) {
    QString rest = g->cell(12, r);
    while (rest.contains(u',')) {
      const qsizetype colon = rest.indexOf(u':');
      const QString code = rest.left(colon);
      const QChar digit = colon >= 0 && colon + 1 < rest.size() ? rest.at(colon + 1) : QChar();
      const int count = digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : 0;
      const int fan = count > 0 ? fans->findRow(0, code, 1) : -1;
      if (fan >= 0 && fans->cell(24, fan) == kCircle) {
        f.HasPriceExcludedItems = true;
        if (IndexOfText(f.PriceExcludedItems, fans->cell(2, fan)) < 0) f.PriceExcludedItems << fans->cell(2, fan);
      }
      rest.remove(0, rest.indexOf(u',') + 1);
    }
    f.AddPriceExcludedItem(2, g->cell(3, r));
  }
  addedExcludedItems_ = f.PriceExcludedItems.mid(before);
}

void DkFanStep::Button9Click() {
  for (TextGrid* t : {f.AdvStringGrid13, f.AdvStringGrid14})
    t->clearCells(1, 1, t->colCount() - 1, t->rowCount() - 1);
  CollectPriceExcludedItems();
  f.TruncateStepHistory(kStepName);
  f.FinishDesign();
}
