#include "main/steps/TypedNumber.h"

#include <QRegularExpression>

#include "main/TextHelpers.h"
#include "platform/Messages.h"
#include "platform/NumText.h"

namespace typednumber {

bool Take(QString& text, Kind kind, const QString& what) {
  const QString t = ToHalfWidth(text).trimmed();
  bool ok = t.isEmpty();
  if (!ok && kind == Kind::Measure) {
    double v = 0;
    ok = numtext::tryParse(t, v) && v >= 0;
  } else if (!ok) {
    static const QRegularExpression count(QStringLiteral("^0*[0-9]{1,2}$"));
    ok = count.match(t).hasMatch();
  }
  if (!ok) {
    const QString expected = kind == Kind::Measure ? QStringLiteral("には0以上の数値を入力してください。")
                                                   : QStringLiteral("には0から99までの整数を入力してください。");
    msg::box(what + expected, QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return false;
  }
  text = t;
  return true;
}

}  // namespace typednumber
