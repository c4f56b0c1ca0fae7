// The estimate and the energy workbook of sample houses made twice in LibreOffice: the usual way (values in
// blocks, formats gathered, the energy template read from its quick copy) and the plain way (every value and
// format sent as it is made, every template read from its own file). Stored and read back, the two must
// hold the same cells with the same looks, sheet by sheet.
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <functional>
#include <map>

#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "main/steps/ExhaustBalance.h"
#include "tests/automation/WorkbookFiles.h"
#include "tests/main/steps/SampleRoad.h"
#include "tests/support/PassThroughOffice.h"

namespace {

// LibreOffice, storing each workbook as it is shown: the estimate as .xls, the energy workbook as .xlsx.
class StoringOffice : public testsupport::PassThroughOffice {
 public:
  explicit StoringOffice(QString folder) : folder_(std::move(folder)) {}
  QStringList stored;

 private:
  void setVisible(Instance& app, bool visible) override {
    if (visible && app.book()) {
      const QString path = QDir(folder_).filePath(QString("%1.%2").arg(stored.size() + 1).arg(app.untitled() ? "xls" : "xlsx"));
      app.book()->saveAs(path);
      stored << path;
    }
    app.inner().setVisible(visible);
  }
  void released(Instance& app) override {
    try {
      app.inner().quit();
    } catch (const automation::Error&) {
    }
  }
  QString folder_;
};

// Every cell, row and column of a flat ODF workbook with what it holds and how it looks, its styles resolved
// to their settings (style names differ from file to file). Repeated cells stay one entry with their count.
std::map<QString, QString> Looks(const QString& xml) {
  std::map<QString, QMap<QString, QString>> styles;
  std::map<QString, QString> looks;
  QString style, sheet;
  int nextRow = 0, col = 0;
  // A style's settings with the styles it names (number format, master page, page layout) taken in.
  std::function<QMap<QString, QString>(const QString&)> resolve = [&](const QString& name) {
    QMap<QString, QString> s;
    const QMap<QString, QString> own = styles[name];
    for (auto it = own.begin(); it != own.end(); ++it) {
      if (it.key() == QStringLiteral("style:name")) continue;
      if (it.key() == QStringLiteral("style:data-style-name") || it.key() == QStringLiteral("style:master-page-name") ||
          it.key() == QStringLiteral("style:page-layout-name"))
        s.insert(resolve(it.value()));
      else s.insert(it.key(), it.value());
    }
    return s;
  };
  auto settings = [&](const QXmlStreamAttributes& attrs, const char* styleAttribute) {
    QMap<QString, QString> s;
    for (const auto& a : attrs) s[a.qualifiedName().toString()] = a.value().toString();
    const QString name = s.take(QString::fromLatin1(styleAttribute));
    if (!name.isEmpty()) s.insert(resolve(name));
    QStringList out;
    for (auto it = s.begin(); it != s.end(); ++it) out << it.key() + '=' + it.value();
    return out.join(u' ');
  };
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (!r.readNextStartElement()) continue;
    const QString name = r.qualifiedName().toString();
    const auto attrs = r.attributes();
    if (name == QStringLiteral("style:style") || name.endsWith(QStringLiteral("-style")) ||
        name == QStringLiteral("style:page-layout") || name == QStringLiteral("style:master-page")) {
      style = attrs.value(QStringLiteral("style:name")).toString();
      for (const auto& a : attrs) styles[style][a.qualifiedName().toString()] = a.value().toString();
    } else if (name.endsWith(QStringLiteral("-properties"))) {
      for (const auto& a : attrs) styles[style][a.qualifiedName().toString()] = a.value().toString();
    } else if (name.startsWith(QStringLiteral("number:")) && !style.isEmpty()) {
      // The number format's parts, in order: its code.
      QString& code = styles[style][QStringLiteral("code")];
      code += name;
      for (const auto& a : attrs) code += ' ' + a.qualifiedName().toString() + '=' + a.value().toString();
      if (name == QStringLiteral("number:text")) code += '"' + r.readElementText() + '"';
      code += ';';
    } else if (name == QStringLiteral("table:table")) {
      sheet = attrs.value(QStringLiteral("table:name")).toString();
      nextRow = 0;
      col = 0;
      looks[sheet] = settings(attrs, "table:style-name");
    } else if (name == QStringLiteral("table:table-column")) {
      looks[QStringLiteral("%1 column %2").arg(sheet).arg(col)] =
          settings(attrs, "table:style-name") + " cells: " + [&] {
            QXmlStreamAttributes cell;
            cell.append(QStringLiteral("s"), attrs.value(QStringLiteral("table:default-cell-style-name")).toString());
            return settings(cell, "s");
          }();
      col += std::max(1, attrs.value(QStringLiteral("table:number-columns-repeated")).toInt());
    } else if (name == QStringLiteral("table:table-row")) {
      const int row = nextRow;
      nextRow += std::max(1, attrs.value(QStringLiteral("table:number-rows-repeated")).toInt());
      looks[QStringLiteral("%1 row %2").arg(sheet).arg(row + 1)] =
          settings(attrs, "table:style-name") + " repeated " + attrs.value(QStringLiteral("table:number-rows-repeated")).toString();
      r.readNext();
      int cellCol = 0;
      while (!(r.isEndElement() && r.qualifiedName() == QStringLiteral("table:table-row")) && !r.atEnd()) {
        if (r.isStartElement() && r.qualifiedName().endsWith(QStringLiteral("table-cell"))) {
          const auto cellAttrs = r.attributes();
          const QString kind = r.qualifiedName().toString();
          const int span = std::max(1, cellAttrs.value(QStringLiteral("table:number-columns-repeated")).toInt());
          const QString look = kind + ' ' + settings(cellAttrs, "table:style-name") + " repeated " + QString::number(span);
          const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
          looks[QStringLiteral("%1 R%2C%3").arg(sheet).arg(row + 1).arg(cellCol + 1)] = look + " text=" + text;
          cellCol += span;
        }
        r.readNext();
      }
    }
  }
  return looks;
}

struct House {
  const char* name;
  std::vector<std::array<QString, 3>> rooms;
  bool dkRoom = false;  // the first room, with its DK fans on a sheet of their own in the energy workbook
};

std::vector<std::array<QString, 3>> ManyRooms() {
  std::vector<std::array<QString, 3>> many;
  for (const char* floor : {"1階", "2階"})
    for (const char* room : {"LDK", "和室", "主寝室", "子供室", "納戸", "トイレ", "洗面所", "浴室"})
      many.push_back({floor, room, "6"});
  return many;
}

const House kHouses[] = {
    {"SevenRooms",
     {{"1階", "リビング", "20"}, {"1階", "キッチン", "8"}, {"1階", "トイレ", "2"}, {"1階", "洗面所", "3"},
      {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}, {"2階", "トイレ", "2"}}},
    // More rooms than the templates' blocks hold: rows are inserted in both workbooks.
    {"RowsInserted", ManyRooms()},
    {"DkRoom", {{"1階", "LDK", "24"}, {"1階", "和室", "10"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}}, true},
};

class OutputPaths : public SampleRoad, public ::testing::WithParamInterface<House> {
 protected:
  static void TearDownTestSuite() { automation::shutdownOffice(); }
  void TearDown() override {
    automation::setPlainWrites(false);
    SampleRoad::TearDown();
  }

  // A plan-0 house with these rooms, designed up to the estimate, over a copy of the templates of its own.
  MainWindow& house(const House& h) {
    const QString templates = dir.path("templates");
    QDir().mkpath(templates);
    for (const QString& name : QDir(TV_PROGRAM_DIR "/印刷用雛形ファイル").entryList(QDir::Files))
      QFile::copy(TV_PROGRAM_DIR "/印刷用雛形ファイル/" + name, templates + u'/' + name);
    setUp = {{"PrintFileDirectory", templates}, {"AutoPrintSaveFlag", "0"}};
    // Texts that read as numbers or formulas stay texts, whichever way they are written.
    onCustomerPage = [](MainWindow& f) {
      f.customerNameEdit->setText(QStringLiteral("0120"));
      f.customerAddressEdit->setText(QStringLiteral("東京都千代田区丸の内一丁目2番3号"));
      f.builderNameEdit->setText(QStringLiteral("=1+1 工務店"));
    };
    MainWindow& f = start(0);
    rooms(h.rooms);
    if (h.dkRoom) markDk(1);
    f.House->onHouseNext();
    supplyFans(f);
    EXPECT_TRUE(f.supplyFanNextButton->isEnabled());
    script->answer(msg::Answer::No);  // no ducts
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    if (h.dkRoom) {
      TextGrid* g = f.exhaustFanTable;
      for (int r = 3, next = 0; r <= 14; ++r) {
        if (g->cell(6, r).isEmpty() || !g->cell(5, r).isEmpty()) continue;
        const QStringList places = g->editorItems(5, r);
        if (places.isEmpty()) break;
        g->userEdit(5, r, places[next++ % places.size()]);
      }
      f.Balance->onExhaustNext();
      TextGrid* dk = f.dkTable;
      for (int r = 1; r < dk->rowCount() && !dk->cell(1, r).isEmpty(); ++r) pickFirst(dk, r, {2, 3, 4});
      EXPECT_TRUE(f.dkNextButton->isEnabled());
    }
    ClearSummaryGrids(f);
    BuildSummaryGrids(f);
    script->shown.clear();
    return f;
  }

  // The estimate and the energy workbook, stored in a folder of the way's own, as flat ODF text.
  // Plain: each call as it is made. One by one: batched, each call of a batch going to the office on its own
  // (as when the office cannot run batches). Usual: batched, each batch run by the office in one call.
  enum Way { Plain, OneByOne, Usual };
  QStringList outputs(MainWindow& f, Way way) {
    const QString folder = out.path(QStringList{"plain", "onebyone", "usual"}[way]);
    QDir().mkpath(folder);
    automation::setPlainWrites(way == Plain);
    automation::setOfficeBatches(way == Usual);
    StoringOffice office(folder);
    {
      automation::ScopedBackend use(office);
      ExportEstimateWorkbook(f);
    }
    automation::setPlainWrites(false);
    automation::setOfficeBatches(true);
    EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
    QStringList xml;
    for (const QString& path : office.stored) {
      const QString flat = path + ".fods";
      automation::libreOffice().openHidden(path)->saveAs(flat);
      xml << QString::fromUtf8(automation::testing::fileBytes(flat));
    }
    return xml;
  }
  testsupport::TempDir out;
};

TEST_P(OutputPaths, PlainOneByOneAndOfficeBatchesGiveTheSameWorkbooks) {
  MainWindow& f = house(GetParam());
  const QStringList plain = outputs(f, Plain);
  ASSERT_EQ(plain.size(), 2) << "the estimate and the energy workbook";
  for (const Way way : {OneByOne, Usual}) {
    const char* name = way == Usual ? "usual" : "one by one";
    const QStringList other = outputs(f, way);
    ASSERT_EQ(other.size(), 2) << name;
    EXPECT_EQ(Looks(other[1]).count("熱交換型データ"), GetParam().dkRoom ? 1u : 0u) << "the DK fans' sheet, " << name;
    for (int i = 0; i < 2; ++i) {
      const auto a = Looks(plain[i]), b = Looks(other[i]);
      EXPECT_GT(a.size(), 200u) << "workbook " << i + 1 << " read back";
      int shown = 0;
      for (const auto& [key, look] : a) {
        const auto it = b.find(key);
        const QString there = it == b.end() ? QStringLiteral("(none)") : it->second;
        if (there != look && shown++ < 10)
          ADD_FAILURE() << "workbook " << i + 1 << " " << key.toStdString() << "\n plain: " << look.toStdString()
                        << "\n " << name << ": " << there.toStdString();
      }
      for (const auto& [key, look] : b)
        if (!a.count(key) && shown++ < 10) ADD_FAILURE() << "workbook " << i + 1 << " only " << name << ": " << key.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SampleHouses, OutputPaths, ::testing::ValuesIn(kHouses),
                         [](const ::testing::TestParamInfo<House>& info) { return std::string(info.param.name); });

}  // namespace
