// The opening sheet of a stored .xlsx. The office's export takes the view settings of whichever window is
// the office's current one (the user's estimate, say) and never those of a hidden document, so a
// workbook built hidden would open on the wrong sheet; the stored package is set right afterwards.
#include "automation/lo/LoDocument.h"
#include "automation/lo/Office.h"

#include <QRegularExpression>

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/embed/ElementModes.hpp>
#include <com/sun/star/embed/XStorage.hpp>
#include <com/sun/star/embed/XTransactedObject.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/io/XOutputStream.hpp>
#include <com/sun/star/io/XStream.hpp>
#include <com/sun/star/io/XTruncate.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>

namespace automation::lo {
namespace {

namespace embed = css::embed;

// Rewrites one stream of a package folder through `edit`; untouched when `edit` changes nothing.
template <class Edit>
void Rewrite(const uno::Reference<embed::XStorage>& folder, const char* name, Edit edit) {
  auto stream = folder->openStreamElement(rtl::OUString::createFromAscii(name), embed::ElementModes::READWRITE);
  auto input = stream->getInputStream();
  QByteArray bytes;
  uno::Sequence<sal_Int8> chunk;
  while (input->readBytes(chunk, 65536) > 0) bytes.append(reinterpret_cast<const char*>(chunk.getConstArray()), chunk.getLength());
  const QString before = QString::fromUtf8(bytes);
  const QString after = edit(before);
  if (after == before) return;
  const QByteArray out = after.toUtf8();
  uno::Reference<css::io::XTruncate>(stream->getOutputStream(), uno::UNO_QUERY_THROW)->truncate();
  stream->getOutputStream()->writeBytes(
      uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(out.constData()), out.size()));
  stream->getOutputStream()->closeOutput();
}

void Commit(const uno::Reference<embed::XStorage>& storage) {
  uno::Reference<embed::XTransactedObject>(storage, uno::UNO_QUERY_THROW)->commit();
}

}  // namespace

// The index of the sheet the document's own view shows, -1 when it has no view.
int viewedSheet(const DocState& doc) {
  uno::Reference<css::frame::XModel> model(doc.component(), uno::UNO_QUERY_THROW);
  uno::Reference<css::sheet::XSpreadsheetView> view(model->getCurrentController(), uno::UNO_QUERY);
  if (!view.is()) return -1;
  const rtl::OUString name = uno::Reference<css::container::XNamed>(view->getActiveSheet(), uno::UNO_QUERY_THROW)->getName();
  const auto names = doc.document()->getSheets()->getElementNames();
  for (sal_Int32 i = 0; i < names.getLength(); ++i)
    if (names[i] == name) return i;
  return -1;
}

void setStoredActiveSheet(const QString& path, int index) {
  uno::Reference<css::lang::XSingleServiceFactory> factory(
      Office::instance().createService("com.sun.star.embed.StorageFactory"), uno::UNO_QUERY_THROW);
  uno::Sequence<uno::Any> args(3);
  args[0] <<= ou(fileUrl(path));
  args[1] <<= embed::ElementModes::READWRITE;
  uno::Sequence<css::beans::PropertyValue> format(1);
  format[0] = property("StorageFormat", uno::Any(rtl::OUString::createFromAscii("ZipFormat")));
  args[2] <<= format;
  // The storage factory is the office's way to a package; its only entry point is marked deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  uno::Reference<embed::XStorage> package(factory->createInstanceWithArguments(args), uno::UNO_QUERY_THROW);
#pragma GCC diagnostic pop
  auto xl = package->openStorageElement("xl", embed::ElementModes::READWRITE);
  Rewrite(xl, "workbook.xml", [&](QString xml) {
    return xml.replace(QRegularExpression(QStringLiteral("activeTab=\"\\d+\"")), QStringLiteral("activeTab=\"%1\"").arg(index));
  });
  // One selected sheet tab, the active one (the export numbers the sheet parts from 1 in sheet order).
  auto sheets = xl->openStorageElement("worksheets", embed::ElementModes::READWRITE);
  for (const rtl::OUString& part : sheets->getElementNames()) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^sheet(\\d+)\\.xml$")).match(qs(part));
    if (!m.hasMatch()) continue;
    const QString selected = m.captured(1).toInt() == index + 1 ? QStringLiteral("true") : QStringLiteral("false");
    Rewrite(sheets, qs(part).toUtf8().constData(), [&](QString xml) {
      return xml.replace(QRegularExpression(QStringLiteral("tabSelected=\"\\w+\"")), QStringLiteral("tabSelected=\"%1\"").arg(selected));
    });
  }
  Commit(sheets);
  Commit(xl);
  Commit(package);
  uno::Reference<css::lang::XComponent>(package, uno::UNO_QUERY_THROW)->dispose();
}

}  // namespace automation::lo
