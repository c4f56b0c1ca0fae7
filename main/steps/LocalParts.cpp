#include "main/steps/LocalParts.h"

#include "main/FormMain.h"
#include "main/Marks.h"

namespace {
const QString kOutdoor = QStringLiteral("屋外側");
const QString kIndoor = QStringLiteral("屋内側");
const QString kPartColour = QStringLiteral("－");     // indoor parts have no colour
constexpr int kCols = 7;
constexpr int kRows = 11;  // header and five places of two rows

bool IsHoodRow(int row) { return row % 2 == 1; }

// First row, header included, whose cell in `col` equals `text` ignoring case; -1 when none.

QString DeliveryMark(const QString& deliveryClass) {
  if (deliveryClass == QStringLiteral("1")) return QStringLiteral(" [受20]");
  if (deliveryClass == QStringLiteral("2")) return QStringLiteral(" [納期確認]");
  return {};
}
}  // namespace

LocalPartsStep::LocalPartsStep(TFormMain& form) : f(form) {
  SetUpTable(side(1), QStringLiteral("150Φ"), 0);
  SetUpTable(side(2), QStringLiteral("100Φ"), 5);
  f.AdvStringGrid13->canEdit = [this](int col, int row) { return AdvStringGrid13CanEditCell(col, row); };
  f.AdvStringGrid14->canEdit = [this](int col, int row) { return AdvStringGrid14CanEditCell(col, row); };
  f.AdvStringGrid13->listItems = [this](int col, int row) { return AdvStringGrid13EditorItems(col, row); };
  f.AdvStringGrid14->listItems = [this](int col, int row) { return AdvStringGrid14EditorItems(col, row); };
  f.AdvStringGrid13->validate = [this](int col, int row, QString& text) {
    return AdvStringGrid13CellValidate(col, row, text);
  };
  f.AdvStringGrid14->validate = [this](int col, int row, QString& text) {
    return AdvStringGrid14CellValidate(col, row, text);
  };
  f.ComboBox11->onDropDown = [this] { ComboBox11DropDown(); };
  f.ComboBox12->onDropDown = [this] { ComboBox12DropDown(); };
  f.ComboBox11->onExit = [this] { ComboBox11Exit(); };
  f.ComboBox12->onExit = [this] { ComboBox12Exit(); };
  QObject::connect(f.Button17, &QPushButton::clicked, &f, [this] { Button17Click(); });
  f.PageControl1->setShowHandler(StageLocalParts, [this] { TabSheet9Show(); });
}

LocalPartsStep::Side LocalPartsStep::side(int table) const {
  if (table == 1) return {f.AdvStringGrid13, f.ComboBox11, 6, &f.Hood150SeriesCode, 19, 1};
  return {f.AdvStringGrid14, f.ComboBox12, 5, &f.Hood100SeriesCode, 18, 2};
}

void LocalPartsStep::SetUpTable(const Side& s, const QString& sizeTitle, int firstPlace) {
  static const QString kPlaces = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩");
  TextGrid* g = s.grid;
  g->setColCount(kCols);
  g->setRowCount(kRows);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setDefaultRowHeight(22);
  const QStringList headers = {sizeTitle,           QStringLiteral("設置場所"), QStringLiteral("品名"), QString(),
                               QStringLiteral("カラー"), QStringLiteral("品番"),   QStringLiteral("金額")};
  const int widths[kCols] = {60, 150, 60, 280, 110, 210, 86};
  for (int c = 0; c < kCols; ++c) {
    g->setCell(c, 0, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  for (int i = 0; i < 5; ++i) g->setCell(0, 1 + 2 * i, QStringLiteral("局所") + kPlaces[firstPlace + i]);
  g->editorKind = [](int col, int) {
    if (col == 3) return TextGrid::Editor::DropDownEdit;
    if (col == 4) return TextGrid::Editor::DropDownList;
    return TextGrid::Editor::Text;
  };
}

void LocalPartsStep::Show(bool reset) {
  if (reset) {
    f.ComboBox11->setItemIndex(-1);
    f.ComboBox12->setItemIndex(-1);
    for (TextGrid* g : {f.AdvStringGrid13, f.AdvStringGrid14})
      g->clearCells(1, 1, g->colCount() - 1, g->rowCount() - 1);
    f.DesignStage = StageLocalParts;
  }
  for (TextGrid* g : {f.AdvStringGrid13, f.AdvStringGrid14})
    for (int r = 2; r < kRows; r += 2) g->setCell(4, r, QStringLiteral("-"));
}

void LocalPartsStep::TabSheet9Show() {
  for (TextGrid* g : {f.AdvStringGrid13, f.AdvStringGrid14}) {
    g->mergeCells(2, 0, 2, 1);
    for (int r = 1; r < kRows; r += 2) {
      g->mergeCells(0, r, 1, 2);
      g->mergeCells(1, r, 1, 2);
      g->setCell(2, r, kOutdoor);
      g->setCell(2, r + 1, kIndoor);
      g->setCell(4, r + 1, kPartColour);
    }
  }
}

// ---- series boxes ----

void LocalPartsStep::ComboBox11DropDown() { SeriesDropDown(side(1)); }
void LocalPartsStep::ComboBox12DropDown() { SeriesDropDown(side(2)); }
void LocalPartsStep::ComboBox11Exit() { SeriesExit(side(1)); }
void LocalPartsStep::ComboBox12Exit() { SeriesExit(side(2)); }

void LocalPartsStep::SeriesDropDown(const Side& s) {
  const QString shown = s.series->text();
  const TextGrid* series = f.AdvStringGrid17;
  QStringList names;
  for (int r = 1; r < series->rowCount(); ++r)
    if (series->cell(7, r) == kCircle && series->cell(s.seriesSizeCol, r) == kCircle) names << series->cell(1, r);
  s.series->setItems(names);
  int keep = -1;
  for (int i = 0; i < names.size() && keep < 0 && !shown.isEmpty(); ++i)
    if (names[i].compare(shown, Qt::CaseInsensitive) == 0) keep = i;
  s.series->setItemIndex(keep);
}

void LocalPartsStep::SeriesExit(const Side& s) {
  // No series chosen is no series, even where a master row has no name.
  const QString name = s.series->text();
  const int r = name.isEmpty() ? -1 : f.AdvStringGrid17->findRow(1, name);
  *s.seriesCode = r >= 0 ? f.AdvStringGrid17->cell(0, r) : QString();
}

// ---- tables ----

bool LocalPartsStep::CanEditCell(int col, int row) {
  if (row < 1 || row >= kRows) return false;
  return col == 1 || col == 3 || (col == 4 && IsHoodRow(row));
}

bool LocalPartsStep::AdvStringGrid13CanEditCell(int col, int row) const { return CanEditCell(col, row); }
bool LocalPartsStep::AdvStringGrid14CanEditCell(int col, int row) const { return CanEditCell(col, row); }

QStringList LocalPartsStep::AdvStringGrid13EditorItems(int col, int row) const {
  return EditorItems(side(1), col, row);
}
QStringList LocalPartsStep::AdvStringGrid14EditorItems(int col, int row) const {
  return EditorItems(side(2), col, row);
}

QStringList LocalPartsStep::EditorItems(const Side& s, int col, int row) const {
  QStringList items;
  if (col == 3 && IsHoodRow(row)) {
    const TextGrid* hoods = f.AdvStringGrid18;
    for (int r = 1; r < hoods->rowCount(); ++r)
      if (hoods->cell(1, r) == *s.seriesCode) items << hoods->cell(3, r);
  } else if (col == 3) {
    const TextGrid* fans = f.AdvStringGrid15;
    for (int r = 1; r < fans->rowCount(); ++r)
      if (fans->cell(s.fanSizeCol, r) == kCircle && fans->cell(11, r) == kCircle) items << fans->cell(2, r);
  } else if (col == 4) {
    const int h = f.AdvStringGrid18->findRow(3, s.grid->cell(3, row));
    if (h < 0) return items;
    const QString kind = f.AdvStringGrid18->cell(7, h);
    if (kind != QStringLiteral("3") && kind != QStringLiteral("2")) return {kSpacedDash};
    const int markCol = kind == QStringLiteral("3") ? 6 : 8;
    const TextGrid* colours = f.AdvStringGrid23;
    for (int r = 1; r < colours->rowCount(); ++r)
      if (colours->cell(markCol, r) == kCircle) items << colours->cell(1, r);
  }
  return items;
}

bool LocalPartsStep::AdvStringGrid13CellValidate(int col, int row, QString& text) {
  return CellValidate(side(1), col, row, text);
}
bool LocalPartsStep::AdvStringGrid14CellValidate(int col, int row, QString& text) {
  return CellValidate(side(2), col, row, text);
}

bool LocalPartsStep::CellValidate(const Side& s, int col, int row, QString& text) {
  TextGrid* g = s.grid;
  if (col == 3) {
    if (text.isEmpty()) {
      g->clearCells(4, row, 6, row);
      return true;
    }
    // A hood in a colour starts in the exhaust hoods' colour. Only hood rows have a colour: a hood name
    // typed on an indoor row is no part of the master's indoor parts and gets none.
    if (IsHoodRow(row) && f.PlanTypeFlag != 3) {
      const int h = f.AdvStringGrid18->findRow(3, text);
      if (h >= 0 && f.AdvStringGrid18->cell(7, h) == QStringLiteral("3")) g->setCell(4, row, f.ComboBox8->text());
    }
    FillLocalPartRow(s.table, row);
  } else if (col == 4) {
    FillLocalPartRow(s.table, row);
    // The row may have set its colour itself (automatic or none): that colour is what stays shown.
    text = g->cell(4, row);
  }
  return true;
}

void LocalPartsStep::FillLocalPartRow(int table, int row) {
  TextGrid* g = side(table).grid;
  const QString product = g->cell(3, row);
  auto clear = [&] {
    g->setCell(5, row, QString());
    g->setCell(6, row, QString());
  };
  if (!IsHoodRow(row)) {
    const TextGrid* fans = f.AdvStringGrid15;
    const int r = product.isEmpty() ? -1 : fans->findRow(2, product);
    if (r < 0) return clear();
    g->setCell(5, row, fans->cell(1, r));
    g->setCell(6, row, fans->cell(8, r));
    return;
  }

  const TextGrid* hoods = f.AdvStringGrid18;
  const int h = product.isEmpty() ? -1 : hoods->findRow(3, product);
  if (h < 0) return clear();
  const QString partNumber = hoods->cell(2, h);
  const QString price = hoods->cell(5, h);
  const QString kind = hoods->cell(7, h);
  QString suffix;
  QString delivery = hoods->cell(6, h);
  const TextGrid* colours = f.AdvStringGrid23;
  if (kind == QStringLiteral("3")) {
    const QString colour = g->cell(4, row);
    const int c = colour.isEmpty() ? -1 : colours->findRow(1, colour);
    if (c < 0) return clear();
    suffix = colours->cell(2, c);
    if (colours->cell(7, c) != kCircle) delivery.clear();
  } else if (kind == QStringLiteral("2")) {
    for (int c = 0; c < colours->rowCount(); ++c)
      if (colours->cell(6, c) == kCircle && colours->cell(8, c) == kCircle) g->setCell(4, row, colours->cell(1, c));
  } else {
    g->setCell(4, row, kSpacedDash);
  }
  g->setCell(5, row, partNumber + suffix + DeliveryMark(delivery));
  g->setCell(6, row, price);
}

void LocalPartsStep::Button17Click() {
  f.LocalPartsInEstimate = true;
  if (f.MakeEstimate) f.MakeEstimate();
  f.Button10Click();  // back to the first step of the history; the design stays as it is
}
