#include "ui/text/SelectableText.h"

#include "base/TextBounds.h"
#include "ui/paint/ThemePalette.h"

#include <QEvent>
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

void SelectableText::setText(const QString& text) {
  text_ = text;
  heights_.clear();
  QLabel::setText(TextBounds::capped(text, TextBounds::kMaxSelectableCharacters));
}

void SelectableText::setMaxLines(int lines) {
  heights_.clear();
  setWordWrap(lines > 0);
  if (lines > 0) {
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
  } else {
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

int SelectableText::heightForWidth(int width) const {
  return heights_.at(width, [this](int w) { return QLabel::heightForWidth(w); });
}

void SelectableText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) heights_.clear();
  QLabel::changeEvent(event);
}

void SelectableText::paintEvent(QPaintEvent* event) {
  const QColor colour = colour_();
  ThemePalette::follow(this, {{QPalette::WindowText, colour}, {QPalette::Text, colour}});
  QLabel::paintEvent(event);
}
