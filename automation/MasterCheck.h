#pragma once
#include <QString>

class XlsWorkbook;

namespace automation {

// What a rewrite of a workbook changed outside one sheet, as the program reads it: the first sheet or
// cell that differs, in plain Japanese ("シート「ファンマスタ」のセル B2 が「TV-HS100」から「0」に
// 変わります"), or an empty text when every other sheet reads back the same.
QString firstChangeOutside(const XlsWorkbook& before, const XlsWorkbook& after, const QString& keptSheet);

}  // namespace automation
