/*
 * Runs the local parts page's two identical tables, 150φ and 100φ, through a Side record holding
 * each table's grid, series box, master columns and stored series code. Each place takes a pair of
 * rows: an outdoor hood row (odd rows) and the indoor fan row below it. A series box's drop-down
 * lists the in-use series of its size. Leaving the box stores that series' code, which then
 * filters the hood names offered. Product and colour edits call FillLocalPartRow, which writes the
 * row's part number and price from the hood, fan and colour masters. onEstimate hands the result
 * to the estimate.
 */
#include "main/steps/LocalParts.h"

#include <QLocale>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"

namespace {
const QString kOutdoor = QStringLiteral("屋外側");
const QString kIndoor = QStringLiteral("屋内側");
// Written into the colour cell of every indoor row whenever the page is shown.
const QString kPartColour = QStringLiteral("－");     // indoor parts have no colour
constexpr int kRows = LocalRow::Count;  // header and five places of two rows

// Odd rows are the outdoor hood rows; only they take a colour and hood products.
bool IsHoodRow(int row) { return row % 2 == 1; }

// A price as the estimate's sheet shows it: thousands separated ("8,800"). The cell keeps the master's text.
QString PriceText(const QString& text) {
  bool ok = false;
  const qlonglong yen = text.trimmed().toLongLong(&ok);
  return ok ? QLocale(QLocale::English).toString(yen) : text;
}

// Delivery classes "1" and "2" append a mark to the part number; any other class, or none, appends
// nothing.
QString DeliveryMark(const QString& deliveryClass) {
  if (deliveryClass == QStringLiteral("1")) return QStringLiteral(" [受20]");
  if (deliveryClass == QStringLiteral("2")) return QStringLiteral(" [納期確認]");
  return {};
}
}  // namespace

LocalPartsStep::LocalPartsStep(MainWindow& form) : f(form) {
  // firstPlace numbers the 150φ places ①–⑤ and the 100φ places ⑥–⑩.
  SetUpTable(side(1), QStringLiteral("150Φ"), 0);
  SetUpTable(side(2), QStringLiteral("100Φ"), 5);
  f.localParts150Table->canEdit = [this](int col, int row) { return localParts150TableCanEdit(col, row); };
  f.localParts100Table->canEdit = [this](int col, int row) { return localParts100TableCanEdit(col, row); };
  f.localParts150Table->listItems = [this](int col, int row) { return localParts150TableEditorItems(col, row); };
  f.localParts100Table->listItems = [this](int col, int row) { return localParts100TableEditorItems(col, row); };
  f.localParts150Table->validate = [this](int col, int row, QString& text) {
    return localParts150TableValidate(col, row, text);
  };
  f.localParts100Table->validate = [this](int col, int row, QString& text) {
    return localParts100TableValidate(col, row, text);
  };
  f.localSeries150Choice->onDropDown = [this] { onLocalSeries150DropDown(); };
  f.localSeries100Choice->onDropDown = [this] { onLocalSeries100DropDown(); };
  f.localSeries150Choice->onExit = [this] { onLocalSeries150Left(); };
  f.localSeries100Choice->onExit = [this] { onLocalSeries100Left(); };
  QObject::connect(f.estimateButton, &QPushButton::clicked, &f, [this] { onEstimate(); });
  f.stepPages->setShowHandler(StageLocalParts, [this] { onLocalPartsPageShown(); });
}

// Table 1 is 150φ and any other value gives 100φ. seriesCode points into the form, so SeriesExit
// writes the form's own code for that size.
LocalPartsStep::Side LocalPartsStep::side(int table) const {
  if (table == 1)
    return {f.localParts150Table, f.localSeries150Choice, HoodSeriesCol::Outdoor150, &f.Hood150SeriesCode, FanCol::LocalPart150, 1};
  return {f.localParts100Table, f.localSeries100Choice, HoodSeriesCol::Outdoor100, &f.Hood100SeriesCode, FanCol::LocalPart100, 2};
}

void LocalPartsStep::SetUpTable(const Side& s, const QString& sizeTitle, int firstPlace) {
  // Indexed by firstPlace + i, so firstPlace + 4 must stay below the ten characters.
  static const QString kPlaces = QStringLiteral("①②③④⑤⑥⑦⑧⑨⑩");
  TextGrid* g = s.grid;
  g->setColCount(LocalCol::Count);
  g->setRowCount(kRows);
  g->setFixedRows(LocalRow::FirstData);
  g->setFixedCols(LocalCol::Place);  // the title column
  g->setDefaultRowHeight(22);
  const QStringList headers = {sizeTitle,           QStringLiteral("設置場所"), QStringLiteral("品名"), QString(),
                               QStringLiteral("カラー"), QStringLiteral("品番"),   QStringLiteral("金額")};
  const int widths[LocalCol::Count] = {60, 150, 60, 280, 110, 210, 86};
  for (int c = 0; c < LocalCol::Count; ++c) {
    g->setCell(c, LocalRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  for (int i = 0; i < 5; ++i)
    g->setCell(LocalCol::Title, LocalRow::FirstData + 2 * i, QStringLiteral("局所") + kPlaces[firstPlace + i]);
  // Only the price is reformatted for display; the stored text stays as the master gives it.
  g->displayText = [](int col, int, const QString& text) { return col == LocalCol::Price ? PriceText(text) : text; };
  // Colour is a list-only drop-down, so only listed colours can be picked; the place is free text.
  g->editorKind = [](int col, int) {
    if (col == LocalCol::Product) return TextGrid::Editor::DropDownEdit;
    if (col == LocalCol::Colour) return TextGrid::Editor::DropDownList;
    return TextGrid::Editor::Text;
  };
}

// A reset clears every data cell from the place column onward but keeps the place titles. Both
// series boxes are left with nothing selected.
void LocalPartsStep::Show(bool reset) {
  if (reset) {
    f.localSeries150Choice->setItemIndex(-1);
    f.localSeries100Choice->setItemIndex(-1);
    for (TextGrid* g : {f.localParts150Table, f.localParts100Table})
      g->clearCells(LocalCol::Place, LocalRow::FirstData, g->colCount() - 1, g->rowCount() - 1);
    f.DesignStage = StageLocalParts;
  }
  for (TextGrid* g : {f.localParts150Table, f.localParts100Table})
    for (int r = LocalRow::FirstData + 1; r < kRows; r += 2) g->setCell(LocalCol::Colour, r, QStringLiteral("-"));
}

// Runs on every show. The side header spans two columns; each place's title and place cells span
// its two rows, and the side column labels the rows outdoor and indoor.
void LocalPartsStep::onLocalPartsPageShown() {
  for (TextGrid* g : {f.localParts150Table, f.localParts100Table}) {
    g->mergeCells(LocalCol::Side, LocalRow::Header, 2, 1);
    for (int r = LocalRow::FirstData; r < kRows; r += 2) {
      g->mergeCells(LocalCol::Title, r, 1, 2);
      g->mergeCells(LocalCol::Place, r, 1, 2);
      g->setCell(LocalCol::Side, r, kOutdoor);
      g->setCell(LocalCol::Side, r + 1, kIndoor);
      g->setCell(LocalCol::Colour, r + 1, kPartColour);
    }
  }
}

// ---- series boxes ----

void LocalPartsStep::onLocalSeries150DropDown() { SeriesDropDown(side(1)); }
void LocalPartsStep::onLocalSeries100DropDown() { SeriesDropDown(side(2)); }
void LocalPartsStep::onLocalSeries150Left() { SeriesExit(side(1)); }
void LocalPartsStep::onLocalSeries100Left() { SeriesExit(side(2)); }

// The list is rebuilt on each drop-down from hood series marked ○ both in use and for this size.
// The shown series stays selected only if it is still listed (case-insensitive); otherwise nothing
// is selected.
void LocalPartsStep::SeriesDropDown(const Side& s) {
  const QString shown = s.series->text();
  const TextGrid* series = f.hoodSeriesMaster;
  QStringList names;
  for (int r = MasterRow::FirstData; r < series->rowCount(); ++r)
    if (series->cell(HoodSeriesCol::InUse, r) == kCircle && series->cell(s.seriesSizeCol, r) == kCircle)
      names << series->cell(HoodSeriesCol::Name, r);
  s.series->setItems(names);
  int keep = -1;
  for (int i = 0; i < names.size() && keep < 0 && !shown.isEmpty(); ++i)
    if (names[i].compare(shown, Qt::CaseInsensitive) == 0) keep = i;
  s.series->setItemIndex(keep);
}

void LocalPartsStep::SeriesExit(const Side& s) {
  // No series chosen is no series, even where a master row has no name.
  const QString name = s.series->text();
  const int r = FindRow(f.hoodSeriesMaster, HoodSeriesCol::Name, name);
  *s.seriesCode = r >= 0 ? f.hoodSeriesMaster->cell(HoodSeriesCol::Code, r) : QString();
}

// ---- tables ----

bool LocalPartsStep::CanEditCell(int col, int row) {
  // Rows outside the data range are never editable. Both rows of a place take a place and a
  // product, but only the hood row takes a colour.
  if (row < LocalRow::FirstData || row >= kRows) return false;
  return col == LocalCol::Place || col == LocalCol::Product || (col == LocalCol::Colour && IsHoodRow(row));
}

bool LocalPartsStep::localParts150TableCanEdit(int col, int row) const { return CanEditCell(col, row); }
bool LocalPartsStep::localParts100TableCanEdit(int col, int row) const { return CanEditCell(col, row); }

QStringList LocalPartsStep::localParts150TableEditorItems(int col, int row) const {
  return EditorItems(side(1), col, row);
}
QStringList LocalPartsStep::localParts100TableEditorItems(int col, int row) const {
  return EditorItems(side(2), col, row);
}

// Hood rows list hoods of the table's stored series code. Fan rows list fans marked ○ both for
// this size's local part and as offered. Colours depend on the product's colour kind: kind "3"
// lists hood colours, kind "2" lists standard colours, and any other kind offers only the dash. A
// product not found in the hood master gives no colour choices.
QStringList LocalPartsStep::EditorItems(const Side& s, int col, int row) const {
  QStringList items;
  if (col == LocalCol::Product && IsHoodRow(row)) {
    const TextGrid* hoods = f.hoodMaster;
    for (int r = MasterRow::FirstData; r < hoods->rowCount(); ++r)
      if (hoods->cell(HoodCol::SeriesCode, r) == *s.seriesCode) items << hoods->cell(HoodCol::Name, r);
  } else if (col == LocalCol::Product) {
    const TextGrid* fans = f.fanMaster;
    for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r)
      if (fans->cell(s.fanSizeCol, r) == kCircle && fans->cell(FanCol::Offered, r) == kCircle)
        items << fans->cell(FanCol::Name, r);
  } else if (col == LocalCol::Colour) {
    const int h = f.hoodMaster->findRow(HoodCol::Name, s.grid->cell(LocalCol::Product, row));
    if (h < 0) return items;
    const QString kind = f.hoodMaster->cell(HoodCol::ColourKind, h);
    if (kind != QStringLiteral("3") && kind != QStringLiteral("2")) return {kSpacedDash};
    const int markCol = kind == QStringLiteral("3") ? ColourCol::HoodColour : ColourCol::Standard;
    const TextGrid* colours = f.colourMaster;
    for (int r = MasterRow::FirstData; r < colours->rowCount(); ++r)
      if (colours->cell(markCol, r) == kCircle) items << colours->cell(ColourCol::Name, r);
  }
  return items;
}

bool LocalPartsStep::localParts150TableValidate(int col, int row, QString& text) {
  return CellValidate(side(1), col, row, text);
}
bool LocalPartsStep::localParts100TableValidate(int col, int row, QString& text) {
  return CellValidate(side(2), col, row, text);
}

// An emptied product clears the colour, part number and price. Outside plan 3, a kind-"3" hood
// chosen on a hood row takes the colour shown in the exhaust colour box.
bool LocalPartsStep::CellValidate(const Side& s, int col, int row, QString& text) {
  TextGrid* g = s.grid;
  if (col == LocalCol::Product) {
    if (text.isEmpty()) {
      g->clearCells(LocalCol::Colour, row, LocalCol::Price, row);
      return true;
    }
    // A hood in a colour starts in the exhaust hoods' colour. Only hood rows have a colour: a hood name
    // typed on an indoor row is no part of the master's indoor parts and gets none.
    if (IsHoodRow(row) && f.PlanTypeFlag != 3) {
      const int h = FindRow(f.hoodMaster, HoodCol::Name, text);
      if (h >= 0 && f.hoodMaster->cell(HoodCol::ColourKind, h) == QStringLiteral("3"))
        g->setCell(LocalCol::Colour, row, f.exhaustColourChoice->text());
    }
    FillLocalPartRow(s.table, row);
  } else if (col == LocalCol::Colour) {
    FillLocalPartRow(s.table, row);
    // The row may have set its colour itself (automatic or none): that colour is what stays shown.
    text = g->cell(LocalCol::Colour, row);
  }
  return true;
}

// On a fan row, the part number and price come straight from the fan master. On a hood row, kind
// "3" needs a colour found in the colour master: its suffix is appended, and the delivery mark is
// dropped unless that colour is marked ○ for delivery. Kind "2" sets the colour to the last colour
// marked ○ both as a hood colour and as standard; with none, the colour stays. Example: part
// "ABC-", suffix "W" and class "1" give "ABC-W [受20]". An unknown product or colour clears the
// part number and price.
void LocalPartsStep::FillLocalPartRow(int table, int row) {
  TextGrid* g = side(table).grid;
  const QString product = g->cell(LocalCol::Product, row);
  auto clear = [&] {
    g->setCell(LocalCol::Part, row, QString());
    g->setCell(LocalCol::Price, row, QString());
  };
  if (!IsHoodRow(row)) {
    const TextGrid* fans = f.fanMaster;
    const int r = FindRow(fans, FanCol::Name, product);
    if (r < 0) return clear();
    g->setCell(LocalCol::Part, row, fans->cell(FanCol::PartNumber, r));
    g->setCell(LocalCol::Price, row, fans->cell(FanCol::Price, r));
    return;
  }

  const TextGrid* hoods = f.hoodMaster;
  const int h = FindRow(hoods, HoodCol::Name, product);
  if (h < 0) return clear();
  const QString partNumber = hoods->cell(HoodCol::PartNumber, h);
  const QString price = hoods->cell(HoodCol::Price, h);
  const QString kind = hoods->cell(HoodCol::ColourKind, h);
  QString suffix;
  QString delivery = hoods->cell(HoodCol::Delivery, h);
  const TextGrid* colours = f.colourMaster;
  if (kind == QStringLiteral("3")) {
    const int c = FindRow(colours, ColourCol::Name, g->cell(LocalCol::Colour, row));
    if (c < 0) return clear();
    suffix = colours->cell(ColourCol::Suffix, c);
    if (colours->cell(ColourCol::Delivery, c) != kCircle) delivery.clear();
  } else if (kind == QStringLiteral("2")) {
    for (int c = MasterRow::Header; c < colours->rowCount(); ++c)  // the header row holds no marks
      if (colours->cell(ColourCol::HoodColour, c) == kCircle && colours->cell(ColourCol::Standard, c) == kCircle)
        g->setCell(LocalCol::Colour, row, colours->cell(ColourCol::Name, c));
  } else {
    g->setCell(LocalCol::Colour, row, kSpacedDash);
  }
  g->setCell(LocalCol::Part, row, partNumber + suffix + DeliveryMark(delivery));
  g->setCell(LocalCol::Price, row, price);
}

// MakeEstimate is called only when set, and LocalPartsInEstimate is set before it runs.
void LocalPartsStep::onEstimate() {
  if (f.RefuseOutdatedStep(StageLocalParts)) return;
  f.LocalPartsInEstimate = true;
  if (f.MakeEstimate) f.MakeEstimate();
  f.goToFirstStep();  // back to the first step of the history; the design stays as it is
}
