#pragma once
// UNO headers and the small helpers every file of the LibreOffice backend needs.
#include "automation/Automation.h"
#include "automation/OfficeMessage.h"

#include <QString>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

namespace automation::lo {

namespace uno = com::sun::star::uno;
namespace css = com::sun::star;

inline rtl::OUString ou(const QString& s) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}
inline QString qs(const rtl::OUString& s) {
  return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

inline css::beans::PropertyValue property(const char* name, const uno::Any& value) {
  css::beans::PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

inline void setProperty(const uno::Reference<uno::XInterface>& object, const char* name, const uno::Any& value) {
  uno::Reference<css::beans::XPropertySet>(object, uno::UNO_QUERY_THROW)
      ->setPropertyValue(rtl::OUString::createFromAscii(name), value);
}

// Runs an office call; an office exception becomes automation::Error naming what was being done.
template <class F>
decltype(auto) guarded(const QString& what, F&& f) {
  try {
    return f();
  } catch (const uno::Exception& e) {
    throw Error(QStringLiteral("表計算アプリケーションの操作に失敗しました(%1)。\n%2").arg(what, plainOfficeReason(qs(e.Message))));
  }
}

}  // namespace automation::lo
