#include "ui/controls/FieldBox.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/paint/ThemePalette.h"
#include "ui/text/ToolTip.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kHeight = 42, kPadX = 12, kRadius = 9;
}

FieldBox::FieldBox(const QString& placeholder, const QString& text, Kind kind, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kPadX, 0, kPadX, 0);
  row->setSpacing(8);
  edit_ = new QLineEdit(text);
  setPlaceholder(placeholder);
  edit_->setFrame(false);
  edit_->setFont(Paint::font(13));
  edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
  edit_->setEchoMode(kind == Kind::plain ? QLineEdit::Normal : QLineEdit::Password);
  row->addWidget(edit_, 1);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, &FieldBox::textChanged);
}

QString FieldBox::text() const { return edit_->text(); }

// Qt reads a placeholder to a reader only as a description; a field without
// a label of its own is named by it.
void FieldBox::setPlaceholder(const QString& placeholder) {
  edit_->setPlaceholderText(placeholder);
  const QString name = label_.isEmpty() ? placeholder : label_;
  if (edit_->accessibleName() != name) edit_->setAccessibleName(name);
}

void FieldBox::setLabel(const QString& label) {
  label_ = label;
  setPlaceholder(edit_->placeholderText());
}

void FieldBox::setText(const QString& text) {
  if (edit_->text() != text) edit_->setText(text);
}

bool FieldBox::masked() const { return edit_->echoMode() != QLineEdit::Normal; }

void FieldBox::paintEvent(QPaintEvent*) {
  ThemePalette::follow(edit_, {{QPalette::Base, Qt::transparent},
                               {QPalette::Text, Theme::text()},
                               {QPalette::PlaceholderText, Theme::faint()}});
  QPainter p(this);
  Paint::fill(p, rect(), kRadius, Theme::surface());
  Paint::stroke(p, rect(), kRadius, Theme::controlBorder());
}

PasswordEye::PasswordEye(LookTextField* field) : QAbstractButton(field), field_(field) {
  const int side = int(Paint::iconSide(13)) + 4;
  setFixedSize(side, side);
  setCheckable(true);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, side / 2.0);
  setCursor(Qt::ArrowCursor);
}

void PasswordEye::paintEvent(QPaintEvent*) {
  // The help text is the field's own: it follows the language each time it is drawn.
  const QString help = ToolTip::plain(field_->revealHelp());
  if (help != toolTip()) setToolTip(help);
  QPainter p(this);
  Paint::icon(p, rect(), field_->revealSymbol(), 13, Theme::faint());
}

LookTextField::LookTextField(const QString& placeholder, const QString& text, bool secure, QWidget* parent)
    : FieldBox(placeholder, text, secure ? Kind::revealable : Kind::plain, parent), secure_(secure) {
  if (!secure_) return;
  eye_ = new PasswordEye(this);
  static_cast<QHBoxLayout*>(layout())->addWidget(eye_);
  connect(eye_, &QAbstractButton::clicked, this, [this](bool checked) { setRevealed(checked); });
  setRevealed(false);
}

QAbstractButton* LookTextField::revealButton() const { return eye_; }

QString LookTextField::revealHelp() const {
  return reveal_ ? L::translate(QStringLiteral("隐藏密码")) : L::translate(QStringLiteral("显示密码"));
}

QString LookTextField::revealSymbol() const {
  return reveal_ ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

void LookTextField::setRevealed(bool reveal) {
  if (!secure_) return;
  const bool changed = reveal != reveal_;
  reveal_ = reveal;
  // Only the echo mode changes: the same edit keeps the typed text.
  lineEdit()->setEchoMode(reveal_ ? QLineEdit::Normal : QLineEdit::Password);
  // Qt tells a reader that the eye is checked or not.
  eye_->setChecked(reveal_);
  eye_->setToolTip(ToolTip::plain(revealHelp()));
  eye_->update();
  if (!changed) return;
  // A reader that met a password field keeps reading it as one: the field it
  // meets next is a plain text while it shows its text, a password again
  // once masked.
  Accessibility::roleChanged(lineEdit());
}

BoxField::BoxField(const QString& placeholder, const QString& text, bool secure, QWidget* parent)
    : FieldBox(placeholder, text, secure ? Kind::secure : Kind::plain, parent) {}

PlainField::PlainField(const QString& placeholder, const QString& text, QWidget* parent)
    : FieldBox(placeholder, text, Kind::plain, parent) {}
