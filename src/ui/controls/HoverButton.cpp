/*
 * Turns a widget whose label is a layout of child widgets into one button. Size questions go to
 * that layout, enter and leave events keep a flag, and painting fills the background only while
 * the flag is set. A subclass has to build its layout before it calls adoptChildren, as
 * LookHoverButton does.
 */
#include "ui/controls/HoverButton.h"

#include "base/Theme.h"
#include "ui/paint/FocusRing.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

HoverButton::HoverButton(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  FocusRing::attach(this, 10);
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

QSize HoverButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize HoverButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

bool HoverButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

int HoverButton::heightForWidth(int width) const {
  // -1 is Qt's value for a height that does not depend on the width.
  return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void HoverButton::adoptChildren() {
  // Reaches the descendants that exist at this moment, at every depth; a widget added later is not
  // touched.
  for (QWidget* child : findChildren<QWidget*>())
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HoverButton::paintEvent(QPaintEvent*) {
  if (!hover_) return;
  QPainter p(this);
  if (shape_) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape_(), Theme::accentSoft());
    return;
  }
  p.fillRect(rect(), Theme::accentSoft());
}

void HoverButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

LookHoverButton::LookHoverButton(std::function<void()> action, QWidget* content, QWidget* parent)
    : HoverButton(std::move(action), parent), content_(content) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The layout makes the content a child of this button, which lets adoptChildren find it.
  row->addWidget(content_, 1, Qt::AlignLeft);
  adoptChildren();
}
