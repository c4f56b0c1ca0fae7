#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class XlsSheet;
class XlsWorkbook;

namespace automation {

// What a rewrite of a workbook changed outside one sheet, as the program reads it: the first sheet or
// cell that differs, in plain Japanese ("シート「ファンマスタ」のセル B2 が「TV-HS100」から「0」に
// 変わります"), or an empty text when every other sheet reads back the same.
QString firstChangeOutside(const XlsWorkbook& before, const XlsWorkbook& after, const QString& keptSheet);
// The first cell of a written sheet that does not read back as the text meant for it (an empty text
// and a missing cell are alike): "シート「居室マスタ」のセル A5 が「書斎」ではなく(空欄)になります".
QString firstMismatch(const XlsSheet& written, const QList<QStringList>& rows);

}  // namespace automation
