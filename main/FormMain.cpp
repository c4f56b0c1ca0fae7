/*
 * Builds and runs the program's main window. The constructor lays out eleven pages and a row of
 * eight step buttons, creates the step objects and sets up the estimate output. FormCreate loads
 * the settings, clears stale temporary files, creates the calculation and energy windows, prepares
 * the tables and reads the master tables. The first showing fills the customer page and calls
 * FormActivate, which copies the confirmed settings back onto the customer controls; every dialog
 * opened from the menu or the energy button is followed by the same call. Closing asks first,
 * saves the settings, and frees the two owned windows before Qt frees the children.
 */
#include "main/FormMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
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

// Set by the constructor; the destructor clears it only while it still points at the window being
// destroyed.
TFormMain* FormMain = nullptr;

namespace {
// Captions in page order: entry i becomes the tab text of the i-th sheet added in BuildPages.
const char* const kPageCaptions[11] = {
    "顧客情報登録", "住宅情報入力", "給気ファン設計", "給気口設計", "ダクト設計", "排気ファン設計",
    "給気ファン削除", "同時給排型ファン設計", "局所換気部材設計", "各マスタ情報\u3000", "各集計"};
}

// cleanPath drops a trailing separator, so a program folder given as "C:/prog/" becomes "C:/prog"
// and SettingsPath joins it with a single "/".
TFormMain::TFormMain(const QString& programDir, QWidget* parent)
    : QMainWindow(parent), ProgramDir(QDir::cleanPath(programDir)) {
  ::FormMain = this;
  Ui::FormMain::setupUi(this);
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  setFont(font);
  // The height is 710 pixels plus whatever the menu bar needs, so the area below the menu stays
  // the same whatever the menu font.
  setFixedSize(1012, 710 + MainMenu1->sizeHint().height());
  BuildPages();
  BuildStepRow();
  StatusBar1->setFixedHeight(19);
  // Centred on the screen; a screen smaller than the window keeps its top-left corner in reach.
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    // Example: an available area 800 wide starting at 0 has its centre at 400; 400 - 1012/2 =
    // -106, so max(0, -106) puts the left edge at 0 instead of off the screen.
    move(std::max(avail.left(), avail.center().x() - width() / 2),
         std::max(avail.top(), avail.center().y() - height() / 2));
  }

  // Parented to the window, so Qt frees it together with the window.
  Timer1 = new QTimer(this);
  Timer1->setInterval(50);
  Timer1->start();

  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  connect(S2, &QAction::triggered, this, [this] { S2Click(); });
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(R1, &QAction::triggered, this, [this] { R1Click(); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
  connect(RzButton1, &QPushButton::clicked, this, [this] { RzButton1Click(); });

  // Created only after the pages and the step row exist, each taking the window by reference.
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
  // Stops without output when RefuseOutdatedOutput says so; otherwise the summary grids are
  // cleared and built anew before the workbook is exported, so the export reads freshly built
  // grids.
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
  ::AboutBox = new TAboutBox(this);  // never shown: the estimate reads its version text
}

TFormMain::~TFormMain() {
  // Runs first, while the window is still whole, so the calculation and energy windows are freed
  // before anything else is torn down.
  FormDestroy();
  // Message boxes shown later are no longer parented to a window being destroyed.
  msg::setParentWindow(nullptr);
  if (::FormMain == this) ::FormMain = nullptr;
}

void TFormMain::BuildPages() {
  // The sheets start without a parent; each gets the object name TabSheet1 to TabSheet11, is
  // filled by its own page setup and is then added in caption order.
  QWidget** sheets[11] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6,
                          &TabSheet7, &TabSheet8, &TabSheet9, &TabSheet10, &TabSheet11};
  for (int i = 0; i < 11; ++i) {
    *sheets[i] = new QWidget;
    (*sheets[i])->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
  }
  Ui::CustomerPage::setupUi(TabSheet1);
  Ui::HousePage::setupUi(TabSheet2);
  Ui::SupplyFanPage::setupUi(TabSheet3);
  Ui::SupplyVentPage::setupUi(TabSheet4);
  Ui::DuctPage::setupUi(TabSheet5);
  Ui::ExhaustPage::setupUi(TabSheet6);
  Ui::RemovalPage::setupUi(TabSheet7);
  Ui::DkPage::setupUi(TabSheet8);
  Ui::LocalPartsPage::setupUi(TabSheet9);
  Ui::MasterDataPage::setupUi(TabSheet10);
  Ui::SummaryPage::setupUi(TabSheet11);
  for (int i = 0; i < 11; ++i) PageControl1->addPage(*sheets[i], QString::fromUtf8(kPageCaptions[i]));
  // Only the customer page, at index 0, gets a show handler.
  PageControl1->setShowHandler(0, [this] { ShowCustomerStep(false); });
}

void TFormMain::BuildStepRow() {
  QFont arrowFont = font();
  arrowFont.setPixelSize(27);
  for (int k = 0; k < 8; ++k) {
    auto* b = new QPushButton(Panel1);
    // Buttons 0 to 6 are named Button10 to Button16 and the last one Button18.
    b->setObjectName(k < 7 ? QStringLiteral("Button%1").arg(10 + k) : QStringLiteral("Button18"));
    // Button k spans x = 12 + 128k to 111 + 128k; for k = 0 that is 12 to 111, its arrow covers
    // 112 to 138, and the next button starts at 140.
    b->setGeometry(12 + 128 * k, 24, 100, 25);  // room for the longest step name
    b->hide();
    StepButtons[k] = b;
    // The button's text is handed to GoToStep as the step name, so a button only works once its
    // text matches a step.
    connect(b, &QPushButton::clicked, this, [this, b] { GoToStep(b->text()); });
    if (k < 7) {
      auto* l = new QLabel(QStringLiteral("→"), Panel1);
      // Arrows 0 to 5 are named Label30 to Label35 and the seventh Label42; there are seven
      // arrows, one between each pair of the eight buttons.
      l->setObjectName(k < 6 ? QStringLiteral("Label%1").arg(30 + k) : QStringLiteral("Label42"));
      l->setFont(arrowFont);
      l->setGeometry(112 + 128 * k, 16, 27, 36);
      l->hide();
      StepArrows[k] = l;
    }
  }
  Button10 = StepButtons[0]; Button11 = StepButtons[1]; Button12 = StepButtons[2]; Button13 = StepButtons[3];
  Button14 = StepButtons[4]; Button15 = StepButtons[5]; Button16 = StepButtons[6]; Button18 = StepButtons[7];
  Label30 = StepArrows[0]; Label31 = StepArrows[1]; Label32 = StepArrows[2]; Label33 = StepArrows[3];
  Label34 = StepArrows[4]; Label35 = StepArrows[5]; Label42 = StepArrows[6];
}

QString TFormMain::SettingsPath() const { return ProgramDir + QStringLiteral("/Tolvernaxis.ini"); }

// A save killed part-way leaves its temporary file beside the file it was replacing.
void TFormMain::RemoveStaleTemporaries() {
  const auto beside = [](const QString& file) {
    const QFileInfo info(file);
    userfile::removeStaleTemporaries(info.absolutePath(), {info.fileName()});
    // A linked file is replaced where the link leads, under the name it has there.
    const QFileInfo real(info.canonicalFilePath());
    // For a symbolic link the target's folder is swept as well, under the target's file name.
    if (info.isSymLink() && real.exists()) userfile::removeStaleTemporaries(real.absolutePath(), {real.fileName()});
  };
  beside(SettingsPath());
  // The energy window's three data files sit in the program folder.
  for (const char* name : {"EnergyInputData.dat", "EnergyOutputData.dat", "EnergyPattern.dat"})
    beside(ProgramDir + QLatin1Char('/') + QLatin1String(name));
  // MasterDirectory comes from the settings, so this sweep has to follow LoadSettings.
  beside(MasterDirectory);
  // Both spellings of the extension are given, so room files named .csv and .CSV are both covered.
  userfile::removeStaleTemporaries(Rooms->Folder(), {QStringLiteral("*.csv"), QStringLiteral("*.CSV")});
}

void TFormMain::FormCreate() {
  // The numbered steps run in a fixed order; an exception stops the steps that remain and is
  // shown, and the window stays open with what was done so far.
  try {
    // 1. the string lists are members and exist already.
    LoadSettings(SettingsPath());  // 2
    RemoveStaleTemporaries();
    ::FormCalcNow = new TFormCalcNow(this);  // 3
    ::FormEnergy = new TFormEnergy(*this);  // reads its settings, the master workbook and its files
    ExcelColumnLetters.clear();  // 4
    ExcelColumnLetters << QStringLiteral(" ");
    // The list maps a column number to its letters: index 0 is a blank, 1 to 25 hold A to Y, and
    // 26 to 39 hold AA to AN, 40 entries in all.
    for (char c = 'A'; c <= 'Y'; ++c) ExcelColumnLetters << QString(QChar(c));
    for (char c = 'A'; c <= 'N'; ++c) ExcelColumnLetters << QStringLiteral("A") + QChar(c);
    QStringList rates;  // 5
    // One item per NeedAirCount entry, four in all, written with the general number format.
    for (double r : NeedAirCount) rates << numtext::general(r);
    ComboBox2->setItems(rates);
    AdvStringGrid2->mergeCells(CeilingCol::Title, CeilingRow::Header, 1, 2);  // 6
    // The supply table's columns up to "追加" span both header rows.
    for (int c = SupplyCol::Floor; c <= SupplyCol::Extra; ++c) AdvStringGrid5->mergeCells(c, SupplyRow::Header, 1, 2);
    // The continuous column's header spans two columns within a single row.
    AdvStringGrid5->mergeCells(SupplyCol::Continuous, SupplyRow::Header, 2, 1);
    // Only the customer tab stays visible.
    for (int i = 1; i < 11; ++i) PageControl1->setTabVisible(i, false);  // 7
    SupplyFanRemoved = false;  // 8
    Edit1->clear();  // 9
    Edit2->clear();
    Edit3->clear();
    // An index of -1 leaves the choice empty until FormActivate selects the confirmed value.
    ComboBox1->setItemIndex(-1);
    ComboBox2->setItemIndex(-1);
    ComboBox3->setItemIndex(-1);
    RadioButton1->setCheckedSilently(true);  // 10
    RadioButton3->setCheckedSilently(true);
    LoadMasterTables();  // 11
  } catch (const std::exception& e) {
    Application::showException(&e);
  }
}

void TFormMain::FormActivate() {
  ListBox1->clear();
  // The memo list is rebuilt from MasterMemo on every activation, one row per memo line.
  for (const QString& line : MasterMemo) ListBox1->addItem(line);
  // FrequencyFlag (0 for 50 Hz, 1 for 60 Hz) is used directly as the item index.
  ComboBox1->setItemIndex(FrequencyFlag);
  // The item whose own text reads back equal to the confirmed rate: the items keep the rates of the start.
  for (int i = 0; i < ComboBox2->count(); ++i) {
    double v = 0;
    // Compared as exact numbers, so the last item whose text parses to Ventilation wins; when no
    // item matches, the selection stays as it was.
    if (numtext::tryParse(ComboBox2->itemText(i), v) && v == Ventilation) ComboBox2->setItemIndex(i);
  }
  ComboBox3->setItemIndex(PlanTypeFlag);
  if (FanSwitch) RadioButton2->setCheckedSilently(true); else RadioButton1->setCheckedSilently(true);
  if (FanUpType != 0) RadioButton4->setCheckedSilently(true); else RadioButton3->setCheckedSilently(true);
}

// Returning false keeps the window open: on Cancel, or when saving fails and the user declines to
// quit without saving.
bool TFormMain::FormCloseQuery() {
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
    // Only an energy window owned by this window is marked as having unsaved settings.
    if (::FormEnergy && ::FormEnergy->parent() == this) ::FormEnergy->SettingsUnsaved = true;
  }
  return true;
}

// Saves without any question; an exception from the save passes to the caller.
void TFormMain::CloseWithoutQuestion() { SaveSettings(SettingsPath()); }

void TFormMain::FormDestroy() {
  // Freed here, before Qt frees the children: the energy window writes its files as it goes. Each clears
  // its global, so neither is freed twice; windows of another main window are left alone.
  if (::FormCalcNow && ::FormCalcNow->parent() == this) delete ::FormCalcNow;
  if (::FormEnergy && ::FormEnergy->parent() == this) delete ::FormEnergy;
}

void TFormMain::closeEvent(QCloseEvent* e) {
  // A close request left by an exception stays false, so the close is ignored.
  bool ok = false;
  try {
    ok = FormCloseQuery();
  } catch (const std::exception& ex) {
    Application::showException(&ex);
  }
  if (ok) e->accept(); else e->ignore();
}

void TFormMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Only on the first showing; later showings do nothing extra.
  if (!activatedOnce_) {
    activatedOnce_ = true;
    // The customer page was made current before the master tables were read: fill it now.
    if (PageControl1->activePage() == 0) Customer->TabSheet1Show();
    FormActivate();
  }
}

void TFormMain::Exit1Click() { close(); }

void TFormMain::RzButton1Click() {
  // Does nothing when the energy window was never created, for example after FormCreate stopped
  // early.
  if (!::FormEnergy) return;
  dialogs::ShowModal(*::FormEnergy);
  FormActivate();
}

// Each dialog lives for one showing; the activation afterwards puts back the confirmed customer choices.
void TFormMain::S2Click() {
  TFormGSetup dialog(*this);
  const int result = dialogs::ShowModal(dialog);
  FormActivate();
  // Only an accepted dialog saves the settings.
  if (result == QDialog::Accepted) SaveSettings(SettingsPath());
}

void TFormMain::N1Click() {
  {
    // Kept in its own block, so the password dialog is freed before the set-up dialog opens.
    TFormPassword password(*this);
    const int result = dialogs::ShowModal(password);
    FormActivate();
    if (result != QDialog::Accepted) return;
  }
  TFormSetup setup(*this);
  const int result = dialogs::ShowModal(setup);
  FormActivate();
  if (result != QDialog::Accepted) return;
  SaveSettings(SettingsPath());
  // Updates the first five rows in place; a row the list does not have is skipped.
  for (int i = 0; i < 5; ++i)
    if (QListWidgetItem* line = ListBox1->item(i)) line->setText(MasterMemo[i]);
}

void TFormMain::R1Click() {
  TFormRoomMaster editor(*this);
  const int result = dialogs::ShowModal(editor);
  FormActivate();
  // Only an accepted edit brings up the notice to restart.
  if (result == QDialog::Accepted)
    msg::box(QStringLiteral("居室マスタが更新されました。\n更新を反映させるためにソフトの再起動を行ってください。"),
             QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Information);
}

void TFormMain::About1Click() {
  // A separate box for this showing, apart from the never-shown global one.
  TAboutBox box(this);
  dialogs::ShowModal(box);
  FormActivate();
}
