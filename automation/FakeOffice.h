#pragma once
// An in-memory office for tests: workbooks with sheets and cells, every call recorded in order
// with its arguments as the caller gave them, scripted read values and a failure switch.
//
//   automation::FakeOffice office;
//   automation::ScopedBackend use(office);
//   office.addFile(templatePath, {"見積シート", "機材選定表"});
//   ... run the code under test ...
//   EXPECT_THAT(office.log(), Contains(R"(見積シート!Range("E14").Font.Color = 255)"));
//
// Handles the fake gave out must not outlive it.
#include "automation/Automation.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QVariant>

#include <functional>
#include <optional>

namespace automation {

struct Call {
  enum Kind { Method, Set, Get };
  int instance = 0;  // the new instance that made the call (1 for the first), 0 outside any
  Kind kind = Method;
  QString object;     // "Application", "Workbooks", "Sheets", "見積シート", "見積シート!Range(\"E14\")"
  QString member;     // "Open", "Visible", "Value", "Borders(4).LineStyle", "Font.Size"
  QVariantList args;  // as given
  QString result;     // what a read returned
  bool failed = false;
  // `見積シート!Range("E14").Value = "abc"`, `Workbooks.Open("a.xls", 0, true)`,
  // `圧力損失実計算!Cells(28,2).Value -> "TRUE"`; a failed call ends in " !! failed".
  QString text() const;
};

struct FakeSheet {
  int id = 0;
  QString name;
  bool visible = true;
  QMap<QPair<int, int>, QString> cells;  // (row, column), 0-based: the text as stored
  QSet<int> hiddenRows;                  // 0-based
  QString cell(const QString& address) const;
  void setCell(const QString& address, const QString& text);
};

struct FakeBook {
  QString path;
  bool readOnly = false;
  bool open = true;
  int activeSheet = 0;
  QList<FakeSheet> sheets;
  FakeSheet* sheet(const QString& name);
  const FakeSheet* sheet(const QString& name) const;
};

struct FakeInstance {
  bool visible = false;
  bool displayAlerts = true;
  bool quit = false;
  bool released = false;  // the caller let go of it
  int saveAsDialogs = 0;
  QList<std::shared_ptr<FakeBook>> books;  // in the order opened
};

class FakeOffice : public Backend {
 public:
  FakeOffice();
  ~FakeOffice() override;

  // Files the fake can open, read and write.
  FakeBook& addFile(const QString& path, const QStringList& sheetNames);
  FakeBook* file(const QString& path);

  // Consulted on every value read before the stored cell: return a value to script it.
  std::function<std::optional<QString>(const QString& sheet, const QString& cell)> readHook;

  // Makes the nth call from now (1 = the next one) throw Error.
  void failAt(int n);
  // Makes the first call whose text contains this throw Error.
  void failOn(const QString& textPart);

  const QList<Call>& calls() const { return calls_; }
  QStringList log() const;
  void clearLog() { calls_.clear(); }

  int instanceCount() const { return instances_.size(); }
  const FakeInstance& instance(int number) const;  // 1-based

  std::unique_ptr<Application> newApplication() override;
  std::shared_ptr<Workbook> openHidden(const QString& path) override;
  QList<QStringList> readSheet(const QString& path, const QString& sheet) override;
  void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) override;

  // Used by the fake's handles.
  int record(Call call);  // returns the record's index; throws when the switch says so
  void setResult(int index, const QString& result) { calls_[index].result = result; }
  FakeInstance& instanceState(int number) { return instances_[number - 1]; }
  std::shared_ptr<FakeBook> loadCopy(const QString& path, int instance, const QString& object,
                                     const QString& member, const QVariantList& args);
  int nextSheetId() { return ++sheetIds_; }

 private:
  QMap<QString, FakeBook> files_;
  QList<Call> calls_;
  QList<FakeInstance> instances_;
  int failCountdown_ = 0;
  QString failText_;
  int sheetIds_ = 0;
};

}  // namespace automation
