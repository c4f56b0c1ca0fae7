#pragma once
// Workbooks in a format the office reads slowly (.xlsx: about three times as long as its own flat
// format) are kept, once read, as a flat copy in a folder of this run; later opens read the copy for as
// long as the workbook itself is unchanged. The copy holds the same sheets, cells and formats.
#include "automation/lo/Uno.h"

#include <com/sun/star/lang/XComponent.hpp>

namespace automation::lo::quickcopies {

// The copy to read in place of `path`, or "" when there is none for the workbook as it is now.
QString find(const QString& path);
// Stores a copy of `loaded`, just read from `path` and not yet changed, when its format is read slowly
// and either `now` is set or the same unchanged workbook was read before (a file read only once, as a
// produced workbook read back, is not worth a copy). A copy that cannot be stored is simply not kept.
void keep(const QString& path, const uno::Reference<css::lang::XComponent>& loaded, bool now);

}  // namespace automation::lo::quickcopies
