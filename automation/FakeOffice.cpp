#include "automation/FakeOffice.h"

#include "automation/Convert.h"
#include "automation/TypedEntry.h"

#include <algorithm>

namespace automation {

namespace {

QString argText(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QString: return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double: return generalNumberText(v.toDouble());
    case QMetaType::Int: return QString::number(v.toInt());
  }
  if (v.canConvert<QList<QStringList>>())
    return QStringLiteral("<%1 rows>").arg(v.value<QList<QStringList>>().size());
  return v.toString();
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QPair<int, int> key(const QString& address) {
  const CellRect r = parseAddress(address);
  return {r.row0, r.col0};
}

class FakeRange : public Range {
 public:
  FakeRange(FakeOffice* office, std::shared_ptr<FakeBook> book, int sheetId, int instance, CellRect rect,
            QString address)
      : office_(office), book_(std::move(book)), sheetId_(sheetId), instance_(instance), rect_(rect),
        address_(std::move(address)) {}

  void setValue(const QString& text) override { write("Value", text, typedEntryValue(text)); }
  void setValue(double number) override { write("Value", number, generalNumberText(number)); }
  void setLiteral(const QString& text) override { write("Literal", text, text); }
  QString value() override { return read("Value", true); }
  QString formula() override { return read("Formula", false); }

  void setBorderLineStyle(int index, int lineStyle) override {
    set(QStringLiteral("Borders(%1).LineStyle").arg(index), lineStyle);
  }
  void setBorder(BorderSide side, BorderLine line) override {
    set(QStringLiteral("Borders(%1).Line").arg(int(side)), borderLineName(line));
  }
  void setMergeCells(bool merge) override { set("MergeCells", merge); }
  void setHorizontalAlignment(int alignment) override { set("HorizontalAlignment", alignment); }
  void setFontSize(const QString& points) override { set("Font.Size", points); }
  void setFontColor(int windowsColor) override { set("Font.Color", windowsColor); }
  void setFontStyle(const QString& style) override { set("Font.FontStyle", style); }
  void setInteriorColor(int windowsColor) override { set("Interior.Color", windowsColor); }
  void setNumberFormatLocal(const QString& format) override { set("NumberFormatLocal", format); }
  void setShrinkToFit(bool shrink) override { set("ShrinkToFit", shrink); }
  void setWrapText(bool wrap) override { set("WrapText", wrap); }

 private:
  FakeSheet& sheet() {
    if (book_->open)
      for (FakeSheet& s : book_->sheets)
        if (s.id == sheetId_) return s;
    throw Error(QStringLiteral("シートは閉じられたか削除されています"));
  }
  Call call(Call::Kind kind, const QString& member, QVariantList args = {}) {
    return Call{instance_, kind, sheet().name + QLatin1Char('!') + address_, member, std::move(args), {}, false};
  }
  void set(const QString& member, const QVariant& arg) { office_->record(call(Call::Set, member, {arg})); }
  void write(const QString& member, const QVariant& arg, const QString& stored) {
    office_->record(call(Call::Set, member, {arg}));
    FakeSheet& s = sheet();
    for (int r = rect_.row0; r <= rect_.row1; ++r)
      for (int c = rect_.col0; c <= rect_.col1; ++c) {
        if (stored.isEmpty()) s.cells.remove({r, c});
        else s.cells[{r, c}] = stored;
      }
  }
  QString read(const QString& member, bool scripted) {
    const int index = office_->record(call(Call::Get, member));
    const FakeSheet& s = sheet();
    std::optional<QString> result;
    if (scripted && office_->readHook) result = office_->readHook(s.name, cellName(rect_.col0, rect_.row0));
    if (!result) result = s.cells.value({rect_.row0, rect_.col0});
    office_->setResult(index, *result);
    return *result;
  }

  FakeOffice* office_;
  std::shared_ptr<FakeBook> book_;
  int sheetId_, instance_;
  CellRect rect_;
  QString address_;
};

class FakeSheetHandle : public Sheet {
 public:
  FakeSheetHandle(FakeOffice* office, std::shared_ptr<FakeBook> book, int sheetId, int instance)
      : office_(office), book_(std::move(book)), sheetId_(sheetId), instance_(instance) {}

  QString name() override {
    const int index = office_->record(call(Call::Get, "Name"));
    office_->setResult(index, sheet().name);
    return sheet().name;
  }
  void setName(const QString& name) override {
    office_->record(call(Call::Set, "Name", {name}));
    QStringList others;
    for (const FakeSheet& s : book_->sheets)
      if (s.id != sheetId_) others << s.name;
    checkSheetName(name, others);
    sheet().name = name;
  }
  void setVisible(bool visible) override {
    office_->record(call(Call::Set, "Visible", {visible}));
    int shown = 0;
    for (const FakeSheet& s : book_->sheets) shown += s.visible ? 1 : 0;
    if (!visible && sheet().visible && shown == 1) throw Error(QStringLiteral("最後の表示シートは非表示にできません"));
    sheet().visible = visible;
  }
  void copy() override {
    office_->record(call(Call::Method, "Copy"));
    FakeSheet copied = sheet();
    copied.id = office_->nextSheetId();
    for (int n = 2;; ++n) {
      copied.name = QStringLiteral("%1 (%2)").arg(sheet().name).arg(n);
      if (!book_->sheet(copied.name)) break;
    }
    book_->sheets.insert(position(), copied);
  }
  std::unique_ptr<Range> range(const QString& address) override {
    return make(parseAddress(address), QStringLiteral("Range(%1)").arg(quoted(address)));
  }
  std::unique_ptr<Range> range(const QString& corner1, const QString& corner2) override {
    return make(spanOf(corner1, corner2), QStringLiteral("Range(%1,%2)").arg(quoted(corner1), quoted(corner2)));
  }
  std::unique_ptr<Range> cells(int row, int column) override {
    return make(cellAt(row, column), QStringLiteral("Cells(%1,%2)").arg(row).arg(column));
  }
  void insertRows(int row, int count) override { insert("Rows.Insert", row, count); }
  void insertRowsLikeAbove(int row, int count) override { insert("Rows.InsertLikeAbove", row, count); }
  void setRowsHidden(int firstRow, int lastRow, bool hidden) override {
    office_->record(call(Call::Set, QStringLiteral("Rows(\"%1:%2\").Hidden").arg(firstRow).arg(lastRow), {hidden}));
    if (firstRow < 1 || lastRow < firstRow) throw Error(QStringLiteral("行の範囲が正しくありません"));
    for (int r = firstRow - 1; r < lastRow; ++r) {
      if (hidden) sheet().hiddenRows.insert(r);
      else sheet().hiddenRows.remove(r);
    }
  }
  bool rowHidden(int row) override {
    const int index = office_->record(call(Call::Get, QStringLiteral("Rows(%1).Hidden").arg(row)));
    const bool hidden = sheet().hiddenRows.contains(row - 1);
    office_->setResult(index, hidden ? QStringLiteral("true") : QStringLiteral("false"));
    return hidden;
  }
  void setRowHeight(int firstRow, int lastRow, double points) override {
    office_->record(call(Call::Set, QStringLiteral("Rows(\"%1:%2\").RowHeight").arg(firstRow).arg(lastRow), {points}));
    if (firstRow < 1 || lastRow < firstRow) throw Error(QStringLiteral("行の範囲が正しくありません"));
  }
  void addPageBreak(int row) override {
    office_->record(call(Call::Method, "HPageBreaks.Add", {row}));
    if (row < 2) throw Error(QStringLiteral("改ページの位置が正しくありません"));
  }
  void copyRange(const QString& source, const QString& destination) override {
    office_->record(call(Call::Method, "CopyRange", {source, destination}));
    const CellRect from = parseAddress(source), to = parseAddress(destination);
    FakeSheet& s = sheet();
    const auto before = s.cells;
    for (int r = from.row0; r <= from.row1; ++r)
      for (int c = from.col0; c <= from.col1; ++c) {
        const QPair<int, int> target{to.row0 + r - from.row0, to.col0 + c - from.col0};
        if (before.contains({r, c})) s.cells[target] = before.value({r, c});
        else s.cells.remove(target);
      }
  }

 private:
  void insert(const char* member, int row, int count) {
    office_->record(call(Call::Method, member, {row, count}));
    if (row < 1 || count < 0) throw Error(QStringLiteral("行の挿入位置が正しくありません"));
    QMap<QPair<int, int>, QString> moved;
    for (auto it = sheet().cells.cbegin(); it != sheet().cells.cend(); ++it)
      moved[{it.key().first >= row - 1 ? it.key().first + count : it.key().first, it.key().second}] = it.value();
    sheet().cells = moved;
    QSet<int> hidden;
    for (int r : sheet().hiddenRows) hidden.insert(r >= row - 1 ? r + count : r);
    sheet().hiddenRows = hidden;
  }
  FakeSheet& sheet() {
    if (book_->open)
      for (FakeSheet& s : book_->sheets)
        if (s.id == sheetId_) return s;
    throw Error(QStringLiteral("シートは閉じられたか削除されています"));
  }
  int position() const {
    for (int i = 0; i < book_->sheets.size(); ++i)
      if (book_->sheets[i].id == sheetId_) return i;
    return 0;
  }
  Call call(Call::Kind kind, const QString& member, QVariantList args = {}) {
    return Call{instance_, kind, sheet().name, member, std::move(args), {}, false};
  }
  std::unique_ptr<Range> make(CellRect rect, const QString& address) {
    sheet();
    return std::make_unique<FakeRange>(office_, book_, sheetId_, instance_, rect, address);
  }

  FakeOffice* office_;
  std::shared_ptr<FakeBook> book_;
  int sheetId_, instance_;
};

class FakeWorkbookHandle : public Workbook {
 public:
  FakeWorkbookHandle(FakeOffice* office, std::shared_ptr<FakeBook> book, int instance)
      : office_(office), book_(std::move(book)), instance_(instance) {}

  std::shared_ptr<Sheet> sheet(const QString& name) override {
    office_->record({instance_, Call::Method, "Sheets", "Item", {name}, {}, false});
    const FakeSheet* s = open().sheet(name);
    if (!s) throw Error(QStringLiteral("シート「%1」がありません").arg(name));
    return std::make_shared<FakeSheetHandle>(office_, book_, s->id, instance_);
  }
  std::shared_ptr<Sheet> sheetAt(int index) override {
    office_->record({instance_, Call::Method, "Sheets", "Item", {index}, {}, false});
    if (index < 0 || index >= open().sheets.size())
      throw Error(QStringLiteral("シート %1 がありません").arg(index));
    return std::make_shared<FakeSheetHandle>(office_, book_, book_->sheets[index].id, instance_);
  }
  int sheetCount() override {
    const int index = office_->record({instance_, Call::Get, "Sheets", "Count", {}, {}, false});
    office_->setResult(index, QString::number(open().sheets.size()));
    return book_->sheets.size();
  }
  void setActiveSheet(int index) override {
    office_->record({instance_, Call::Set, "Workbook", "ActiveSheet", {index}, {}, false});
    if (index < 0 || index >= open().sheets.size())
      throw Error(QStringLiteral("シート %1 がありません").arg(index));
    book_->activeSheet = index;
  }
  int activeSheet() override {
    office_->record({instance_, Call::Get, "Workbook", "ActiveSheet", {}, {}, false});
    return book_->activeSheet;
  }
  void deleteSheet(const QString& name) override {
    office_->record({instance_, Call::Method, "Sheets", "Delete", {name}, {}, false});
    for (int i = 0; i < open().sheets.size(); ++i)
      if (book_->sheets[i].name == name) {
        book_->sheets.removeAt(i);
        // The same sheet stays shown; a deleted shown sheet gives way to its neighbour.
        if (i < book_->activeSheet || book_->activeSheet >= book_->sheets.size())
          book_->activeSheet = std::max(0, book_->activeSheet - 1);
        return;
      }
    throw Error(QStringLiteral("シート「%1」がありません").arg(name));
  }
  void saveAs(const QString& path) override {
    office_->record({instance_, Call::Method, "Workbook", "SaveAs", {path}, {}, false});
    FakeBook saved = open();
    saved.path = path;
    saved.readOnly = false;
    FakeBook& target = office_->addFile(path, {});
    target = saved;
  }

 private:
  FakeBook& open() {
    if (!book_->open) throw Error(QStringLiteral("ブックは閉じられています"));
    return *book_;
  }

  FakeOffice* office_;
  std::shared_ptr<FakeBook> book_;
  int instance_;
};

class FakeApplication : public Application, public Workbooks {
 public:
  FakeApplication(FakeOffice* office, int number) : office_(office), number_(number) {}
  ~FakeApplication() override {
    FakeInstance& self = state();
    self.released = true;
    if (!self.visible)
      for (auto& book : self.books) book->open = false;
  }

  Workbooks& workbooks() override { return *this; }
  std::shared_ptr<Workbook> open(const QString& path) override {
    return openBook(path, {path}, false);
  }
  std::shared_ptr<Workbook> open(const QString& path, int updateLinks, bool readOnly) override {
    return openBook(path, {path, updateLinks, readOnly}, readOnly);
  }
  void setVisible(bool visible) override {
    office_->record({number_, Call::Set, "Application", "Visible", {visible}, {}, false});
    state().visible = visible;
  }
  void setDisplayAlerts(bool show) override {
    office_->record({number_, Call::Set, "Application", "DisplayAlerts", {show}, {}, false});
    state().displayAlerts = show;
  }
  void showSaveAsDialog() override {
    office_->record({number_, Call::Method, "Application", "Dialogs(5).Show", {}, {}, false});
    ++state().saveAsDialogs;
  }
  void quit() override {
    office_->record({number_, Call::Method, "Application", "Quit", {}, {}, false});
    for (auto& book : state().books) book->open = false;
    state().quit = true;
  }

 private:
  FakeInstance& state() { return office_->instanceState(number_); }
  std::shared_ptr<Workbook> openBook(const QString& path, const QVariantList& args, bool readOnly) {
    if (state().quit) throw Error(QStringLiteral("終了したインスタンスです"));
    auto book = office_->loadCopy(path, number_, "Workbooks", "Open", args);
    book->readOnly = readOnly;
    state().books.append(book);
    return std::make_shared<FakeWorkbookHandle>(office_, book, number_);
  }

  FakeOffice* office_;
  int number_;
};

}  // namespace

QString Call::text() const {
  QString head = object.isEmpty() ? member : object + QLatin1Char('.') + member;
  QString text;
  if (kind == Get) {
    text = head + QStringLiteral(" -> ") + quoted(result);
  } else if (kind == Set) {
    text = head + QStringLiteral(" = ") + (args.isEmpty() ? QString() : argText(args.first()));
  } else {
    QStringList parts;
    for (const QVariant& a : args) parts << argText(a);
    text = parts.isEmpty() ? head : head + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return failed ? text + QStringLiteral(" !! failed") : text;
}

QString FakeSheet::cell(const QString& address) const { return cells.value(key(address)); }

void FakeSheet::setCell(const QString& address, const QString& text) { cells[key(address)] = text; }

FakeSheet* FakeBook::sheet(const QString& name) {
  for (FakeSheet& s : sheets)
    if (s.name == name) return &s;
  return nullptr;
}

const FakeSheet* FakeBook::sheet(const QString& name) const { return const_cast<FakeBook*>(this)->sheet(name); }

FakeOffice::FakeOffice() = default;
FakeOffice::~FakeOffice() = default;

FakeBook& FakeOffice::addFile(const QString& path, const QStringList& sheetNames) {
  FakeBook& book = files_[path];
  book = FakeBook{};
  book.path = path;
  for (const QString& name : sheetNames) book.sheets.append(FakeSheet{nextSheetId(), name, true, {}, {}});
  return book;
}

FakeBook* FakeOffice::file(const QString& path) { return files_.contains(path) ? &files_[path] : nullptr; }

void FakeOffice::failAt(int n) { failCountdown_ = n; }

void FakeOffice::failOn(const QString& textPart) { failText_ = textPart; }

QStringList FakeOffice::log() const {
  QStringList lines;
  for (const Call& c : calls_) lines << c.text();
  return lines;
}

const FakeInstance& FakeOffice::instance(int number) const { return instances_.at(number - 1); }

int FakeOffice::record(Call call) {
  bool fail = failCountdown_ > 0 && --failCountdown_ == 0;
  if (!failText_.isEmpty() && call.text().contains(failText_)) {
    failText_.clear();
    fail = true;
  }
  call.failed = fail;
  calls_.append(call);
  if (fail) throw Error(QStringLiteral("表計算アプリケーションの呼び出しに失敗しました: %1").arg(call.text()));
  return calls_.size() - 1;
}

std::shared_ptr<FakeBook> FakeOffice::loadCopy(const QString& path, int instance, const QString& object,
                                               const QString& member, const QVariantList& args) {
  record({instance, Call::Method, object, member, args, {}, false});
  if (!files_.contains(path)) {
    calls_.last().failed = true;
    throw Error(QStringLiteral("ブックを開けません: %1 がありません").arg(path));
  }
  return std::make_shared<FakeBook>(files_[path]);
}

std::unique_ptr<Application> FakeOffice::newApplication() {
  record({int(instances_.size()) + 1, Call::Method, {}, "CreateObject", {QStringLiteral("Excel.Application")}, {}, false});
  instances_.append(FakeInstance{});
  return std::make_unique<FakeApplication>(this, instances_.size());
}

std::shared_ptr<Workbook> FakeOffice::openHidden(const QString& path) {
  return std::make_shared<FakeWorkbookHandle>(this, loadCopy(path, 0, {}, "OpenHidden", {path}), 0);
}

QList<QStringList> FakeOffice::readSheet(const QString& path, const QString& sheet) {
  auto book = loadCopy(path, 0, {}, "ReadSheet", {path, sheet});
  const FakeSheet* s = book->sheet(sheet);
  if (!s) throw Error(QStringLiteral("シート「%1」がありません").arg(sheet));
  int rows = 0, cols = 0;
  for (auto it = s->cells.cbegin(); it != s->cells.cend(); ++it) {
    rows = std::max(rows, it.key().first + 1);
    cols = std::max(cols, it.key().second + 1);
  }
  QList<QStringList> table;
  for (int r = 0; r < std::max(rows, 1); ++r) {
    QStringList row;
    for (int c = 0; c < std::max(cols, 1); ++c) row << s->cells.value({r, c});
    table << row;
  }
  return table;
}

void FakeOffice::replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) {
  loadCopy(path, 0, {}, "ReplaceSheet", {path, sheet, QVariant::fromValue(rows)});
  FakeSheet* s = files_[path].sheet(sheet);
  if (!s) throw Error(QStringLiteral("シート「%1」がありません").arg(sheet));
  s->cells.clear();
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isEmpty()) s->cells[{r, c}] = rows[r][c];
}

}  // namespace automation
