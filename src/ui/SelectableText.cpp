#include "ui/SelectableText.h"

#include "ui/ThemePalette.h"

#include <QFontMetrics>

SelectableText::SelectableText(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
                               QWidget* parent)
    : QLabel(parent), colour_(std::move(colour)) {
  setTextFormat(Qt::PlainText);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFont(Paint::font(pt, weight));
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setCursor(Qt::IBeamCursor);
  setText(text);
}

void SelectableText::setMaxLines(int lines) {
  setWordWrap(lines > 0);
  if (lines > 0) {
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
  } else {
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

void SelectableText::paintEvent(QPaintEvent* event) {
  const QColor colour = colour_();
  ThemePalette::follow(this, {{QPalette::WindowText, colour}, {QPalette::Text, colour}});
  QLabel::paintEvent(event);
}
