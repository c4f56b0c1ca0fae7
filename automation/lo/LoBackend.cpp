#include "automation/LibreOffice.h"
#include "automation/MasterCheck.h"
#include "automation/lo/LoDocument.h"
#include "automation/lo/Office.h"
#include "automation/lo/QuickCopies.h"
#include "platform/UserFile.h"
#include "platform/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>

#include <optional>
#include <unistd.h>

namespace automation {

namespace lo {
namespace {

using Properties = std::vector<css::beans::PropertyValue>;

uno::Sequence<css::beans::PropertyValue> sequence(const Properties& properties) {
  uno::Sequence<css::beans::PropertyValue> s(properties.size());
  for (size_t i = 0; i < properties.size(); ++i) s[i] = properties[i];
  return s;
}

std::shared_ptr<DocState> load(const QString& path, Properties properties, bool closeWithLastHandle) {
  Office& office = Office::instance();
  office.ensureRunning();
  properties.push_back(property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)));
  return std::make_shared<DocState>(office.load(path, sequence(properties)), path, closeWithLastHandle);
}

uno::Reference<css::frame::XFrame> frameOf(const DocState& doc) {
  uno::Reference<css::frame::XModel> model(doc.component(), uno::UNO_QUERY_THROW);
  auto controller = model->getCurrentController();
  return controller.is() ? controller->getFrame() : uno::Reference<css::frame::XFrame>();
}

uno::Reference<css::sheet::XSpreadsheet> sheetNamed(const DocState& doc, const QString& name) {
  auto sheets = doc.document()->getSheets();
  if (!sheets->hasByName(ou(name))) throw Error(QStringLiteral("シート「%1」がありません: %2").arg(name, doc.path()));
  return uno::Reference<css::sheet::XSpreadsheet>(sheets->getByName(ou(name)), uno::UNO_QUERY_THROW);
}

css::table::CellRangeAddress usedArea(const uno::Reference<css::sheet::XSpreadsheet>& sheet) {
  auto cursor = sheet->createCursor();
  uno::Reference<css::sheet::XUsedAreaCursor>(cursor, uno::UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
  return uno::Reference<css::sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
}

class LoApplication : public Application, public Workbooks {
 public:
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

  Workbooks& workbooks() override { return *this; }

  std::shared_ptr<Workbook> open(const QString& path) override {
    return openBook(path, {property("AsTemplate", uno::Any(true))});
  }

  std::shared_ptr<Workbook> open(const QString& path, int updateLinks, bool readOnly) override {
    return openBook(path, {property("AsTemplate", uno::Any(!readOnly)), property("ReadOnly", uno::Any(readOnly)),
                           property("UpdateDocMode", uno::Any(updateLinks == 0 ? css::document::UpdateDocMode::NO_UPDATE
                                                                               : css::document::UpdateDocMode::QUIET_UPDATE))});
  }

  void setVisible(bool visible) override {
    visible_ = visible;
    for (auto& doc : docs_)
      if (!doc->isClosed()) show(*doc);
  }

  void setDisplayAlerts(bool) override {}  // nothing asks: documents are closed unsaved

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

  void quit() override {
    for (auto& doc : docs_) doc->close();
    docs_.clear();
    quit_ = true;
    if (visible_) Office::instance().keepForUser(Office::instance().showsUser());
  }

 private:
  std::shared_ptr<Workbook> openBook(const QString& path, Properties properties) {
    if (quit_) throw Error(QStringLiteral("終了したインスタンスです"));
    properties.push_back(property("Hidden", uno::Any(!visible_)));
    auto doc = load(path, std::move(properties), false);
    docs_.push_back(doc);
    if (visible_) show(*doc);
    return std::make_shared<LoWorkbook>(doc);
  }

  void show(DocState& doc) {
    doc.prepare();
    guarded(QStringLiteral("ウィンドウの表示"), [&] {
      auto frame = frameOf(doc);
      if (!frame.is()) return;
      auto window = frame->getContainerWindow();
      window->setVisible(visible_);
      uno::Reference<css::awt::XTopWindow> top(window, uno::UNO_QUERY);
      if (visible_ && top.is()) top->toFront();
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
    const QString copy = quickcopies::find(path);
    const Properties hidden = {property("Hidden", uno::Any(true)), property("AsTemplate", uno::Any(true))};
    if (copy.isEmpty()) {
      auto doc = load(path, hidden, true);
      quickcopies::keep(path, doc->component(), false);
      return std::make_shared<LoWorkbook>(doc);
    }
    auto props = hidden;
    props.push_back(property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)));
    // Messages name the workbook the caller asked for, not our copy of it.
    return std::make_shared<LoWorkbook>(std::make_shared<DocState>(office.load(copy, sequence(props)), path, true));
  }

  QList<QStringList> readSheet(const QString& path, const QString& sheetName) override {
    auto doc = load(path, {property("Hidden", uno::Any(true)), property("ReadOnly", uno::Any(true))}, true);
    return guarded(QStringLiteral("%1 の読み込み").arg(path), [&] {
      auto sheet = sheetNamed(*doc, sheetName);
      const auto used = usedArea(sheet);
      uno::Reference<css::sheet::XCellRangeData> data(
          sheet->getCellRangeByPosition(0, 0, used.EndColumn, used.EndRow), uno::UNO_QUERY_THROW);
      QList<QStringList> rows;
      for (const auto& cells : data->getDataArray()) {
        QStringList row;
        for (const uno::Any& cell : cells) {
          double number;
          rtl::OUString text;
          row << ((cell >>= number) ? generalNumberText(number) : (cell >>= text) ? qs(text) : QString());
        }
        rows << row;
      }
      return rows;
    });
  }

  void replaceSheet(const QString& path, const QString& sheetName, const QList<QStringList>& rows) override {
    // Refused before the office is asked anything: a read-only master stays as the user made it. A
    // symbolic link stays a link: the file it leads to is the one replaced.
    QString real;
    try {
      real = userfile::target(path);
    } catch (const userfile::WriteError& e) {
      throw Error(QStringLiteral("%1 を書き換えられません。(%2)").arg(path, e.reason()));
    }
    // The master as the program reads it, to hold the stored file against: the office does not keep
    // everything it loaded (a formula's text result comes back as 0, some error results change).
    std::optional<XlsWorkbook> before;
    try {
      before = XlsWorkbook::load(real);
    } catch (const std::exception&) {
      throw Error(QStringLiteral("%1 を書き換えられません。(今のマスタファイルを読み込めないため、保存後の内容を確かめられません)")
                      .arg(path));
    }
    auto doc = load(path, {property("Hidden", uno::Any(true))}, true);
    const QFileInfo target(real);
    const QString written = target.absoluteDir().filePath(
        QStringLiteral(".~%1.%2.%3").arg(target.completeBaseName()).arg(getpid()).arg(target.suffix()));
    guarded(QStringLiteral("%1 の書き換え").arg(path), [&] {
      auto sheet = sheetNamed(*doc, sheetName);
      const auto used = usedArea(sheet);
      using namespace css::sheet::CellFlags;
      uno::Reference<css::sheet::XSheetOperation>(sheet->getCellRangeByPosition(0, 0, used.EndColumn, used.EndRow),
                                                  uno::UNO_QUERY_THROW)
          ->clearContents(VALUE | DATETIME | STRING | ANNOTATION | FORMULA);
      qsizetype width = 0;
      for (const QStringList& row : rows) width = std::max(width, row.size());
      if (rows.isEmpty() || width == 0) return;
      uno::Sequence<uno::Sequence<uno::Any>> data(rows.size());
      for (qsizetype r = 0; r < rows.size(); ++r) {
        uno::Sequence<uno::Any> row(width);
        for (qsizetype c = 0; c < width; ++c) row[c] <<= ou(rows[r].value(c));  // texts stay texts
        data[r] = row;
      }
      uno::Reference<css::sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, width - 1, rows.size() - 1),
                                                 uno::UNO_QUERY_THROW)
          ->setDataArray(data);
    });
    // The master file is the user's only copy: it is replaced whole or not at all.
    try {
      storeAs(doc->component(), written, path);
    } catch (...) {
      QFile::remove(written);
      throw;
    }
    doc->close();
    QString change;
    try {
      change = firstChangeOutside(*before, XlsWorkbook::load(written), sheetName);
    } catch (const std::exception&) {
      change = QStringLiteral("ファイルがこのプログラムで読み込めなくなります");
    }
    if (!change.isEmpty()) {
      QFile::remove(written);
      throw Error(QStringLiteral("%1 を書き換えられません。(保存すると%2。表計算ソフトで保存すると数式の結果が変わる"
                                 "ことがあるため、マスタファイルは元のままです)")
                      .arg(path, change));
    }
    try {
      userfile::commit(written, real);  // with the master's permissions
    } catch (const userfile::WriteError& e) {
      throw Error(QStringLiteral("%1 を書き換えられません。(%2)").arg(path, e.reason()));
    }
  }
};

}  // namespace
}  // namespace lo

Backend& libreOffice() {
  static lo::LoBackend backend;
  return backend;
}

void startOfficeInBackground(const QStringList& warmUp) { lo::Office::instance().startInBackground(warmUp); }

void setPlainWrites(bool plain) { lo::plainWrites = plain; }

void shutdownOffice() { lo::Office::instance().shutdown(); }

void setOfficeProgram(const QString& path) { lo::Office::instance().setProgram(path); }

qint64 officeProcessId() { return lo::Office::instance().pid(); }

QString officeMenuText(const QString& command) {
  using namespace lo;
  Office::instance().ensureRunning();
  return guarded(QStringLiteral("メニューの文字"), [&] {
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
  return guarded(QStringLiteral("%1 の言語").arg(path), [&] {
    css::lang::Locale locale;
    uno::Reference<css::beans::XPropertySet>(doc->component(), uno::UNO_QUERY_THROW)->getPropertyValue("CharLocaleAsian") >>=
        locale;
    return qs(locale.Language) + QLatin1Char('-') + qs(locale.Country);
  });
}

}  // namespace automation
