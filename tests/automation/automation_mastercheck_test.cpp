// What the room master's save holds the stored file against: every sheet but the room sheet, cell by
// cell, as the program reads it.
#include "automation/MasterCheck.h"
#include "platform/XlsReader.h"

#include <functional>
#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"

namespace {

// Fans with a formula's text result, the room sheet, colours with a formatted empty cell.
std::vector<XlsSheet> master() {
  // setCell takes row, then column, then optionally a kind; the price is a number, and 色マスタ's cell
  // at column 27 (AB1) is an empty text rather than a missing cell.
  std::vector<XlsSheet> sheets{XlsSheet("ファンマスタ"), XlsSheet("居室マスタ"), XlsSheet("色マスタ")};
  sheets[0].setCell(0, 0, "CD");
  sheets[0].setCell(1, 1, "TV-HS100");
  sheets[0].setCell(1, 2, "12000", XlsSheet::Kind::Number);
  sheets[1].setCell(1, 0, "居間");
  sheets[2].setCell(0, 0, "CD");
  sheets[2].setCell(0, 27, "");
  return sheets;
}

// firstChangeOutside compares every sheet except 居室マスタ and returns an empty text when nothing
// changed; otherwise it names the first change, such as a text result becoming the number 0 in B2,
// or a sheet renamed, lost or added.
TEST(MasterCheck, NamesTheFirstSheetAndCellThatWouldChange) {
  using Edit = std::function<void(std::vector<XlsSheet>&)>;
  const struct Case {
    const char* name;
    Edit edit;
    QString change;
  } cases[] = {
      {"the same", [](auto&) {}, ""},
      {"the room sheet rewritten", [](auto& s) { s[1] = XlsSheet("居室マスタ"); s[1].setCell(5, 3, "書斎"); }, ""},
      {"a text result lost", [](auto& s) { s[0].setCell(1, 1, "0", XlsSheet::Kind::Number); },
       "シート「ファンマスタ」のセル B2 が「TV-HS100」から「0」に変わります"},
      {"a number changed", [](auto& s) { s[0].setCell(1, 2, "12001", XlsSheet::Kind::Number); },
       "シート「ファンマスタ」のセル C2 が「12000」から「12001」に変わります"},
      {"a formatted empty cell dropped", [](auto& s) { s[2].setCell(0, 27, "", XlsSheet::Kind::Missing); },
       "シート「色マスタ」のセル AB1 が(空欄)から(セルなし)に変わります"},
      {"a cell added", [](auto& s) { s[2].setCell(3, 0, "C4"); },
       "シート「色マスタ」のセル A4 が(セルなし)から「C4」に変わります"},
      {"a sheet renamed", [](auto& s) { s[2] = XlsSheet("色"); },
       "シート「色マスタ」が「色」に変わります"},
      {"a sheet lost", [](auto& s) { s.pop_back(); }, "シート「色マスタ」がなくなります"},
      {"a sheet added", [](auto& s) { s.emplace_back("新"); }, "シート「新」が加わります"},
  };
  const XlsWorkbook before(master());
  for (const Case& c : cases) {
    // A fresh copy per case keeps one case's edits out of the next.
    std::vector<XlsSheet> after = master();
    c.edit(after);
    EXPECT_EQ(automation::firstChangeOutside(before, XlsWorkbook(after), "居室マスタ"), c.change) << c.name;
  }
}

// The written room sheet against the texts the editor holds: an empty text and a missing cell are alike.
TEST(MasterCheck, NamesTheFirstCellOfTheWrittenSheetThatIsNotWhatWasMeant) {
  // The editor's texts row by row; the last row is all empty, so no cell on it may hold text.
  // Cells past these rows are compared with a blank: 物置 at row 65535 is reported as A65536.
  const QList<QStringList> rows = {{"室名", "居室区分"}, {"書斎", ""}, {"", ""}};
  const struct Case {
    const char* name;
    std::function<void(XlsSheet&)> edit;
    QString mismatch;
  } cases[] = {
      {"as meant", [](XlsSheet&) {}, ""},
      {"a blank cell for an empty text", [](XlsSheet& s) { s.setCell(2, 1, ""); }, ""},
      {"a text changed", [](XlsSheet& s) { s.setCell(1, 0, "書"); },
       "シート「居室マスタ」のセル A2 が「書斎」ではなく「書」になります"},
      {"a cell dropped", [](XlsSheet& s) { s.setCell(1, 0, "", XlsSheet::Kind::Missing); },
       "シート「居室マスタ」のセル A2 が「書斎」ではなく(セルなし)になります"},
      {"a cell beyond the rows", [](XlsSheet& s) { s.setCell(65535, 0, "物置"); },
       "シート「居室マスタ」のセル A65536 が(空欄)ではなく「物置」になります"},
  };
  for (const Case& c : cases) {
    XlsSheet written("居室マスタ");
    // Only non-empty texts become cells, so empty texts start as missing cells.
    for (int r = 0; r < rows.size(); ++r)
      for (int col = 0; col < rows[r].size(); ++col)
        if (!rows[r][col].isEmpty()) written.setCell(r, col, rows[r][col]);
    c.edit(written);
    EXPECT_EQ(automation::firstMismatch(written, rows), c.mismatch) << c.name;
  }
}

}  // namespace
