#pragma once
// LibreOffice behind a thin wrapper that forwards every call. Office tests override the few calls through
// which the program hands a workbook to the user (showing it, its Save-As dialog, quitting) to store or
// keep that workbook where the test reads it back.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

#include "automation/Automation.h"
#include "automation/LibreOffice.h"

namespace testsupport {

class PassThroughOffice : public automation::Backend {
 public:
  // One instance of the application, with the workbook it opened last.
  class Instance : public automation::Application, public automation::Workbooks {
   public:
    Instance(std::unique_ptr<automation::Application> inner, PassThroughOffice& owner)
        : inner_(std::move(inner)), owner_(owner) {}
    ~Instance() override { owner_.released(*this); }
    automation::Application& inner() { return *inner_; }
    const std::shared_ptr<automation::Workbook>& book() const { return book_; }
    const QString& source() const { return source_; }  // the file the last workbook was opened from
    bool untitled() const { return untitled_; }         // opened as an untitled copy, not read-only

    automation::Workbooks& workbooks() override { return *this; }
    std::shared_ptr<automation::Workbook> open(const QString& path) override {
      source_ = path;
      untitled_ = true;
      return book_ = inner_->workbooks().open(path);
    }
    std::shared_ptr<automation::Workbook> open(const QString& path, int updateLinks, bool readOnly) override {
      source_ = path;
      untitled_ = false;
      return book_ = inner_->workbooks().open(path, updateLinks, readOnly);
    }
    void setVisible(bool visible) override { owner_.setVisible(*this, visible); }
    void setDisplayAlerts(bool show) override { inner_->setDisplayAlerts(show); }
    void showSaveAsDialog() override { owner_.showSaveAsDialog(*this); }
    void quit() override { owner_.quit(*this); }

   private:
    std::unique_ptr<automation::Application> inner_;
    PassThroughOffice& owner_;
    std::shared_ptr<automation::Workbook> book_;
    QString source_;
    bool untitled_ = false;
  };

  std::unique_ptr<automation::Application> newApplication() override {
    return std::make_unique<Instance>(automation::libreOffice().newApplication(), *this);
  }
  std::shared_ptr<automation::Workbook> openHidden(const QString& path) override {
    return automation::libreOffice().openHidden(path);
  }
  QList<QStringList> readSheet(const QString& path, const QString& sheet) override {
    return automation::libreOffice().readSheet(path, sheet);
  }
  void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) override {
    automation::libreOffice().replaceSheet(path, sheet, rows);
  }

 protected:
  // The intercepted calls of an instance; by default forwarded.
  virtual void setVisible(Instance& app, bool visible) { app.inner().setVisible(visible); }
  virtual void showSaveAsDialog(Instance& app) { app.inner().showSaveAsDialog(); }
  virtual void quit(Instance& app) { app.inner().quit(); }
  // The program lets go of the instance; the wrapped one goes right after.
  virtual void released(Instance&) {}
};

// LibreOffice, keeping a copy of every workbook the program shows the user: the copy is stored in `folder`
// under the name of the file it was opened from ("_雛形" dropped) just before it is shown, as the program
// leaves it for the user, and the instance is closed afterwards.
class CapturingOffice : public PassThroughOffice {
 public:
  explicit CapturingOffice(QString into = {}) : folder(std::move(into)) {}
  QString folder;
  QStringList saved;

 private:
  void setVisible(Instance& app, bool visible) override {
    if (visible && app.book()) {
      const QString target = folder + u'/' + QFileInfo(app.source()).fileName().remove(QStringLiteral("_雛形"));
      app.book()->saveAs(target);
      saved << target;
    }
    app.inner().setVisible(visible);
  }
  void showSaveAsDialog(Instance&) override {}
  void released(Instance& app) override {
    try {
      app.inner().quit();
    } catch (const automation::Error&) {
    }
  }
};

}  // namespace testsupport
