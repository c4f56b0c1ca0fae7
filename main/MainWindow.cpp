/*
 * Builds and runs the program's main window. The constructor lays out eleven named pages and a row
 * of eight step buttons, creates the step objects and defines how an estimate is produced.
 * onCreate first restores saves that were cut short, then loads the settings, sweeps stale
 * temporaries, creates the busy and energy windows, prepares the tables and reads the master
 * tables. The first showing fills the customer page and calls onActivate, which puts the confirmed
 * settings back onto the customer controls; every dialog or window opened from here is followed by
 * the same call. Closing asks, saves the settings and frees the two owned windows before Qt frees
 * the children.
 */
#include "main/MainWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QThread>
#include <algorithm>

#include "dialogs/AdminSetUp.h"
#include "dialogs/CalculationNow.h"
#include "dialogs/GeneralSetUp.h"
#include "dialogs/MediaAbt.h"
#include "dialogs/ModalRun.h"
#include "dialogs/PasswordCheck.h"
#include "dialogs/RoomMasterUnit.h"
#include "energy/EnergyWindow.h"
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/LongOperation.h"
#include "main/steps/Customer.h"
#include "main/steps/DkFan.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/ExhaustFan.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/House.h"
#include "main/steps/LocalParts.h"
#include "main/steps/RoomsFile.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "platform/ErrorDisplay.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "platform/UserFile.h"

// Points at the window while it exists; the destructor clears it only while it still refers to the
// window being destroyed.
MainWindow* mainWindow = nullptr;

namespace {
// Tab captions in page order; entry i labels the sheet at kPageNames[i].
const char* const kPageCaptions[11] = {
    "顧客情報登録", "住宅情報入力", "給気ファン設計", "給気口設計", "ダクト設計", "排気ファン設計",
    "給気ファン削除", "同時給排型ファン設計", "局所換気部材設計", "各マスタ情報\u3000", "各集計"};
}

// cleanPath removes a trailing separator, so "C:/prog/" becomes "C:/prog" and SettingsPath adds
// exactly one "/".
MainWindow::MainWindow(const QString& programDir, QWidget* parent)
    : QMainWindow(parent), ProgramDir(QDir::cleanPath(programDir)) {
  ::mainWindow = this;
  Ui::MainWindow::setupUi(this);
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  setFont(font);
  // The fixed height is 710 pixels plus the menu bar's preferred height, so the page area keeps
  // its size with any menu font.
  setFixedSize(1012, 710 + mainMenu->sizeHint().height());
  BuildPages();
  BuildStepRow();
  statusLine->setFixedHeight(19);
  // Centred on the screen; a screen smaller than the window keeps its top-left corner in reach.
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    // Example: with an available width of 800 starting at 0, the centre is 400 and 400 - 506 =
    // -106; max(0, -106) keeps the left edge at 0.
    move(std::max(avail.left(), avail.center().x() - width() / 2),
         std::max(avail.top(), avail.center().y() - height() / 2));
  }

  // Owned by the window, so Qt deletes it along with the window.
  tickTimer = new QTimer(this);
  tickTimer->setInterval(50);
  tickTimer->start();

  connect(exitAction, &QAction::triggered, this, [this] { exitProgram(); });
  connect(generalSetUpAction, &QAction::triggered, this, [this] { openGeneralSetUp(); });
  connect(adminSetUpAction, &QAction::triggered, this, [this] { openAdminSetUp(); });
  connect(roomMasterAction, &QAction::triggered, this, [this] { openRoomMaster(); });
  connect(aboutAction, &QAction::triggered, this, [this] { showAbout(); });
  connect(energyButton, &QPushButton::clicked, this, [this] { openEnergyWindow(); });

  // Constructed once the pages and step row exist; each receives the window by reference.
  Customer = std::make_unique<CustomerStep>(*this);
  House = std::make_unique<HouseStep>(*this);
  Rooms = std::make_unique<RoomsFile>(*this);
  SupplyFans = std::make_unique<SupplyFanStep>(*this);
  SupplyVents = std::make_unique<SupplyVentStep>(*this);
  Ducts = std::make_unique<DuctStep>(*this);
  ExhaustFans = std::make_unique<ExhaustFanStep>(*this);
  Balance = std::make_unique<ExhaustBalance>(*this);
  FanRemoval = std::make_unique<FanRemovalStep>(*this);
  DkFans = std::make_unique<DkFanStep>(*this);
  LocalParts = std::make_unique<LocalPartsStep>(*this);
  // Produces nothing when RefuseOutdatedOutput refuses; otherwise the summary grids are emptied
  // and rebuilt, and the workbook is exported from those rebuilt grids.
  MakeEstimate = [this] {
    if (RefuseOutdatedOutput()) return;
    const LongOperation busy;  // a second click on "見積作成" must not act on the page shown afterwards
    ClearSummaryGrids(*this);
    BuildSummaryGrids(*this);
    ExportEstimateWorkbook(*this);
  };
  InstallTableLooks(*this);
  InitMainMasterTables(*this);
  InitFanLists(*this);  // the estimate's fan lists and the energy builder's hand-over tables
  msg::setParentWindow(this);
  ::aboutDialog = new AboutDialog(this);  // never shown: the estimate reads its version text
}

MainWindow::~MainWindow() {
  // Frees the busy and energy windows first, while the rest of this window is still intact.
  onDestroy();
  // Later message boxes no longer take a window being destroyed as their parent.
  msg::setParentWindow(nullptr);
  if (::mainWindow == this) ::mainWindow = nullptr;
}

// Object names of the eleven sheets, in the same order as the captions.
static const char* const kPageNames[11] = {"customerPage", "housePage", "supplyFanPage", "supplyVentPage",
                                           "ductPage", "exhaustPage", "removalPage", "dkPage",
                                           "localPartsPage", "masterDataPage", "summaryPage"};
// Prefixes for the names of the step buttons and arrows: button k is named kStepOrdinals[k] +
// "StepButton".
static const char* const kStepOrdinals[8] = {"first", "second", "third", "fourth",
                                             "fifth", "sixth", "seventh", "eighth"};

void MainWindow::BuildPages() {
  // The sheets are made without a parent, named from kPageNames, filled by their page setups and
  // added in caption order.
  QWidget** sheets[11] = {&customerPage, &housePage, &supplyFanPage, &supplyVentPage, &ductPage, &exhaustPage,
                          &removalPage, &dkPage, &localPartsPage, &masterDataPage, &summaryPage};
  for (int i = 0; i < 11; ++i) {
    *sheets[i] = new QWidget;
    (*sheets[i])->setObjectName(QLatin1String(kPageNames[i]));
  }
  Ui::CustomerPage::setupUi(customerPage);
  Ui::HousePage::setupUi(housePage);
  Ui::SupplyFanPage::setupUi(supplyFanPage);
  Ui::SupplyVentPage::setupUi(supplyVentPage);
  Ui::DuctPage::setupUi(ductPage);
  Ui::ExhaustPage::setupUi(exhaustPage);
  Ui::RemovalPage::setupUi(removalPage);
  Ui::DkPage::setupUi(dkPage);
  Ui::LocalPartsPage::setupUi(localPartsPage);
  Ui::MasterDataPage::setupUi(masterDataPage);
  Ui::SummaryPage::setupUi(summaryPage);
  for (int i = 0; i < 11; ++i) stepPages->addPage(*sheets[i], QString::fromUtf8(kPageCaptions[i]));
  // The customer page, index 0, is the only page given a show handler.
  stepPages->setShowHandler(0, [this] { ShowCustomerStep(false); });
}

void MainWindow::BuildStepRow() {
  QFont arrowFont = font();
  arrowFont.setPixelSize(27);
  for (int k = 0; k < 8; ++k) {
    auto* b = new QPushButton(stepPanel);
    b->setObjectName(QLatin1String(kStepOrdinals[k]) + QStringLiteral("StepButton"));
    // Button k covers x = 12 + 128k to 111 + 128k: button 0 runs 12 to 111, its arrow 112 to 138,
    // and button 1 starts at 140.
    b->setGeometry(12 + 128 * k, 24, 100, 25);  // room for the longest step name
    b->hide();
    StepButtons[k] = b;
    // GoToStep receives the button's text as the step name, so the text must match a step for the
    // click to lead anywhere.
    connect(b, &QPushButton::clicked, this, [this, b] { GoToStep(b->text()); });
    // Seven arrows for eight buttons: one after each button except the last.
    if (k < 7) {
      auto* l = new QLabel(QStringLiteral("→"), stepPanel);
      l->setObjectName(QLatin1String(kStepOrdinals[k]) + QStringLiteral("StepArrow"));
      l->setFont(arrowFont);
      l->setGeometry(112 + 128 * k, 16, 27, 36);
      l->hide();
      StepArrows[k] = l;
    }
  }
  firstStepButton = StepButtons[0]; secondStepButton = StepButtons[1]; thirdStepButton = StepButtons[2]; fourthStepButton = StepButtons[3];
  fifthStepButton = StepButtons[4]; sixthStepButton = StepButtons[5]; seventhStepButton = StepButtons[6]; eighthStepButton = StepButtons[7];
  firstStepArrow = StepArrows[0]; secondStepArrow = StepArrows[1]; thirdStepArrow = StepArrows[2]; fourthStepArrow = StepArrows[3];
  fifthStepArrow = StepArrows[4]; sixthStepArrow = StepArrows[5]; seventhStepArrow = StepArrows[6];
}

QString MainWindow::SettingsPath() const { return ProgramDir + QStringLiteral("/Tolvernaxis.ini"); }

// A save killed part-way leaves its temporary file beside the file it was replacing.
void MainWindow::RemoveStaleTemporaries() {
  const auto beside = [](const QString& file) {
    const QFileInfo info(file);
    userfile::removeStaleTemporaries(info.absolutePath(), {info.fileName()});
    // A linked file is replaced where the link leads, under the name it has there.
    const QFileInfo real(info.canonicalFilePath());
    // When the file is a symbolic link, the target's folder is also swept, under the target's own
    // name.
    if (info.isSymLink() && real.exists()) userfile::removeStaleTemporaries(real.absolutePath(), {real.fileName()});
  };
  beside(SettingsPath());
  // The energy window's three data files, all in the program folder.
  for (const char* name : {"EnergyInputData.dat", "EnergyOutputData.dat", "EnergyPattern.dat"})
    beside(ProgramDir + QLatin1Char('/') + QLatin1String(name));
  // MasterDirectory is one of the loaded settings, so this must come after LoadSettings.
  beside(MasterDirectory);
  // Room files are matched with both extension spellings.
  userfile::removeStaleTemporaries(Rooms->Folder(), {QStringLiteral("*.csv"), QStringLiteral("*.CSV")});
}

namespace {
// On the GUI thread the warning shows at once; from any other thread it is queued to the
// application's thread, and the lambda holds its own copy of the text, so the caller's string need
// not outlive the call.
void showSaveNotice(const QString& text) {
  const auto show = [text] { msg::box(text, QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Warning); };
  if (QThread::currentThread() == qApp->thread()) show();
  else QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}
}  // namespace

void MainWindow::RestoreStoppedSaves() {
  // The handler is installed before the restore, so notices raised during it and later go through
  // showSaveNotice as well.
  userfile::setNoticeHandler(showSaveNotice);
  // Each text returned by the restore is shown as its own warning.
  for (const QString& text : userfile::restoreInterruptedSaves()) showSaveNotice(text);
}

void MainWindow::onCreate() {
  // The steps run in their numbered order; an exception ends the remaining ones, is shown, and
  // leaves the window open with whatever was done.
  try {
    RestoreStoppedSaves();  // before any file is read or saved
    // 1. the string lists are members and exist already.
    LoadSettings(SettingsPath());  // 2
    RemoveStaleTemporaries();
    ::busyWindow = new BusyWindow(this);  // 3
    ::energyPlanWindow = new EnergyPlanWindow(*this);  // reads its settings, the master workbook and its files
    ExcelColumnLetters.clear();  // 4
    ExcelColumnLetters << QStringLiteral(" ");
    // The table turns a column number into letters: 0 is a blank, 1 to 25 are A to Y, and 26 to 39
    // are AA to AN, 40 entries in all.
    for (char c = 'A'; c <= 'Y'; ++c) ExcelColumnLetters << QString(QChar(c));
    for (char c = 'A'; c <= 'N'; ++c) ExcelColumnLetters << QStringLiteral("A") + QChar(c);
    QStringList rates;  // 5
    // The four NeedAirCount values become the rate items, written in the general number format.
    for (double r : NeedAirCount) rates << numtext::general(r);
    rateChoice->setItems(rates);
    ceilingTable->mergeCells(CeilingCol::Title, CeilingRow::Header, 1, 2);  // 6
    // The supply table's columns up to "追加" span both header rows.
    for (int c = SupplyCol::Floor; c <= SupplyCol::Extra; ++c) supplyFanTable->mergeCells(c, SupplyRow::Header, 1, 2);
    // The continuous column's header covers two columns in one row.
    supplyFanTable->mergeCells(SupplyCol::Continuous, SupplyRow::Header, 2, 1);
    // All tabs but the customer tab are hidden.
    for (int i = 1; i < 11; ++i) stepPages->setTabVisible(i, false);  // 7
    SupplyFanRemoved = false;  // 8
    customerNameEdit->clear();  // 9
    customerAddressEdit->clear();
    builderNameEdit->clear();
    frequencyChoice->setItemIndex(-1);
    rateChoice->setItemIndex(-1);
    // Index -1 leaves each choice empty until onActivate selects the confirmed value.
    planChoice->setItemIndex(-1);
    withoutSwitchRadio->setCheckedSilently(true);  // 10
    mediumUpRadio->setCheckedSilently(true);
    LoadMasterTables();  // 11
  } catch (const std::exception& e) {
    Application::showException(&e);
  }
}

void MainWindow::onActivate() {
  memoList->clear();
  // The memo list is cleared and refilled from MasterMemo on each activation.
  for (const QString& line : MasterMemo) memoList->addItem(line);
  // FrequencyFlag doubles as the item index: 0 for 50 Hz, 1 for 60 Hz.
  frequencyChoice->setItemIndex(FrequencyFlag);
  // The item whose own text reads back equal to the confirmed rate: the items keep the rates of the start.
  for (int i = 0; i < rateChoice->count(); ++i) {
    double v = 0;
    // An exact numeric match; when several items match, the last one is selected, and when none
    // does, the previous selection stays.
    if (numtext::tryParse(rateChoice->itemText(i), v) && v == Ventilation) rateChoice->setItemIndex(i);
  }
  planChoice->setItemIndex(PlanTypeFlag);
  if (FanSwitch) withSwitchRadio->setCheckedSilently(true); else withoutSwitchRadio->setCheckedSilently(true);
  if (FanUpType != 0) largeUpRadio->setCheckedSilently(true); else mediumUpRadio->setCheckedSilently(true);
}

// False keeps the window open: after Cancel, or when the save fails and the user will not quit
// without it.
bool MainWindow::canClose() {
  if (msg::box(QStringLiteral("終了してもよろしいですか？"), QStringLiteral("確認"), msg::Buttons::OkCancel,
               msg::Icon::Question) != msg::Answer::Ok)
    return false;
  try {
    SaveSettings(SettingsPath());
  } catch (const std::exception& e) {
    // Refusing the close for good would leave the user no way out but killing the program.
    const QString question = QStringLiteral("設定を保存できません。\n") + QString::fromUtf8(e.what()) +
                             QStringLiteral("\n設定を保存せずに終了しますか？");
    if (msg::box(question, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Warning) != msg::Answer::Yes)
      return false;
    // Marks unsaved settings only on an energy window owned by this window.
    if (::energyPlanWindow && ::energyPlanWindow->parent() == this) ::energyPlanWindow->SettingsUnsaved = true;
  }
  return true;
}

// No question is asked; an exception from SaveSettings reaches the caller.
void MainWindow::CloseWithoutQuestion() { SaveSettings(SettingsPath()); }

void MainWindow::onDestroy() {
  // Freed here, before Qt frees the children: the energy window writes its files as it goes. Each clears
  // its global, so neither is freed twice; windows of another main window are left alone.
  if (::busyWindow && ::busyWindow->parent() == this) delete ::busyWindow;
  if (::energyPlanWindow && ::energyPlanWindow->parent() == this) delete ::energyPlanWindow;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  bool ok = false;
  try {
    // If the check throws, ok stays false and the close is ignored.
    ok = canClose();
  } catch (const std::exception& ex) {
    Application::showException(&ex);
  }
  if (ok) e->accept(); else e->ignore();
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Runs only on the first showing.
  if (!activatedOnce_) {
    activatedOnce_ = true;
    // The customer page was made current before the master tables were read: fill it now.
    if (stepPages->activePage() == 0) Customer->onCustomerPageShown();
    onActivate();
  }
}

void MainWindow::exitProgram() { close(); }

void MainWindow::openEnergyWindow() {
  // Returns at once when the energy window does not exist, for example after onCreate stopped
  // before creating it.
  if (!::energyPlanWindow) return;
  dialogs::ShowModal(*::energyPlanWindow);
  onActivate();
}

// Each dialog lives for one showing; the activation afterwards puts back the confirmed customer choices.
void MainWindow::openGeneralSetUp() {
  GeneralSetUpDialog dialog(*this);
  const int result = dialogs::ShowModal(dialog);
  onActivate();
  // Only an accepted dialog leads to a save.
  if (result == QDialog::Accepted) SaveSettings(SettingsPath());
}

void MainWindow::openAdminSetUp() {
  {
    // Scoped so the password dialog is destroyed before the admin set-up dialog appears.
    PasswordDialog password(*this);
    const int result = dialogs::ShowModal(password);
    onActivate();
    if (result != QDialog::Accepted) return;
  }
  AdminSetUpDialog setup(*this);
  const int result = dialogs::ShowModal(setup);
  onActivate();
  if (result != QDialog::Accepted) return;
  SaveSettings(SettingsPath());
  // The first five list rows take the new memo lines; a row the list lacks is skipped.
  for (int i = 0; i < 5; ++i)
    if (QListWidgetItem* line = memoList->item(i)) line->setText(MasterMemo[i]);
}

void MainWindow::openRoomMaster() {
  RoomMasterDialog editor(*this);
  const int result = dialogs::ShowModal(editor);
  onActivate();
  // The restart notice appears only after an accepted edit.
  if (result == QDialog::Accepted)
    msg::box(QStringLiteral("居室マスタが更新されました。\n更新を反映させるためにソフトの再起動を行ってください。"),
             QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Information);
}

void MainWindow::showAbout() {
  // A box of its own for this showing, separate from the global one made in the constructor.
  AboutDialog box(this);
  dialogs::ShowModal(box);
  onActivate();
}
