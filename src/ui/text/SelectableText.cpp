#include "ui/text/SelectableText.h"

#include "base/TextBounds.h"
#include "ui/paint/ThemePalette.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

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
  maxLines_ = std::max(0, lines);
  heights_.clear();
  setWordWrap(lines > 0);
  if (lines > 0) {
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
  } else {
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

int SelectableText::heightForWidth(int width) const {
  return heights_.at(width, [this](int w) {
    // QLabel lays all of the text out twice for each width it is asked
    // about; past its lines the label is as tall as it may be anyway.
    if (maxLines_ > 0 && runsPast(w)) return maximumHeight();
    return QLabel::heightForWidth(w);
  });
}

// The label wraps at word boundaries only; its line breaks only add lines.
// A start that runs past the lines tells, since the lines it fills are
// those of the whole text; each try takes four times as much.
bool SelectableText::runsPast(int width) const {
  const QString shown = QLabel::text();
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  const qsizetype lines = maxLines_ + 1;
  for (qsizetype take = lines * TextBounds::likelyLineFill(width, QFontMetricsF(font()));;
       take *= 4) {
    const qsizetype end = TextBounds::cutPoint(shown, take);
    QTextLayout layout(shown.left(end), font());
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid() && lines <= maxLines_;
         line = layout.createLine(), ++lines)
      line.setLineWidth(std::max(1, width));
    layout.endLayout();
    if (lines > maxLines_) return true;
    if (end == shown.size()) return false;
  }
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
