#include "core/HTMLText.h"

#include <QRegularExpression>

namespace HTMLText {

QString plain(const QString& html) {
  static const QRegularExpression lineBreak(
      QStringLiteral("<br\\s*/?>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
  QString text = html;
  // Both patterns start with "<": a text without one (the usual plan name)
  // needs neither compiled.
  if (text.contains(QLatin1Char('<'))) {
    text.replace(lineBreak, QStringLiteral("\n"));
    text.remove(tag);
  }
  // "&amp;" last, so "&amp;lt;" stays the text "&lt;".
  text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&#39;"), QLatin1String("'"));
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text.trimmed();
}

}  // namespace HTMLText
