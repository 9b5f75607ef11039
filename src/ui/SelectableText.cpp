/*
 * Shows plain, selectable text in a QLabel and remembers the heights worked out for recent widths.
 * heights_ holds width and height pairs, latest used first, and has to be emptied by whatever
 * changes the text, the wrapping or the font.
 */
#include "ui/SelectableText.h"

#include "base/TextBounds.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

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
    // Worked out from the font set at this moment: a line spacing of 16 and three lines give 50.
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
  } else {
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

int SelectableText::heightForWidth(int width) const {
  const auto kept =
      std::find_if(heights_.begin(), heights_.end(),
                   [width](const std::pair<int, int>& h) { return h.first == width; });
  if (kept != heights_.end()) {
    // Moves the match to the front and keeps the others in order, so pop_back below drops the
    // width unused for longest.
    std::rotate(heights_.begin(), kept, kept + 1);
    return heights_.front().second;
  }
  const int height = QLabel::heightForWidth(width);
  if (heights_.size() == kKeptWidths) heights_.pop_back();
  heights_.insert(heights_.begin(), {width, height});
  return height;
}

void SelectableText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) heights_.clear();
  QLabel::changeEvent(event);
}

void SelectableText::paintEvent(QPaintEvent* event) {
  // The appearance may have changed since the last paint.
  QPalette colours = palette();
  const QColor colour = colour_();
  // Setting a palette asks for another repaint, so it is done only when the colour differs.
  if (colours.color(QPalette::WindowText) != colour) {
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    setPalette(colours);
  }
  QLabel::paintEvent(event);
}
