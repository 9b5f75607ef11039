#include "ui/text/SelectableParagraph.h"

#include "base/TextBounds.h"
#include "ui/paint/ThemePalette.h"

#include <QEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

SelectableParagraph::SelectableParagraph(const QString& text, double pt, Paint::Color colour, QWidget* parent)
    : QTextEdit(parent), colour_(std::move(colour)) {
  setReadOnly(true);
  setAcceptRichText(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setFont(Paint::font(pt));
  document()->setDocumentMargin(0);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
}

SelectableParagraph::~SelectableParagraph() = default;

void SelectableParagraph::setText(const QString& text) {
  if (text == text_ && !document()->isEmpty()) return;
  text_ = text;
  const qsizetype cutAt = TextBounds::cutPoint(text, TextBounds::kMaxLaidOutCharacters);
  shownLength_ = cutAt;
  setPlainText(TextBounds::capped(text, cutAt));
  keepShapedGlyphs();
  measurer_.reset();
  hint_.reset();
  heights_.clear();
  updateGeometry();
}

// Qt's layout drops the shaped glyphs once it has found the lines, and
// shapes each line in sight again at every paint: thousands of characters
// for a long message. Kept, a repaint only draws them.
void SelectableParagraph::keepShapedGlyphs() {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    block.layout()->setCacheEnabled(true);
}

QTextDocument& SelectableParagraph::measurer() const {
  if (!measurer_) {
    measurer_.reset(document()->clone());
    measurer_->setDefaultFont(font());
  }
  return *measurer_;
}

int SelectableParagraph::heightForWidth(int width) const {
  return heights_.at(width, [this](int w) {
    QTextDocument& doc = measurer();
    doc.setTextWidth(std::max(1, w));
    return int(std::ceil(doc.size().height()));
  });
}

QSize SelectableParagraph::sizeHint() const {
  if (!hint_) {
    QTextDocument& doc = measurer();
    // Unwrapped: the widest line is the width it would like.
    doc.setTextWidth(-1);
    const int width = int(std::ceil(doc.size().width()));
    hint_ = QSize(width, heightForWidth(width));
  }
  return *hint_;
}

QSize SelectableParagraph::minimumSizeHint() const { return {0, 0}; }

// What is copied comes from the whole text: the document's positions are the
// text's own up to the cut (each line break is one position in both), and a
// selection that reaches past it goes on to the end.
QMimeData* SelectableParagraph::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const qsizetype start = std::min<qsizetype>(cursor.selectionStart(), shownLength_);
  const qsizetype end = cursor.selectionEnd() > shownLength_ ? text_.size() : cursor.selectionEnd();
  auto* data = new QMimeData;
  data->setText(text_.mid(start, end - start));
  return data;
}

void SelectableParagraph::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  updateGeometry();
}

void SelectableParagraph::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    measurer_.reset();
    hint_.reset();
    heights_.clear();
  }
  QTextEdit::changeEvent(event);
}

void SelectableParagraph::paintEvent(QPaintEvent* event) {
  ThemePalette::follow(this, {{QPalette::Base, Qt::transparent}, {QPalette::Text, colour_()}});
  QTextEdit::paintEvent(event);
}
