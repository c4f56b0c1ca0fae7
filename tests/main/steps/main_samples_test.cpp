// Three sample houses designed through the pages; their estimate, energy and pressure-loss workbooks are made
// in LibreOffice and printed sheet by sheet to PDF and PNG under build/samples, so that anyone can look at
// what a user gets. The printed text must show every value the workbooks hold, whole.
#include <map>
#include <numeric>
#include <tuple>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include "automation/LibreOffice.h"
#include "main/Columns.h"
#include "main/Marks.h"
#include "main/steps/Duct.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/LocalParts.h"
#include "tests/main/steps/PrintChecks.h"
#include "tests/main/steps/SampleRoad.h"
#include "tests/support/PassThroughOffice.h"

namespace {
using testsupport::CapturingOffice;

const QString kSamples = QStringLiteral(TV_BINARY_DIR "/samples");

using testsupport::runTool;

struct Printed {
  QString sheet, pdf, text;
  int pages = 1;
};

// Height of a word's box in pdftotext's -bbox output per point of font size (Noto Sans CJK JP).
constexpr double kBoxPerPoint = 1.3008;

// The smallest printed size the readers of a sheet need, in points.
double MinimumPoints(const QString& sheet) { return sheet == QStringLiteral("見積シート") ? 8 : 7; }

// Forms that grow with the house print as many pages tall as they need; every other sheet takes one page.
bool Grows(const QString& sheet) { return sheet == QStringLiteral("見積シート") || sheet == QStringLiteral("機材選定表"); }

// Column titles that head the tables of a sheet that may run over pages.
QStringList HeaderTitles(const QString& sheet) {
  if (sheet == QStringLiteral("見積シート")) return {QStringLiteral("品名"), QStringLiteral("室名")};
  if (sheet == QStringLiteral("機材選定表")) return {QStringLiteral("室名")};
  return {};
}

// The samples' figures, worked out by hand from the sample master: printed after a row's label on its line,
// in this order. Numbers as designed; each prints at the precision its page shows, at least to two decimals.
const printcheck::Figure kFigures[] = {
    // Two storeys: LDK 24, 和室 16.56, トイレ 2, 洗面所 3.5, 浴室 3 / 主寝室 13, 子供室 10, トイレ 2, 納戸 3 m²,
    // 2.4 m high; each room's volume to two decimals (和室 39.744: 39.74), 184.94 m³ in all, 納戸 7.2 m³
    // outside, LDK 57.6 m³ with its DK fan.
    {"plan0", "見積シート", "給気ファン SF100", "TV-SF100-A 18500 3 55500"},
    {"plan0", "見積シート", "センサーファン SE100H(湿度)", "TV-SE100H 16800 2 33600"},
    {"plan0", "見積シート", "同時給排ファン DK100", "TV-DK100 30000 1 30000"},
    {"plan0", "見積シート", "合計", "203300"},
    {"plan0", "見積シート", "延べ容積(m3)", "184.94"},
    {"plan0", "見積シート", "換気対象外容積(m3)", "7.2"},
    {"plan0", "見積シート", "DK設置室容積(m3)", "57.6"},
    {"plan0", "見積シート", "必要換気量(m3/h)", "60.07"},  // (184.94 - 7.2 - 57.6) x 0.5
    {"plan0", "見積シート", "2 1階 LDK", "28.8 60 1.0417"},
    {"plan0", "見積シート", "電源周波数", "50 Hz"},
    {"plan0", "機材選定表", "1 1階 和室", "2.4 16.56 39.74 19.87 ○ 19.87"},
    {"plan0", "機材選定表", "LDK", "2.4 24 57.6 28.8"},
    {"plan0", "機材選定表", "総合計", "203300"},
    // Every habitable room a DK room: LDK 24, 和室 10, 主寝室 13, 子供室 10 m²; local parts 2 x (8,800 + 2,400)
    // + 2 x (6,800 + 2,500).
    {"plan3", "見積シート", "同時給排ファン DK100", "TV-DK100 30000 4 120000"},
    {"plan3", "見積シート", "延べ容積(m3)", "136.8"},
    {"plan3", "見積シート", "1 1階 LDK", "28.8 60 1.0417"},
    {"plan3", "見積シート", "3 2階 主寝室", "15.6 60 1.9231"},
    {"plan3", "局所換気部材", "合計金額", "41000 円"},
    {"plan3", "局所換気部材", "合計", "41000 円"},
    // 129.56 m² on two floors, 310.94 m³; the 2階 LDK (52.8 m³) with its DK fan; nine habitable rooms with
    // a vent each, the リビング two.
    {"plan4", "見積シート", "給気口 SV100", "TV-SV100 3200 9 28800"},
    {"plan4", "見積シート", "延べ容積(m3)", "310.94"},
    {"plan4", "見積シート", "必要換気量(m3/h)", "129.07"},
    {"plan4", "見積シート", "2 2階 LDK", "26.4 60 1.1364"},
    {"plan4", "機材選定表", "和室", "2.4 16.56 39.74 19.87 ○ 19.87"},
    // Exhaust by one EP100MS (90 m³/h, 5.8 W with the hood set H104) and one fan set E006 placed by hand
    // (50 m³/h, 3.1 W with H104): 140 m³/h. The estimate lists a set by its parts (E006 = 8,600 + 1,800;
    // H104 = 6,800 + 2,800); the set's row on the equipment sheet 10,400 + 9,600.
    {"plan4", "見積シート", "パイプファン EP100S(小風量)", "TV-EP100S 8600 1 8600"},
    {"plan4", "見積シート", "防虫フィルター FL100E", "TV-FL100E 1800 1 1800"},
    {"plan4", "見積シート", "合計", "173900"},
    {"plan4", "見積シート", "計画排気量(m3/h)", "140"},
    {"plan4", "機材選定表", "浴室", "2.4 3 7.2 3.6 ○ 3.6 TV-EP100S+TV-FL100E 50 1 50 TV-HS100E+TV-HD100 20000"},
    {"plan4", "機材選定表", "総合計", "173900"},
    {"plan4", "第3種データ", "パイプファン EP100S＋防虫フィルター", "TV-EP100S+TV-FL100E 3.1 50 1 3.1 50"},
    {"plan4", "第3種データ", "消費電力合計(W)", "8.9"},
    {"plan4", "第3種データ", "排気量合計(m3/h)", "140"},
    // 335 m² on three floors, 804 m³; 21.6 m³ outside the target, 100.8 m³ in DK rooms.
    {"large", "見積シート", "給気口 SV100", "TV-SV100 3200 26 83200"},
    {"large", "見積シート", "同時給排ファン DK100", "TV-DK100 30000 14 420000"},
    {"large", "見積シート", "合計", "924400"},
    {"large", "見積シート", "延べ容積(m3)", "804"},
    {"large", "見積シート", "必要換気量(m3/h)", "340.8"},
    {"large", "機材選定表", "エリア1合計", "340.8"},
    {"large", "機材選定表", "総合計", "924400"},
    // Three storeys, 93.5 m², 224.4 m³; the 20-character living room (72 m³) and トイレ on 2階 and 3階 with DK
    // fans: 81.6 m³. Five supply units of 100 m³/h; three ducts under the hood HS100E (1.4) in 塩ビ管 (0.02) with
    // bends of r/D 0.5 (0.71): トイレ 4 m, 2 bends, 1.4 + 0.8 + 1.42 = 3.62; 洗面所 5 m, 3 bends, 4.53; 浴室 6 m,
    // 1 bend, 3.31. Loss = coefficient x 0.6 x (airflow / 3600 / 0.0078540)^2; the operating airflow where the
    // fan's margin, taken linearly between the curve's points, first reaches 0: SE100H 54 and 52, DF100Q 113.
    // Three EP100MS with HS100E (100 m³/h, 5.8 W) exhaust the 281 m³/h left: 519 m³/h in all.
    {"longnames", "1階トイレ_圧力損失計算表", "合計損失係数", "3.620"},
    {"longnames", "1階トイレ_圧力損失計算表", "システム圧損(Pa)",
     "0.0 0.3 1.1 2.4 4.3 6.8 9.8 13.3 17.4 22.0 27.2 32.9 39.1 45.9 53.3 61.1 69.6 78.5 88.0 98.1 108.7 119.8"},
    {"longnames", "1階トイレ_圧力損失計算表", "風量", "54"},
    {"longnames", "1階洗面所_圧力損失計算表", "合計損失係数", "4.530"},
    {"longnames", "1階洗面所_圧力損失計算表", "システム圧損(Pa)",
     "0.0 0.3 1.4 3.1 5.4 8.5 12.2 16.7 21.8 27.5 34.0 41.1 49.0 57.5 66.6 76.5 87.0 98.3 110.2 122.7 136.0 149.9"},
    {"longnames", "1階洗面所_圧力損失計算表", "風量", "52"},
    {"longnames", "1階浴室_圧力損失計算表", "合計損失係数", "3.310"},
    {"longnames", "1階浴室_圧力損失計算表", "システム圧損(Pa)",
     "0.0 0.2 1.0 2.2 4.0 6.2 8.9 12.2 15.9 20.1 24.8 30.1 35.8 42.0 48.7 55.9 63.6 71.8 80.5 89.7 99.4 109.6"},
    {"longnames", "1階浴室_圧力損失計算表", "風量", "113"},
    // 92,500 + 33,600 + 27,600 + 36,900 + 34,000 (five supply hoods) + 40,800 (six exhaust hoods) + 90,000 + 36,000.
    {"longnames", "見積シート", "給気ファン SF100", "TV-SF100-A 18500 5 92500"},
    {"longnames", "見積シート", "ダクト用ファン DF100Q(静音)", "TV-DF100Q 27600 1 27600"},
    {"longnames", "見積シート", "パイプファン EP100MS(中風量・スイッチ付)", "TV-EP100MS 12300 3 36900"},
    {"longnames", "見積シート", "ステンレス排気フード HS100E", "TV-HS100E-W 6800 6 40800"},
    {"longnames", "見積シート", "同時給排ファン DK100", "TV-DK100 30000 3 90000"},
    {"longnames", "見積シート", "合計", "391400"},
    {"longnames", "見積シート", "延べ容積(m3)", "224.4"},
    {"longnames", "見積シート", "DK設置室容積(m3)", "81.6"},
    {"longnames", "見積シート", "必要換気量(m3/h)", "71.4"},  // (224.4 - 81.6) x 0.5
    {"longnames", "見積シート", "計画排気量(m3/h)", "519"},
    {"longnames", "見積シート", "計画給気量(m3/h)", "500"},
    // 21 + 5.6 + 9 + 17.4 + 24 W; 77 W x 720 h x 27 円/kWh = 1,496.88 円.
    {"longnames", "見積シート", "消費電力合計", "77 W"},
    {"longnames", "見積シート", "電気代目安(30日間24時間運転)", "1497 円"},
    {"longnames", "機材選定表", "洗面所", "2.4 3.5 8.4 4.2 ○ 4.2 TV-SE100H 52 1 52 TV-HS100E-W 23600"},
    {"longnames", "機材選定表", "浴室", "2.4 3 7.2 3.6 ○ 3.6 TV-DF100Q 113 1 113 TV-HS100E-W 34400"},
    {"longnames", "機材選定表", "エリア1合計", "71.4 265400"},
    {"longnames", "機材選定表", "総合計", "391400"},
    // 8,800 + 2,400 in the living room, 6,800 + 2,500 in the closet.
    {"longnames", "局所換気部材", "合計金額", "20500 円"},
    {"longnames", "局所換気部材", "合計", "20500 円"},
    {"longnames", "第1種データ", "消費電力合計(W)", "53"},
    {"longnames", "第1種データ", "給気量合計(m3/h)", "500"},
    {"longnames", "第1種データ", "ダクト用ファン DF100Q(静音)", "TV-DF100Q 9 113 1 9 113"},
};

}  // namespace

class Samples : public SampleRoad {
 protected:
  static void TearDownTestSuite() { automation::shutdownOffice(); }

  // A fresh folder of the house's own under build/samples.
  QString folder(const QString& house) {
    const QString path = kSamples + u'/' + house;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
  }
  MainWindow& begin(int plan, const QString& house) {
    // A copy of the templates of this test's own: other tests open the same files in offices of their own.
    const QString templates = dir.path("templates");
    QDir().mkpath(templates);
    for (const QString& name : QDir(TV_PROGRAM_DIR "/印刷用雛形ファイル").entryList(QDir::Files))
      QFile::copy(TV_PROGRAM_DIR "/印刷用雛形ファイル/" + name, templates + u'/' + name);
    setUp = {{"PrintFileDirectory", templates}, {"AutoPrintSaveFlag", "0"}};
    onCustomerPage = [house](MainWindow& f) {
      f.customerNameEdit->setText(QStringLiteral("見本 %1").arg(house));
      f.customerAddressEdit->setText(QStringLiteral("東京都千代田区丸の内一丁目2番3号 サンプルマンション101"));
      f.builderNameEdit->setText(QStringLiteral("株式会社サンプル住宅工務店"));
    };
    return start(plan);
  }
  // The counted exhaust units placed in the rooms that need an exhaust fan, one room after the other: the
  // base units, then the small ones.
  void placeExhaustUnits(MainWindow& f) {
    TextGrid* g = f.exhaustFanTable;
    int next = 0;
    for (int mark : {int(ExhaustCol::MediumMark), int(ExhaustCol::SmallMark)})
      for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r) {
        if (g->cell(mark, r).isEmpty() || !g->cell(mark - 1, r).isEmpty()) continue;
        const QStringList rooms = g->editorItems(mark - 1, r);
        if (rooms.isEmpty()) break;
        ASSERT_TRUE(g->userEdit(mark - 1, r, rooms[next++ % rooms.size()]));
      }
  }
  void dkRooms(MainWindow& f) {
    ASSERT_EQ(f.stepPages->activePage(), StageDkFan);
    TextGrid* g = f.dkTable;
    for (int r = 1; r < g->rowCount() && !g->cell(1, r).isEmpty(); ++r) pickFirst(g, r, {2, 3, 4});
    ASSERT_TRUE(f.dkNextButton->isEnabled()) << g->rowTexts(1).join('|').toStdString();
  }

  // The workbook printed to PDF as a user would print it: its visible sheets, each on its own page(s);
  // then one PDF, PNG(s) and text per sheet. When a sheet takes more than one page, the pages each sheet
  // takes are counted on a copy of the workbook that holds that sheet alone.
  std::vector<Printed> print(const QString& workbook, const QStringList& sheets) {
    const QFileInfo book(workbook);
    const QString dir = book.absolutePath();
    const QString pdf = toPdf(workbook, dir);
    const int total = pageCount(pdf);
    std::vector<int> pages(sheets.size(), 1);
    if (total != sheets.size()) {
      for (int i = 0; i < sheets.size(); ++i) {
        const QString copy = copies.path(QStringLiteral("alone.") + book.suffix());
        {
          auto wb = automation::openHiddenWorkbook(workbook);
          QStringList others;
          for (int k = 0; k < wb->sheetCount(); ++k) others << wb->sheetAt(k)->name();
          others.removeAll(sheets[i]);
          for (const QString& other : others) wb->deleteSheet(other);
          wb->saveAs(copy);
        }
        pages[i] = pageCount(toPdf(copy, copies.path({})));
        if (!Grows(sheets[i])) {
          EXPECT_EQ(pages[i], 1) << sheets[i].toStdString() << ": on one page";
        }
      }
    }
    EXPECT_EQ(std::accumulate(pages.begin(), pages.end(), 0), total) << pdf.toStdString();
    std::vector<Printed> printed;
    for (int i = 0, first = 1; i < sheets.size(); first += pages[i++]) {
      Printed p{sheets[i], dir + u'/' + book.completeBaseName() + u'-' + sheets[i] + QStringLiteral(".pdf"), {}, pages[i]};
      QStringList parts;
      for (int page = first; page < first + pages[i]; ++page) {
        parts << copies.path(QStringLiteral("page-%1.pdf").arg(page));
        const QString n = QString::number(page);
        runTool(QStringLiteral("pdfseparate"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, parts.last()});
      }
      if (parts.size() == 1) {
        QFile::remove(p.pdf);
        QFile::copy(parts.first(), p.pdf);
      } else {
        runTool(QStringLiteral("pdfunite"), QStringList(parts) << p.pdf);
      }
      printed.push_back(finish(p));
    }
    return printed;
  }
  static QString office() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return soffice.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : soffice;
  }
  QString toPdf(const QString& workbook, const QString& dir) {
    layouts.erase(workbook);
    runTool(office(), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--convert-to"),
                      QStringLiteral("pdf"), QStringLiteral("--outdir"), dir, workbook});
    return dir + u'/' + QFileInfo(workbook).completeBaseName() + QStringLiteral(".pdf");
  }
  static int pageCount(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("99"), pdf});
    EXPECT_EQ(info.count(QStringLiteral(" pts")), info.count(QStringLiteral(" pts (A4)"))) << info.toStdString();
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
  }
  // PNGs (one per page) and the text of a sheet's PDF.
  static Printed finish(Printed p) {
    QStringList args = {QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-png")};
    if (p.pages == 1) args << QStringLiteral("-singlefile");
    runTool(QStringLiteral("pdftoppm"), args << p.pdf << p.pdf.chopped(4));
    p.text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), p.pdf, QStringLiteral("-")});
    return p;
  }

  // No "#" (a value too wide for its field, or an error); no text smaller than its readers need; every
  // written cell's text fits the room its cell gives it in its font, and prints whole where the cell lies;
  // a table continued on a later page repeats its header there.
  void expectAllShown(const QString& workbook, const Printed& p) {
    SCOPED_TRACE((QFileInfo(workbook).fileName() + u' ' + p.sheet).toStdString());
    EXPECT_FALSE(p.text.contains(u'#')) << p.text.toStdString();
    const QString boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), p.pdf, QStringLiteral("-")});
    const std::vector<printcheck::Page> pages = printcheck::Pages(boxes);
    std::vector<std::pair<double, QString>> words;
    for (const auto& page : pages)
      for (const auto& w : page.words) words.emplace_back((w.y1 - w.y0) / kBoxPerPoint, w.text);
    ASSERT_FALSE(words.empty());
    std::vector<double> sizes;
    for (const auto& w : words) sizes.push_back(w.first);
    const double smallest = *std::min_element(sizes.begin(), sizes.end());
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    std::printf("%s %s: %d page(s), text %.1f pt and more, usually %.1f pt\n",
                qPrintable(QFileInfo(workbook).fileName()), qPrintable(p.sheet), p.pages, smallest,
                sizes[sizes.size() / 2]);
    std::vector<printcheck::Finding> found;
    for (const auto& [size, text] : words)
      if (size < MinimumPoints(p.sheet) - 0.05)
        found.push_back({p.sheet, QStringLiteral("*"), printcheck::kSmall, text, QStringLiteral("%1 pt").arg(size, 0, 'f', 1)});

    const std::vector<layout::Sheet>& sheets = laidOut(workbook);
    const auto sheet = std::find_if(sheets.begin(), sheets.end(), [&](const auto& s) { return s.name == p.sheet; });
    ASSERT_NE(sheet, sheets.end()) << "the sheet's layout";
    for (auto& f : printcheck::Fit(*sheet, MinimumPoints(p.sheet))) found.push_back(f);
    const printcheck::Placement place = printcheck::Place(*sheet, pages);
    ASSERT_TRUE(place.valid()) << "where the sheet lies on its pages";
    for (auto& f : printcheck::Placed(*sheet, pages, place)) found.push_back(f);
    for (auto& f : printcheck::Headers(*sheet, pages, place, HeaderTitles(p.sheet))) found.push_back(f);
    const QString house = QFileInfo(workbook).dir().dirName();
    for (const printcheck::Figure& figure : kFigures) {
      if (house != QString::fromUtf8(figure.house) || p.sheet != QString::fromUtf8(figure.sheet)) continue;
      const QStringList want = QString::fromUtf8(figure.values).split(u' ');
      const QStringList got = printcheck::FollowingWords(pages, QString::fromUtf8(figure.row));
      qsizetype matched = 0;  // the figures in their order, other words between them aside
      for (const QString& word : got)
        if (matched < want.size() && printcheck::Shows(word, want[matched])) ++matched;
      if (matched < want.size())
        found.push_back({p.sheet, QString::fromUtf8(figure.row), printcheck::kFigure, QString::fromUtf8(figure.values),
                         got.isEmpty() ? QStringLiteral("no line reads the row") : QStringLiteral("printed: ") + got.join(u' ')});
    }
    for (const auto& f : found) ADD_FAILURE() << house.toStdString() << ": " << f.str();
  }
  // Each workbook's cells as the office lays them out, read once from a flat copy.
  const std::vector<layout::Sheet>& laidOut(const QString& workbook) {
    auto it = layouts.find(workbook);
    if (it != layouts.end()) return it->second;
    const QString flat = copies.path(QStringLiteral("flat"));
    QDir().mkpath(flat);
    runTool(office(), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                       QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--convert-to"),
                       QStringLiteral("fods"), QStringLiteral("--outdir"), flat, workbook});
    return layouts[workbook] = layout::Read(flat + u'/' + QFileInfo(workbook).completeBaseName() + QStringLiteral(".fods"));
  }
  std::map<QString, std::vector<layout::Sheet>> layouts;

  // Every DK room has its ventilation block on the equipment sheet, with the labels, and each block prints.
  void expectDkBlocks(const QString& workbook, const Printed& p) {
    int dkRooms = 0;
    for (int r = 1; r < form->dkTable->rowCount(); ++r) dkRooms += form->dkTable->cell(1, r).isEmpty() ? 0 : 1;
    const QList<QStringList> rows = automation::readSheet(workbook, p.sheet);
    const auto at = [&](int r, int c) { return rows.value(r).value(c); };
    int blocks = 0, labelled = 0, first = 0;  // the blocks stand below the grand total
    while (first < rows.size() && at(first, 21) != QStringLiteral("総合計")) ++first;
    ASSERT_LT(first, rows.size());
    // Value columns H, M, R and X with their labels in E, J, O and T.
    for (auto [c, label] : {std::pair{7, 4}, {12, 9}, {17, 14}, {23, 19}})
      for (int r = first + 2; r + 2 < rows.size(); ++r) {
        if (at(r, c).isEmpty() || at(r + 1, c).isEmpty() || at(r + 2, c).isEmpty() || !at(r - 1, c).isEmpty()) continue;
        ++blocks;
        const bool labels = at(r, label) == QStringLiteral("必要換気量") && !at(r + 1, label).isEmpty() &&
                            at(r + 2, label) == QStringLiteral("換気回数(回/h)");
        labelled += labels ? 1 : 0;
        EXPECT_TRUE(labels) << "block at row " << r + 1 << " column " << c + 1;
      }
    const int planned = form->PlanTypeFlag == 3 ? 0 : 1;
    EXPECT_EQ(blocks, dkRooms + planned);
    EXPECT_GE(printcheck::NoSpace(p.text).count(QStringLiteral("換気回数(回/h)")), labelled) << "every block prints";
  }

  // Every sheet prints on one page (the forms that grow, as many pages tall as they need) and shows its values.
  void checkOutputs(const CapturingOffice& office, bool localParts) {
    QStringList distinct = office.saved;
    distinct.removeDuplicates();
    ASSERT_EQ(distinct.size(), office.saved.size());
    for (const QString& workbook : office.saved) {
      auto wb = automation::openHiddenWorkbook(workbook);
      QStringList sheets;
      for (int i = 0; i < wb->sheetCount(); ++i) sheets << wb->sheetAt(i)->name();
      wb.reset();
      // What the user sees: the hidden template sheets of the pressure-loss output and an unused local-parts
      // sheet stay out.
      sheets.removeAll(QStringLiteral("圧力損失計算表"));
      sheets.removeAll(QStringLiteral("圧力損失実計算"));
      if (!localParts) sheets.removeAll(QStringLiteral("局所換気部材"));
      for (const Printed& p : print(workbook, sheets)) {
        expectAllShown(workbook, p);
        if (p.sheet == QStringLiteral("機材選定表")) expectDkBlocks(workbook, p);
      }
      // The estimate opens zoomed so that each form fits a window 1280 pixels wide.
      if (workbook.endsWith(QStringLiteral(".xls")) && sheets.contains(QStringLiteral("見積シート"))) {
        const QString zoom = runTool(QStringLiteral(TV_BINARY_DIR "/data/tv_xlszoom"), {QStringLiteral("--show"), workbook});
        EXPECT_TRUE(zoom.contains(QStringLiteral("見積シート 90\n"))) << zoom.toStdString();
        EXPECT_TRUE(zoom.contains(QStringLiteral("機材選定表 60\n"))) << zoom.toStdString();
      }
    }
  }

  // From the exhaust-fan page to the estimate without local parts; then every workbook shown is checked.
  // `withoutFan`: rooms the counted units do not reach are taken out of the ventilation target when asked.
  void exhaustToEstimate(MainWindow& f, const CapturingOffice& office, int workbooks, bool withoutFan = false) {
    if (longestNames) longestExhaustChoices(f);
    else exhaustChoices(f);
    // A small unit by hand: the base units give way.
    if (smallUnit) {
      ASSERT_TRUE(f.exhaustFanTable->userEdit(ExhaustCol::SmallMark, ExhaustRow::FirstData, kCircle));
    }
    placeExhaustUnits(f);
    if (withoutFan) script->answer(msg::Answer::Yes);
    f.Balance->onExhaustNext();
    dkRooms(f);
    script->answer(msg::Answer::No);  // no local parts: the estimate
    f.DkFans->onDkNext();
    EXPECT_EQ(script->texts().filter("エラー").size(), 0) << script->texts().join(" / ").toStdString();
    EXPECT_EQ(office.saved.size(), workbooks);
    checkOutputs(office, false);
  }

  // From the house page's "次へ" to the duct page with the supply fans designed and the first duct hood.
  void toDuctPage(MainWindow& f) {
    f.House->onHouseNext();
    ASSERT_EQ(f.stepPages->activePage(), StageSupplyFan);
    supplyFans(f);
    ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
    script->answer(msg::Answer::Yes);  // ducts
    f.SupplyFans->onSupplyFanNext();
    ASSERT_EQ(f.stepPages->activePage(), StageDuct);
    f.ductHoodChoice->userPick(0);
  }

  // A plan-4 house from the house page's "次へ": the first vent series, no ducts, then on to the estimate.
  void ventsToEstimate(MainWindow& f, const CapturingOffice& office, bool withoutFan = false) {
    f.House->onHouseNext();
    ASSERT_EQ(f.stepPages->activePage(), StageSupplyVent);
    f.supplyVentSeriesChoice->userPick(0);
    f.supplyVentSeriesChoice->userLeave();
    ASSERT_TRUE(f.supplyVentNextButton->isEnabled()) << f.supplyVentTable->rowTexts(1).join('|').toStdString();
    script->answer(msg::Answer::No);  // no ducts
    f.SupplyVents->onSupplyVentNext();
    ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan);
    exhaustToEstimate(f, office, 2, withoutFan);
  }

  testsupport::TempDir profile, copies;
  bool longestNames = false;  // the exhaust page's hood and models with the master's longest names
  bool smallUnit = false;     // one unit of the small model placed by hand on the exhaust page
};

// Two storeys with a 10-tatami room (16.56 m²).
TEST_F(Samples, Plan0WithDuctsAndADkRoom) {
  CapturingOffice office(folder("plan0"));
  automation::ScopedBackend use(office);
  MainWindow& f = begin(0, "plan0");
  rooms({{"1階", "LDK", "24"}, {"1階", "和室", "16.56"}, {"1階", "トイレ", "2"}, {"1階", "洗面所", "3.5"},
         {"1階", "浴室", "3"}, {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}, {"2階", "トイレ", "2"},
         {"2階", "納戸", "3"}});
  markDk(1);
  ASSERT_NO_FATAL_FAILURE(toDuctPage(f));
  TextGrid* d = f.ductTable;
  for (int r = 1; r < d->rowCount() && r <= 2; ++r) {
    ASSERT_TRUE(d->userEdit(3, r, "4"));
    ASSERT_TRUE(d->userEdit(4, r, "2"));
    pickFirst(d, r, {5, 6, 7});
    d->userToggle(0, r);
    EXPECT_FALSE(d->cell(8, r).isEmpty()) << "the duct's airflow from the pressure-loss workbook";
  }
  f.Ducts->openPressureLossSheets();  // the pressure-loss sheets of the ticked ducts
  {
    // Each duct has two bends of the list's first ratio, r/D 0.5.
    ASSERT_EQ(office.saved.size(), 1);
    auto losses = automation::openHiddenWorkbook(office.saved[0]);
    int ducts = 0;
    for (int i = 0; i < losses->sheetCount(); ++i) {
      auto sheet = losses->sheetAt(i);
      if (sheet->name().startsWith(QStringLiteral("圧力損失"))) continue;
      EXPECT_EQ(sheet->range("B19")->value(), "1.42") << sheet->name().toStdString();
      ++ducts;
    }
    EXPECT_EQ(ducts, 2);
  }
  f.Ducts->onDuctNext();
  ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan);
  exhaustToEstimate(f, office, 3);
}

TEST_F(Samples, Plan3WithLocalParts) {
  CapturingOffice office(folder("plan3"));
  automation::ScopedBackend use(office);
  MainWindow& f = begin(3, "plan3");
  rooms({{"1階", "LDK", "24"}, {"1階", "和室", "10"}, {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}});
  f.House->onHouseNext();
  dkRooms(f);
  script->answer(msg::Answer::Yes);  // local parts
  f.DkFans->onDkNext();
  ASSERT_EQ(f.stepPages->activePage(), StageLocalParts);
  const QStringList places = {"浴室", "トイレ", "洗面所"};
  for (auto [grid, series] : {std::pair{f.localParts150Table, f.localSeries150Choice}, std::pair{f.localParts100Table, f.localSeries100Choice}}) {
    series->userPick(-1);
    series->userPick(0);
    series->userLeave();
    for (int place = 0; place < 2; ++place) {
      const int outdoor = 2 * place + 1;
      grid->userEdit(1, outdoor, places[place + (grid == f.localParts100Table ? 1 : 0)]);
      pickFirst(grid, outdoor, {3, 4});
      pickFirst(grid, outdoor + 1, {3, 4});
    }
  }
  f.LocalParts->onEstimate();
  EXPECT_EQ(script->texts().filter("エラー").size(), 0) << script->texts().join(" / ").toStdString();
  EXPECT_EQ(office.saved.size(), 2);  // estimate and energy
  checkOutputs(office, true);
}

// The exhaust hood and fans with the master's longest names and set part numbers (a unit of the small
// model, the fan set, by hand), and a 10-tatami room.
TEST_F(Samples, Plan4WithVentsADkRoomAndManyRoomsOnOneFloor) {
  CapturingOffice office(folder("plan4"));
  automation::ScopedBackend use(office);
  MainWindow& f = begin(4, "plan4");
  f.AirPocketFlag = 2;
  rooms({{"1階", "リビング", "20"},   {"1階", "ダイニング", "10"}, {"1階", "キッチン", "8"}, {"1階", "和室", "16.56"},
         {"1階", "洋室", "8"},        {"1階", "書斎", "5"},        {"1階", "トイレ", "2"},   {"1階", "浴室", "3"},
         {"1階", "廊下", "4"},        {"1階", "玄関", "3"},        {"1階", "ホール", "3"},   {"1階", "階段", "2"},
         {"2階", "LDK", "22"},        {"2階", "主寝室", "13"},     {"2階", "子供室", "10"}});
  markDk(13);
  longestNames = true;
  smallUnit = true;
  ventsToEstimate(f, office);
}

// The estimate template itself with the longest names of the sample master, seven-digit amounts and an
// item row and a room row inserted the way the writer grows a list (an inserted row takes the formats of
// the row above, but no merges): every value still shows whole.
TEST_F(Samples, LongestValuesAndInsertedRowsShowWhole) {
  const QString dir = folder("template");
  const QString book = dir + "/トルヴェルナ見積シート.xls";
  {
    auto wb = automation::openHiddenWorkbook(TV_PROGRAM_DIR "/印刷用雛形ファイル/トルヴェルナ見積シート.xls");
    auto estimate = wb->sheet("見積シート");
    estimate->insertRows(18, 1);
    for (int row : {17, 18}) {
      const QString r = QString::number(row);
      estimate->range("E" + r)->setLiteral("パイプファン EP100LS(大風量・スイッチ付)");
      estimate->range("W" + r)->setLiteral("TV-EP100S+TV-FL100E");
      estimate->range("AC" + r)->setValue("123456");
      estimate->range("AH" + r)->setValue("10");
      estimate->range("AL" + r)->setValue("1234560");
      estimate->range("AR" + r)->setValue("納期確認");
    }
    estimate->range("AS10")->setValue("2469120");
    auto equipment = wb->sheet("機材選定表");
    equipment->insertRows(9, 1);
    for (int row : {8, 9}) {
      const QString r = QString::number(row);
      equipment->range("C" + r)->setLiteral("ウォークインクローゼット");
      equipment->range("J" + r)->setLiteral("給気ファン SF100＋給気フィルター");
      equipment->range("K" + r)->setLiteral("TV-SF100-A+TV-FL100");
      equipment->range("O" + r)->setLiteral("パイプファン EP100LS(大風量・スイッチ付)");
      equipment->range("P" + r)->setLiteral("TV-EP100S+TV-FL100E");
      equipment->range("T" + r)->setLiteral("※ステンレス排気フード HS100E＋挿入式ダンパー");
      equipment->range("V" + r)->setLiteral("TV-HS100E+TV-HD100");
      equipment->range("W" + r)->setValue("1234567");
    }
    wb->saveAs(book);
  }
  for (const Printed& p : print(book, {"見積シート", "機材選定表", "局所換気部材"})) expectAllShown(book, p);
}

// A house larger than every list of the estimate's forms: 26 rooms with supply vents (the estimate's
// rooms list holds 25), 20 rooms on the ground floor (a floor of the equipment sheet holds 15) and 14 DK
// rooms (both DK tables hold 10, the equipment sheet's blocks 7). The lists grow and stay readable, and
// every DK room's block prints with its labels.
TEST_F(Samples, HouseLargerThanEveryList) {
  CapturingOffice office(folder("large"));
  automation::ScopedBackend use(office);
  MainWindow& f = begin(4, "large");
  const QStringList habitable = {"リビング", "ダイニング", "キッチン", "LDK", "洋室", "和室", "主寝室", "子供室", "書斎"};
  const QStringList others = {"トイレ", "浴室", "洗面所", "脱衣室", "ウォークインクローゼット", "廊下",
                              "ホール", "階段", "玄関", "納戸", "小屋裏収納"};
  std::vector<std::array<QString, 3>> list;
  std::vector<int> dk;
  for (const QString& floor : {QString("1階"), QString("2階"), QString("3階")}) {
    for (const QString& room : habitable)
      if (floor != "3階" || room != "書斎") list.push_back({floor, room, "10"});
    for (int i = 0; i < (floor == "1階" ? others.size() : 7); ++i) {
      list.push_back({floor, others[i], "3"});
      if (floor != "1階") dk.push_back(int(list.size()));
    }
  }
  rooms(list);
  for (int row : dk) markDk(row);
  ventsToEstimate(f, office, true);
}

// Three storeys with the sample master's two longest room names (20 characters), three ducts of different
// lengths and bends, a DK room called トイレ on two floors, and local parts placed in the long-named rooms.
TEST_F(Samples, ThreeStoreysWithLongestNamesThreeDuctsAndLocalParts) {
  const QString living = "リビングダイニングキッチン（吹抜け付き）", closet = "ウォークインクローゼット（北側納戸兼用）";
  CapturingOffice office(folder("longnames"));
  automation::ScopedBackend use(office);
  MainWindow& f = begin(0, "longnames");
  rooms({{"1階", living, "30"}, {"1階", "和室", "10"},   {"1階", "トイレ", "2"},   {"1階", "洗面所", "3.5"},
         {"1階", "浴室", "3"},  {"1階", closet, "4"},    {"2階", "主寝室", "13"}, {"2階", "子供室", "10"},
         {"2階", "トイレ", "2"}, {"3階", "洋室", "8"},    {"3階", "トイレ", "2"},  {"3階", "書斎", "6"}});
  for (int row : {1, 9, 11}) markDk(row);
  ASSERT_NO_FATAL_FAILURE(toDuctPage(f));
  TextGrid* d = f.ductTable;
  // Two ducts with the list's first fan and one with a duct fan: 54 + 52 + 113 m3/h of the 500 supplied leave
  // 281 m3/h to three exhaust units of 100.
  const struct {
    const char *room, *length, *elbows, *fan;
  } ducts[] = {{"トイレ", "4", "2", ""}, {"洗面所", "5", "3", ""}, {"浴室", "6", "1", "ダクト用ファン DF100Q(静音)"}};
  for (int r = 1; r <= 3; ++r) {
    const auto& duct = ducts[r - 1];
    ASSERT_EQ(d->cell(2, r), duct.room);
    ASSERT_TRUE(d->userEdit(3, r, duct.length));
    ASSERT_TRUE(d->userEdit(4, r, duct.elbows));
    if (*duct.fan) {
      ASSERT_TRUE(d->userEdit(5, r, duct.fan));
    }
    pickFirst(d, r, {5, 6, 7});
    d->userToggle(0, r);
    EXPECT_FALSE(d->cell(8, r).isEmpty()) << "the duct's airflow from the pressure-loss workbook";
  }
  f.Ducts->openPressureLossSheets();
  ASSERT_EQ(office.saved.size(), 1);
  f.Ducts->onDuctNext();
  ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan);

  exhaustChoices(f);
  placeExhaustUnits(f);
  f.Balance->onExhaustNext();
  ASSERT_EQ(f.stepPages->activePage(), StageDkFan) << script->texts().join(" / ").toStdString();
  dkRooms(f);
  script->answer(msg::Answer::Yes);  // local parts
  f.DkFans->onDkNext();
  ASSERT_EQ(f.stepPages->activePage(), StageLocalParts);
  for (auto [grid, series, place] : {std::tuple{f.localParts150Table, f.localSeries150Choice, living},
                                     std::tuple{f.localParts100Table, f.localSeries100Choice, closet}}) {
    series->userPick(0);
    series->userLeave();
    ASSERT_TRUE(grid->userEdit(1, 1, place));
    pickFirst(grid, 1, {3, 4});
    pickFirst(grid, 2, {3, 4});
  }
  f.LocalParts->onEstimate();
  EXPECT_EQ(script->texts().filter("エラー").size(), 0) << script->texts().join(" / ").toStdString();
  EXPECT_EQ(office.saved.size(), 3);  // pressure loss, estimate and energy
  checkOutputs(office, true);
}
