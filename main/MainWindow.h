#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "main/DesignState.h"
#include "ui_CustomerPage.h"
#include "ui_DkPage.h"
#include "ui_DuctPage.h"
#include "ui_ExhaustPage.h"
#include "ui_MainWindow.h"
#include "ui_HousePage.h"
#include "ui_LocalPartsPage.h"
#include "ui_MasterDataPage.h"
#include "ui_RemovalPage.h"
#include "ui_SummaryPage.h"
#include "ui_SupplyFanPage.h"
#include "ui_SupplyVentPage.h"

class XlsWorkbook;
class CustomerStep;
class HouseStep;
class RoomsFile;
class SupplyFanStep;
class SupplyVentStep;
class DuctStep;
class ExhaustFanStep;
class ExhaustBalance;
class FanRemovalStep;
class DkFanStep;
class LocalPartsStep;

// Design stages, in page order.
enum Stage : int32_t {
  StageCustomer = 0, StageHouse, StageSupplyFan, StageSupplyVent, StageDuct,
  StageExhaustFan, StageFanRemoval, StageDkFan, StageLocalParts
};

// The main window: owns the design state, every design table (as widgets of its pages) and the step flow.
// Its state and components are public on purpose: the dialogs, steps and outputs read and write them directly.
// Widget names: a page's tables end in "Table", the hidden copies of the master sheets in "Master", the
// hidden summaries in "Summary" (fan lists "FanList", hand-over tables "HandOver"), the drop-down lists in
// "Choice", radio buttons in "Radio", buttons in "Button", red notices in "Notice".
class MainWindow : public QMainWindow,
                  public DesignState,
                  public Ui::MainWindow,
                  public Ui::CustomerPage,
                  public Ui::HousePage,
                  public Ui::SupplyFanPage,
                  public Ui::SupplyVentPage,
                  public Ui::DuctPage,
                  public Ui::ExhaustPage,
                  public Ui::RemovalPage,
                  public Ui::DkPage,
                  public Ui::LocalPartsPage,
                  public Ui::MasterDataPage,
                  public Ui::SummaryPage {
  Q_OBJECT
 public:
  // programDir: the program's folder (settings file, master data, templates); tests give their own.
  explicit MainWindow(const QString& programDir, QWidget* parent = nullptr);
  ~MainWindow() override;

  // ---- life cycle ----
  void onCreate();
  void RemoveStaleTemporaries();  // left by saves of earlier runs that were killed part-way
  void RestoreStoppedSaves();  // files an in-place rewrite killed part-way left torn get their old bytes back
  // Runs at the first showing and again after every modal dialog and the energy window return
  // (message boxes do not count: they must not undo a choice the user just confirmed).
  void onActivate();
  bool canClose();  // true: the window may close
  // A close that asks nothing (the session ends): writes the settings as a confirmed close does; the
  // destruction that follows writes the rest.
  void CloseWithoutQuestion();
  void onDestroy();

  // ---- menu ----
  void exitProgram();
  void openGeneralSetUp();
  void openAdminSetUp();
  void openRoomMaster();
  void showAbout();
  void openEnergyWindow();

  // ---- settings file ----
  QString SettingsPath() const;
  void LoadSettings(const QString& path);
  void SaveSettings(const QString& path);
  // A path setting as the program uses it: a relative one leads into the program folder.
  QString ProgramPath(const QString& setting) const;
  // A path as the settings file holds it: relative to the program folder when inside it.
  QString SettingOfPath(const QString& path) const;

  // ---- master workbook ----
  void LoadMasterTables();
  void ReloadRoomMaster();  // from the workbook in memory
  // The master workbook, read from MasterDirectory once for both windows: the first caller gets the error
  // of a file that cannot be read, later callers get null and say nothing, the error being shown once.
  std::shared_ptr<XlsWorkbook> ReadMasterWorkbook();
  std::shared_ptr<XlsWorkbook> MasterWorkbook;  // the loaded master workbook (null when unreadable)

  // ---- step flow ----
  void ShowCustomerStep(bool reset);
  void ShowHouseStep(bool reset);
  void ShowSupplyFanStep(bool reset);
  void ShowSupplyVentStep(bool reset);
  void ShowDuctStep(bool reset);
  void ShowExhaustFanStep(bool reset);
  void ShowFanRemovalStep(bool reset);
  void ShowDkFanStep(bool reset);
  void ShowLocalPartsStep(bool reset);
  void GoToStep(const QString& historyName);
  void TruncateStepHistory(const QString& historyName);
  void UpdateStepButtons();
  void HideCurrentPage();
  // Asks the re-design question for the step of that history name; true on Yes.
  bool AskRedesign(const QString& stepName);
  // The history name of a stage ("" for none).
  static QString StepName(int32_t stage);
  // The one place that discards the steps after `stage`: their tables (each by its own rule), the state
  // members they own and what their "次へ" took. Every road that designs again from a step goes through it.
  void ResetStepsAfter(int32_t stage);
  // The texts of a page's input tables, as its "次へ" compares them (empty for a page without any).
  QStringList PageInputs(int32_t stage) const;
  // A page's "次へ": remembers what it took.
  void TakePageInputs(int32_t stage);
  // A later step writes into an earlier page's table on that page's behalf: a page without changes of the
  // user's own stays without changes.
  void WriteForPage(int32_t stage, const std::function<void()>& write);
  // An output asked for while a page before the current step holds changes its "次へ" never took: tells the
  // user which page to pass again and returns true; nothing of the design is changed.
  bool RefuseOutdatedOutput();
  // The same for a page's "次へ": the pages before that step in the history. Called before anything else
  // the button does, so a refused "次へ" asks nothing and changes nothing.
  bool RefuseOutdatedStep(int32_t stage);
  // Whether a page holds entries of the user's own that a rebuild would not give back.
  bool PageHoldsEntries(int32_t stage) const;
  // A page's "次へ" that would empty later pages of the history holding the user's entries asks first;
  // true to go on (also when nothing would be lost).
  bool ConfirmClearingLaterPages(int32_t stage);
  // The end of the supply-fan and supply-vent pages' "次へ": the duct question, then the duct or exhaust page.
  void AskDuctsAndGoOn(const QString& stepName);
  void goToFirstStep();
  void goToSecondStep();
  void goToThirdStep();
  void goToFourthStep();
  void goToFifthStep();
  void goToSixthStep();
  void goToSeventhStep();
  void goToEighthStep();

  // ---- shared helpers ----
  static QString RoundToText(int32_t mode, int32_t digits, double value);
  static QString ToHalfWidth(const QString& text);
  void AddPriceExcludedItem(int32_t kind, const QString& name);
  // The house and supply pages begin the price-excluded list anew.
  void StartPriceExcludedItems();
  // A later page's pass: take back what its last pass added, then (after adding) remember what is new.
  qsizetype TakeBackPriceExcludedItems(const PriceExcludedShare& share);
  void KeepPriceExcludedItems(PriceExcludedShare& share, qsizetype before);

  // End of the design, shared by the exhaust, removal and DK pages: the local-parts question, then the
  // local-parts page or the estimate.
  void FinishDesign();
  // The estimate output (summaries, workbook, return to the first page); installed by the estimate module.
  std::function<void()> MakeEstimate;

  // ---- components made in code ----
  QWidget* customerPage = nullptr; QWidget* housePage = nullptr; QWidget* supplyFanPage = nullptr;
  QWidget* supplyVentPage = nullptr; QWidget* ductPage = nullptr; QWidget* exhaustPage = nullptr;
  QWidget* removalPage = nullptr; QWidget* dkPage = nullptr; QWidget* localPartsPage = nullptr;
  QWidget* masterDataPage = nullptr; QWidget* summaryPage = nullptr;
  std::array<QPushButton*, 8> StepButtons{};  // firstStepButton .. eighthStepButton
  std::array<QLabel*, 7> StepArrows{};        // firstStepArrow .. seventhStepArrow
  QPushButton *firstStepButton, *secondStepButton, *thirdStepButton, *fourthStepButton, *fifthStepButton, *sixthStepButton, *seventhStepButton, *eighthStepButton;
  QLabel *firstStepArrow, *secondStepArrow, *thirdStepArrow, *fourthStepArrow, *fifthStepArrow, *sixthStepArrow, *seventhStepArrow;
  QTimer* tickTimer = nullptr;

  // ---- the steps ----
  std::unique_ptr<CustomerStep> Customer;
  std::unique_ptr<HouseStep> House;
  std::unique_ptr<RoomsFile> Rooms;
  std::unique_ptr<SupplyFanStep> SupplyFans;
  std::unique_ptr<SupplyVentStep> SupplyVents;
  std::unique_ptr<DuctStep> Ducts;
  std::unique_ptr<ExhaustFanStep> ExhaustFans;
  std::unique_ptr<ExhaustBalance> Balance;  // automatic count, rebalance, balance check, next
  std::unique_ptr<FanRemovalStep> FanRemoval;
  std::unique_ptr<DkFanStep> DkFans;
  std::unique_ptr<LocalPartsStep> LocalParts;

  const QString ProgramDir;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildPages();
  void BuildStepRow();
  // Tells which pages among the first `end` of the history hold changes their "次へ" never took.
  bool RefuseChangesBefore(qsizetype end);
  bool activatedOnce_ = false;
  std::optional<QString> masterReadFrom_;  // the path of the one read of the master workbook
};

// The master tables in their state before any load.
void InitMainMasterTables(MainWindow& f);

// Installs the look rules of the design tables.
void InstallTableLooks(MainWindow& f);

// The one main window of the run (null before it exists).
extern MainWindow* mainWindow;
