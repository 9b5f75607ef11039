#include "ui/text/SelectableParagraph.h"

#include "ui/paint/ThemePalette.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>
#include <memory>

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
  setPlainText(text);
}

void SelectableParagraph::setText(const QString& text) {
  if (toPlainText() == text) return;
  setPlainText(text);
  hint_.reset();
  heights_.clear();
  updateGeometry();
}

int SelectableParagraph::heightForWidth(int width) const {
  return heights_.at(width, [this](int w) {
    // A copy measures at another width without disturbing the shown layout.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    copy->setTextWidth(std::max(1, w));
    return int(std::ceil(copy->size().height()));
  });
}

QSize SelectableParagraph::sizeHint() const {
  if (!hint_) {
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setDefaultFont(font());
    // Unwrapped: the widest line is the width it would like.
    copy->setTextWidth(-1);
    const int width = int(std::ceil(copy->size().width()));
    hint_ = QSize(width, heightForWidth(width));
  }
  return *hint_;
}

QSize SelectableParagraph::minimumSizeHint() const { return {0, 0}; }

void SelectableParagraph::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  updateGeometry();
}

void SelectableParagraph::paintEvent(QPaintEvent* event) {
  ThemePalette::follow(this, {{QPalette::Base, Qt::transparent}, {QPalette::Text, colour_()}});
  QTextEdit::paintEvent(event);
}
