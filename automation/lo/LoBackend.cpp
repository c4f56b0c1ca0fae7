/*
 * Serves the program's spreadsheet automation through a running office. LoBackend, reached through
 * libreOffice(), creates LoApplication instances and handles hidden opens, whole-sheet reads and
 * master-sheet writes. Every load goes through the Office singleton, which is started on demand,
 * and the result is wrapped in a shared DocState that the LoWorkbook handles share. LoApplication
 * keeps the documents it opened and decides, when it quits or is destroyed, whether they are
 * closed or flushed and left to the user. One-off hidden loads instead close when their last
 * DocState handle goes. The free functions at the end pass settings and queries through to the
 * Office singleton and the batch switch.
 */
#include "automation/LibreOffice.h"
#include "automation/MasterSave.h"
#include "automation/lo/Batch.h"
#include "automation/lo/LoDocument.h"
#include "automation/lo/Office.h"
#include "automation/lo/QuickCopies.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>

namespace automation {

namespace lo {
namespace {

using Properties = std::vector<css::beans::PropertyValue>;

// Copies the vector element by element into a UNO Sequence of the same length, the form
// office.load takes.
uno::Sequence<css::beans::PropertyValue> sequence(const Properties& properties) {
  uno::Sequence<css::beans::PropertyValue> s(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) s[i] = properties[i];
  return s;
}

std::shared_ptr<DocState> load(const QString& path, Properties properties, bool closeWithLastHandle) {
  Office& office = Office::instance();
  office.ensureRunning();
  // Appended after the caller's properties, so macros are never run in a document loaded here;
  // closeWithLastHandle decides whether the DocState's destructor closes the document.
  properties.push_back(property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)));
  return std::make_shared<DocState>(office.load(path, sequence(properties)), path, closeWithLastHandle);
}

uno::Reference<css::frame::XFrame> frameOf(const DocState& doc) {
  uno::Reference<css::frame::XModel> model(doc.component(), uno::UNO_QUERY_THROW);
  auto controller = model->getCurrentController();
  // A document with no current controller has no frame, so an empty reference comes back; show()
  // tests for it before use.
  return controller.is() ? controller->getFrame() : uno::Reference<css::frame::XFrame>();
}

uno::Reference<css::sheet::XSpreadsheet> sheetNamed(const DocState& doc, const QString& name) {
  auto sheets = doc.document()->getSheets();
  if (!sheets->hasByName(ou(name))) throw Error(QStringLiteral("シート「%1」がありません: %2").arg(name, doc.path()));
  return uno::Reference<css::sheet::XSpreadsheet>(sheets->getByName(ou(name)), uno::UNO_QUERY_THROW);
}

// Moves the cursor to the last cell of the used area (false: without extending), so its range
// address is that one cell and EndColumn/EndRow give the last used column and row, 0-based.
css::table::CellRangeAddress usedArea(const uno::Reference<css::sheet::XSpreadsheet>& sheet) {
  auto cursor = sheet->createCursor();
  uno::Reference<css::sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
  return uno::Reference<css::sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
}

class LoApplication : public Application, public Workbooks {
 public:
  // Documents still held when no quit() came first: a visible instance flushes them and leaves
  // them open for the user, a hidden one closes them. Error exceptions are swallowed so teardown
  // goes on for the rest.
  ~LoApplication() override {
    if (quit_) return;
    for (auto& doc : docs_) {
      try {
        if (visible_) doc->prepare();  // the user sees everything written
        else doc->close();
      } catch (const Error&) {
      }
    }
  }

  // The application is its own workbook collection, so both interfaces work on the same docs_ and
  // visible_.
  Workbooks& workbooks() override { return *this; }

  std::shared_ptr<Workbook> open(const QString& path) override {
    return openBook(path, {property("AsTemplate", uno::Any(true))});
  }

  // updateLinks 0 loads without updating links; any other value, e.g. 3, updates them quietly.
  // Only a read-only open is loaded without AsTemplate.
  std::shared_ptr<Workbook> open(const QString& path, int updateLinks, bool readOnly) override {
    return openBook(path, {property("AsTemplate", uno::Any(!readOnly)), property("ReadOnly", uno::Any(readOnly)),
                           property("UpdateDocMode", uno::Any(updateLinks == 0 ? css::document::UpdateDocMode::NO_UPDATE
                                                                               : css::document::UpdateDocMode::QUIET_UPDATE))});
  }

  // Reaches documents already open as well as later ones; closed ones are skipped, since show()
  // flushes and that throws on a closed document.
  void setVisible(bool visible) override {
    visible_ = visible;
    for (auto& doc : docs_)
      if (!doc->isClosed()) show(*doc);
  }

  void setDisplayAlerts(bool) override {}  // nothing asks: documents are closed unsaved

  // Every open document is flushed first so the saved one holds all writes. Only the most recently
  // opened document still open gets the dialog, hence the reverse walk and the return after the
  // first match.
  void showSaveAsDialog() override {
    for (auto& doc : docs_)
      if (!doc->isClosed()) doc->prepare();
    for (auto it = docs_.rbegin(); it != docs_.rend(); ++it) {
      if ((*it)->isClosed()) continue;
      guarded(QStringLiteral("名前を付けて保存"), [&] {
        uno::Reference<css::frame::XDispatchHelper> dispatcher(
            Office::instance().createService("com.sun.star.frame.DispatchHelper"), uno::UNO_QUERY_THROW);
        // Synchronous: returns when the user has closed the dialog.
        dispatcher->executeDispatch(uno::Reference<css::frame::XDispatchProvider>(frameOf(**it), uno::UNO_QUERY_THROW),
                                    ".uno:SaveAs", "", 0, {});
      });
      return;
    }
  }

  // Closes and forgets every document, so the destructor does nothing more and openBook refuses
  // new ones; a visible instance then tells the office whether to stay up, by whether it still
  // shows the user anything.
  void quit() override {
    for (auto& doc : docs_) doc->close();
    docs_.clear();
    quit_ = true;
    if (visible_) Office::instance().keepForUser(Office::instance().showsUser());
  }

 private:
  // closeWithLastHandle is false: docs_ holds the DocState and this class decides when it closes,
  // not the last LoWorkbook.
  std::shared_ptr<Workbook> openBook(const QString& path, Properties properties) {
    if (quit_) throw Error(QStringLiteral("終了したインスタンスです"));
    // Hidden follows the instance's visibility at load time; a later setVisible changes the window
    // instead.
    properties.push_back(property("Hidden", uno::Any(!visible_)));
    auto doc = load(path, std::move(properties), false);
    docs_.push_back(doc);
    if (visible_) show(*doc);
    else doc->setUndo(false);  // until the user gets it: the program's writing is nothing to undo
    return std::make_shared<LoWorkbook>(doc);
  }

  void show(DocState& doc) {
    // Queued writes are flushed before the window appears; undo comes back on only for a visible
    // instance, so the user's own edits can be undone.
    doc.prepare();
    if (visible_) doc.setUndo(true);
    guarded(QStringLiteral("ウィンドウの表示"), [&] {
      auto frame = frameOf(doc);
      if (!frame.is()) return;
      auto window = frame->getContainerWindow();
      window->setVisible(visible_);
      uno::Reference<css::awt::XTopWindow> top(window, uno::UNO_QUERY);
      if (visible_ && top.is()) top->toFront();
      // With a real display, a shown document asks the office to stay running for the user.
      if (visible_ && !Office::instance().headless()) Office::instance().keepForUser(true);
    });
  }

  std::vector<std::shared_ptr<DocState>> docs_;
  bool visible_ = false;
  bool quit_ = false;
};

class LoBackend : public Backend {
 public:
  std::unique_ptr<Application> newApplication() override {
    Office::instance().ensureRunning();
    return std::make_unique<LoApplication>();
  }

  std::shared_ptr<Workbook> openHidden(const QString& path) override {
    Office& office = Office::instance();
    office.ensureRunning();
    // A copy that quickcopies already holds for this workbook is loaded in place of the file; on a
    // first open the loaded document is handed to quickcopies::keep for later opens.
    const QString copy = quickcopies::find(path);
    const Properties hidden = {property("Hidden", uno::Any(true)), property("AsTemplate", uno::Any(true))};
    std::shared_ptr<DocState> doc;
    if (copy.isEmpty()) {
      doc = load(path, hidden, true);
      quickcopies::keep(path, doc->component(), false);
    } else {
      auto props = hidden;
      // Added here because this branch calls office.load directly, not through load().
      props.push_back(property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)));
      // Messages name the workbook the caller asked for, not our copy of it.
      doc = std::make_shared<DocState>(office.load(copy, sequence(props)), path, true);
    }
    doc->setUndo(false);  // nobody sees it, nobody undoes in it
    return std::make_shared<LoWorkbook>(doc);
  }

  QList<QStringList> readSheet(const QString& path, const QString& sheetName) override {
    // Hidden and read-only; closeWithLastHandle true closes the document when doc goes out of
    // scope at the end of this call, after an exception as well.
    auto doc = load(path, {property("Hidden", uno::Any(true)), property("ReadOnly", uno::Any(true))}, true);
    return guarded(QStringLiteral("%1 の読み込み").arg(path), [&] {
      auto sheet = sheetNamed(*doc, sheetName);
      const auto used = usedArea(sheet);
      // One call reads from A1 to the used area's last cell, so cells before the used data still
      // appear as entries in their rows.
      uno::Reference<css::sheet::XCellRangeData> data(
          sheet->getCellRangeByPosition(0, 0, used.EndColumn, used.EndRow), uno::UNO_QUERY_THROW);
      QList<QStringList> rows;
      for (const auto& cells : data->getDataArray()) {
        QStringList row;
        for (const uno::Any& cell : cells) {
          double number;
          rtl::OUString text;
          // A number becomes generalNumberText's rendering, a string its own text, anything else
          // an empty string.
          row << ((cell >>= number) ? generalNumberText(number) : (cell >>= text) ? qs(text) : QString());
        }
        rows << row;
      }
      return rows;
    });
  }

  // Written by the program itself: an office would not keep every formula's stored result.
  void replaceSheet(const QString& path, const QString& sheetName, const QList<QStringList>& rows) override {
    writeMasterSheet(path, sheetName, rows);
  }
};

}  // namespace
}  // namespace lo

Backend& libreOffice() {
  // Function-local static: one backend, built on the first call.
  static lo::LoBackend backend;
  return backend;
}

void startOfficeInBackground(const QStringList& warmUp) { lo::Office::instance().startInBackground(warmUp); }

// DocState reads lo::plainWrites on each queueing call and then writes each value, format and
// merge at once instead of batching.
void setPlainWrites(bool plain) { lo::plainWrites = plain; }
void setOfficeBatches(bool on) { lo::batch::enabled = on; }

void shutdownOffice() { lo::Office::instance().shutdown(); }

void setOfficeProgram(const QString& path) { lo::Office::instance().setProgram(path); }

qint64 officeProcessId() { return lo::Office::instance().pid(); }

bool officeKeptForUser() { return lo::Office::instance().keptForUser(); }

QString officeMenuText(const QString& command) {
  using namespace lo;
  Office::instance().ensureRunning();
  return guarded(QStringLiteral("メニューの文字"), [&] {
    // Looks the command up among the spreadsheet module's UI command descriptions and returns its
    // Label, or an empty string when no Label string is found.
    uno::Reference<css::container::XNameAccess> modules(
        Office::instance().createService("com.sun.star.frame.UICommandDescription"), uno::UNO_QUERY_THROW);
    uno::Reference<css::container::XNameAccess> commands(modules->getByName("com.sun.star.sheet.SpreadsheetDocument"),
                                                         uno::UNO_QUERY_THROW);
    uno::Sequence<css::beans::PropertyValue> properties;
    commands->getByName(ou(command)) >>= properties;
    for (const auto& p : properties) {
      rtl::OUString label;
      if (p.Name == "Label" && (p.Value >>= label)) return qs(label);
    }
    return QString();
  });
}

QString documentLanguage(const QString& path) {
  using namespace lo;
  auto doc = load(path, {property("Hidden", uno::Any(true)), property("ReadOnly", uno::Any(true))}, true);
  // The document's Asian character locale, language and country joined by a hyphen: Language ja
  // and Country JP give ja-JP, and an empty country still leaves the hyphen.
  return guarded(QStringLiteral("%1 の言語").arg(path), [&] {
    css::lang::Locale locale;
    uno::Reference<css::beans::XPropertySet>(doc->component(), uno::UNO_QUERY_THROW)->getPropertyValue("CharLocaleAsian") >>=
        locale;
    return qs(locale.Language) + QLatin1Char('-') + qs(locale.Country);
  });
}

}  // namespace automation
