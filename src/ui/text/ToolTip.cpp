#include "ui/text/ToolTip.h"

#include <QTextDocument>

namespace ToolTip {

QString plain(const QString& text) {
  // Escaping a text that is shown as plain would put "&amp;" on the screen.
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

}  // namespace ToolTip
