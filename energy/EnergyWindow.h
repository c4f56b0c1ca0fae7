#pragma once
#include <QByteArray>
#include <QDialog>
#include <QRect>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/UserFile.h"
#include "ui_EnergyPlanWindow.h"

class QTimer;
class MainWindow;
class XlsWorkbook;

// The energy window: the user lists supply and exhaust fans with their hoods and unit counts and produces
// the energy-consumption-performance workbook for them alone. Created once by the main window and kept,
// hidden between showings, until the program ends; its tables and choices outlive the run in three data
// files and section "Energy" of the settings file.
class EnergyPlanWindow : public QDialog, public Ui::EnergyPlanWindow {
  Q_OBJECT
 public:
  explicit EnergyPlanWindow(MainWindow& form);
  ~EnergyPlanWindow() override;  // saves the two tables and section "Energy"

  // ---- settings members (section "Energy") ----
  int FormWidth = 440;
  int FormHeight = 640;
  int EnergyWave = 0;  // 0 = 50 Hz, 1 = 60 Hz
  int EnergyPlan = 0;
  int DesignType = 0;  // 0 type 1 without DK fans, 1 type 3, 2 type 1 DK fans only
  int EnergyInputFoodType = 1;
  QString EnergyInputFanTypeCD, EnergyInputFanType, EnergyInputFanDKType;
  QString EnergyInputFoodCD, EnergyInputFoodNum, EnergyInputFoodName;
  QString EnergyInputFanCD, EnergyInputFanNum, EnergyInputFanName;
  int EnergyOutputFoodType = 1;
  QString EnergyOutputFanTypeCD, EnergyOutputFanType, EnergyOutputFanDKType;
  QString EnergyOutputFoodCD, EnergyOutputFoodNum, EnergyOutputFoodName;
  QString EnergyOutputFanCD, EnergyOutputFanNum, EnergyOutputFanName;
  QString SelectColWidthList, PoolColWidthList, InputColWidthList, OutputColWidthList;
  // Set when the user chose to close without saving the settings: the end of the run leaves the file alone.
  bool SettingsUnsaved = false;

  // ---- choice lists (parallel lists share their index) ----
  QStringList SupplyTypeCDs, SupplyTypeNames, SupplyTypeDkMarks;
  QStringList SupplyHoodCDs, SupplyHoodNums, SupplyHoodNames;
  QStringList SupplyFanCDs, SupplyFanNums, SupplyFanNames;
  QStringList ExhaustTypeCDs, ExhaustTypeNames, ExhaustTypeDkMarks;
  QStringList ExhaustHoodCDs, ExhaustHoodNums, ExhaustHoodNames;
  QStringList ExhaustFanCDs, ExhaustFanNums, ExhaustFanNames;
  QStringList PatternLines;  // the stored conditions of "EnergyPattern.dat", kept as they were read

  // The master workbook as the main window read it at this window's creation (null when unreadable).
  std::shared_ptr<const XlsWorkbook> masterWorkbook;
  QTimer* stateTimer = nullptr;

  // ---- life cycle ----
  void onCreate();
  void InitForm();
  void onShown();
  void onClose();
  void onDestroy();
  void LoadSettings(const QString& path);
  void SaveSettings(const QString& path);

  // ---- lists ----
  void BuildFanTypeLists();
  void BuildSupplyFanList();
  void BuildExhaustFanList();
  void BuildSupplyHoodList();
  void BuildExhaustHoodList();

  // ---- handlers ----
  void chooseTypeThree();  // "第三種換気システム"
  void chooseTypeOne();  // "第一種換気システム(DKファン以外)"
  void chooseTypeOneDk();  // "第一種換気システム(DKファンのみ)"
  void chooseFiftyHz();  // "50Hz(東日本)"
  void chooseSixtyHz();  // "60Hz(西日本)"
  void onSupplyFanDropDown();  // supply fan
  void onSupplyFanChosen();
  void onSupplyHoodDropDown();  // supply hood
  void onSupplyHoodChosen();
  void onExhaustFanDropDown();  // exhaust fan
  void onExhaustFanChosen();
  void onExhaustHoodDropDown();  // exhaust hood
  void onExhaustHoodChosen();
  void addSupplyRow();  // supply "追加"
  void deleteSupplyRows();  // supply "削除"
  void applySupplyFan();  // supply "ファン適用"
  void applySupplyHood();  // supply "フード適用"
  void addExhaustRow();  // exhaust "追加"
  void deleteExhaustRows();  // exhaust "削除"
  void applyExhaustFan();  // exhaust "ファン適用"
  void applyExhaustHood();  // exhaust "フード適用"
  void onOutput();  // "出力"
  void onFinish();  // "終了"
  void refreshStates();
  // "出力" up to the build: both tables copied into the main window's hand-over tables.
  void HandOver();
  // A count typed into "台数": true with `text` made a whole number, false (after saying so) when it is none.
  static bool TakeCount(QString& text);

  // ---- data files (the three files live in the program's folder) ----
  static QByteArray EncodeTableFile(const TextGrid& grid);
  // The rows of a table file; throws std::runtime_error when the file cannot be read.
  static std::vector<QStringList> ReadTableFile(const QString& path);
  QString DataPath(const QString& fileName) const;

 public slots:
  void done(int result) override;  // every road that closes the window

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // What the two tabs have alike: the controls and the members of one side.
  struct Side {
    bool supply = true;
    TextGrid* grid = nullptr;
    ChoiceBox* fanChoice = nullptr;
    ChoiceBox* hoodChoice = nullptr;
    QStringList *typeCDs, *typeNames, *typeDkMarks, *hoodCDs, *hoodNums, *hoodNames, *fanCDs, *fanNums, *fanNames;
    QString *fanCD, *fanNum, *fanName, *hoodCD, *hoodNum, *hoodName, *fanTypeCD, *fanType, *fanDkType;
    int* hoodType;
    QString* colWidths;
    QString fileName;
    bool fileLoaded = true;  // false after a failed read: the file then stays as it is on disk
    QList<QStringList> rowsRead = {};  // the table as its file gave it: unchanged, the file is left as it is
  };
  void SetUpTable(Side& s);
  void SetDesignType(int kind);
  void ShowTabsFor(int kind);
  void BuildFanList(Side& s);
  void BuildHoodList(Side& s);
  void PickFan(Side& s);
  void PickHood(Side& s);
  void AddRow(Side& s);
  void DeleteCheckedRows(Side& s);
  void ApplyMainFan(Side& s);
  void ApplyMainHood(Side& s);
  void CellChosen(Side& s, int col, int row);
  void LoadTable(Side& s);
  void SaveTable(Side& s);
  void LoadPattern();
  void SavePattern();
  static int DataRows(const TextGrid* grid);
  static bool AnyChecked(const TextGrid* grid);
  static void Renumber(TextGrid* grid);
  static void ApplyWidths(TextGrid* grid, const QString& list);
  // The names are read whole: a name column narrower than its longest name grows to it, and the width a
  // table leaves unused goes to its two name columns. Wider columns stay as they are.
  static void FitNameColumns(TextGrid* grid);
  static QString WidthsOf(const TextGrid* grid);

  MainWindow& f;
  const QString programDir_;  // kept: the main window may be half gone when this window is destroyed
  Side supply_, exhaust_;
  bool patternReadable_ = true;  // false after a failed read: "終了" then leaves the file alone
  // The condition list file as read: its lines unchanged, "終了" writes these bytes back.
  QByteArray patternBytes_;
  QStringList patternRead_;
  userfile::Encoding patternEncoding_ = userfile::Encoding::Utf8;
  bool patternBom_ = false;
  // Widgets that follow the window's size: each with its geometry at the designed size and how it follows.
  struct Follower {
    QWidget* widget;
    QRect base;
    bool growWidth, growHeight, moveRight, moveDown;
  };
  std::vector<Follower> followers_;
};

// The energy window of the run, created by the main window's creation (null before and after).
extern EnergyPlanWindow* energyPlanWindow;
