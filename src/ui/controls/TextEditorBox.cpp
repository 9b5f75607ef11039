#include "ui/controls/TextEditorBox.h"

#include "base/Theme.h"
#include "ui/controls/Busy.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/paint/Paint.h"
#include "ui/paint/ThemePalette.h"
#include "ui/rows/Forms.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// The text starts 5 in from the box's inset and 1 down, where the placeholder
// stands too.
constexpr int kPadX = 8, kPadY = 6, kTextX = 5, kTextY = 1, kRadius = 9;
}  // namespace

TextEditorBox::TextEditorBox(const QString& placeholder, const QString& text, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadX + kTextX, kPadY + kTextY, kPadX, kPadY);
  edit_ = new QPlainTextEdit;
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setFont(Paint::font(13));
  edit_->setTabChangesFocus(true);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit_->document()->setDocumentMargin(0);
  edit_->setPlaceholderText(placeholder);
  // Qt reads a placeholder to a reader only as a description.
  edit_->setAccessibleName(placeholder);
  edit_->setPlainText(text);
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  ThinScrollBar::install(edit_);
  Forms::hiddenScrollBackground(edit_);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  connect(edit_, &QPlainTextEdit::textChanged, this,
          [this] { emit textChanged(edit_->toPlainText()); });
}

QString TextEditorBox::text() const {
  return edit_->toPlainText();
}

void TextEditorBox::setText(const QString& text) {
  if (edit_->toPlainText() != text) edit_->setPlainText(text);
}

QString TextEditorBox::placeholder() const {
  return edit_->placeholderText();
}

void TextEditorBox::setPlaceholder(const QString& placeholder) {
  if (edit_->placeholderText() == placeholder) return;
  // A label given where the box is built names it; else the placeholder does.
  if (edit_->accessibleName() == edit_->placeholderText()) edit_->setAccessibleName(placeholder);
  edit_->setPlaceholderText(placeholder);
  // The editor repaints only when the placeholder comes or goes, not when
  // the one shown changes its words.
  edit_->viewport()->update();
}

void TextEditorBox::setBusy(bool busy) {
  if (busy == Busy::is(this)) return;
  Busy::set(this, busy);
  // A reader hears that it cannot be typed into meanwhile.
  edit_->setReadOnly(busy);
  update();
}

void TextEditorBox::paintEvent(QPaintEvent*) {
  // Busy, it wears the disabled look while it stays enabled.
  ThemePalette::follow(edit_, {{QPalette::Base, Qt::transparent},
                               {QPalette::Text, Busy::is(this) ? Theme::secondary() : Theme::text(),
                                Theme::secondary()},
                               {QPalette::PlaceholderText, Theme::faint()}});
  QPainter p(this);
  Paint::fill(p, rect(), kRadius, Theme::surface());
  Paint::stroke(p, rect(), kRadius, Theme::controlBorder());
}

void TextEditorBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}
