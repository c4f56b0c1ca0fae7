#pragma once
#include <QString>
#include <QStringList>

class ChoiceBox;
class MainWindow;
class TextGrid;

// The local ventilation parts page: five places at 150φ and five at 100φ, each an outdoor hood of the
// table's series and the indoor fan behind it, with part numbers and prices for the estimate.
class LocalPartsStep {
 public:
  explicit LocalPartsStep(MainWindow& form);
  // Empties both tables when reset is true; shows them as they are otherwise.
  void Show(bool reset);
  void onLocalPartsPageShown();

  void onLocalSeries150DropDown();
  void onLocalSeries100DropDown();
  void onLocalSeries150Left();
  void onLocalSeries100Left();

  bool localParts150TableCanEdit(int col, int row) const;
  bool localParts100TableCanEdit(int col, int row) const;
  QStringList localParts150TableEditorItems(int col, int row) const;
  QStringList localParts100TableEditorItems(int col, int row) const;
  bool localParts150TableValidate(int col, int row, QString& text);
  bool localParts100TableValidate(int col, int row, QString& text);

  // table: 1 = 150φ, 2 = 100φ. Writes part number (colour suffix, delivery mark) and price of one row.
  void FillLocalPartRow(int table, int row);
  void onEstimate();  // "見積作成"

 private:
  // What the twin tables differ in.
  struct Side {
    TextGrid* grid;
    ChoiceBox* series;
    int seriesSizeCol;  // hood series master: outdoor hood series of this size
    QString* seriesCode;
    int fanSizeCol;  // fan master: local part of this size
    int table;
  };
  Side side(int table) const;
  void SetUpTable(const Side& s, const QString& sizeTitle, int firstPlace);
  void SeriesDropDown(const Side& s);
  void SeriesExit(const Side& s);
  static bool CanEditCell(int col, int row);
  QStringList EditorItems(const Side& s, int col, int row) const;
  bool CellValidate(const Side& s, int col, int row, QString& text);
  MainWindow& f;
};
