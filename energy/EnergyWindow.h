#pragma once
#include <QByteArray>
#include <QDialog>
#include <QRect>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/UserFile.h"
#include "ui_FormEnergy.h"

class QTimer;
class TFormMain;
class XlsWorkbook;

// The energy window: the user lists supply and exhaust fans with their hoods and unit counts and produces
// the energy-consumption-performance workbook for them alone. Created once by the main window and kept,
// hidden between showings, until the program ends; its tables and choices outlive the run in three data
// files and section "Energy" of the settings file.
class TFormEnergy : public QDialog, public Ui::EnergyForm {
  Q_OBJECT
 public:
  explicit TFormEnergy(TFormMain& form);
  ~TFormEnergy() override;  // saves the two tables and section "Energy"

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
  std::shared_ptr<const XlsWorkbook> dxSpreadSheet1;
  QTimer* Timer1 = nullptr;

  // ---- life cycle ----
  void FormCreate();
  void InitForm();
  void FormShow();
  void FormClose();
  void FormDestroy();
  void LoadSettings(const QString& path);
  void SaveSettings(const QString& path);

  // ---- lists ----
  void BuildFanTypeLists();
  void BuildSupplyFanList();
  void BuildExhaustFanList();
  void BuildSupplyHoodList();
  void BuildExhaustHoodList();

  // ---- handlers ----
  void RadioButton1Click();  // "第三種換気システム"
  void RadioButton2Click();  // "第一種換気システム(DKファン以外)"
  void RadioButton3Click();  // "第一種換気システム(DKファンのみ)"
  void RadioButton4Click();  // "50Hz(東日本)"
  void RadioButton5Click();  // "60Hz(西日本)"
  void ComboBox1DropDown();  // supply fan
  void ComboBox1Click();
  void ComboBox2DropDown();  // supply hood
  void ComboBox2Click();
  void ComboBox3DropDown();  // exhaust fan
  void ComboBox3Click();
  void ComboBox4DropDown();  // exhaust hood
  void ComboBox4Click();
  void Button1Click();  // supply "追加"
  void Button2Click();  // supply "削除"
  void Button3Click();  // supply "ファン適用"
  void Button4Click();  // supply "フード適用"
  void Button5Click();  // exhaust "追加"
  void Button6Click();  // exhaust "削除"
  void Button7Click();  // exhaust "ファン適用"
  void Button8Click();  // exhaust "フード適用"
  void Button9Click();  // "出力"
  void Button10Click();  // "終了"
  void Timer1Timer();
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

  TFormMain& f;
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
extern TFormEnergy* FormEnergy;
