#pragma once
#include <QString>

namespace userfile {

// The text as Windows writes it in its Japanese code page: the characters it folds onto a code of the
// page (〜 U+301C, ‖ U+2016, − U+2212, ¢, £, ¬, — U+2014, ¦) replaced by the characters those codes
// read back as (～, ∥, －, ￠, ￡, ￢, ―, ￤). Everything else is left as it is.
QString cp932Folded(const QString& text);

}  // namespace userfile
