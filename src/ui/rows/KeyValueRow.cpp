#include "ui/rows/KeyValueRow.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/paint/FocusRing.h"
#include "ui/text/TextLabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QPainter>

KeyValueRow::KeyValueRow(const QString& key, const QString& value, Paint::Color color, bool bold, double size,
                         QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 10);
  row->setSpacing(12);
  auto* keyLabel = new TextLabel(key, 12, QFont::Normal, Theme::secondary);
  keyLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(keyLabel);
  value_ = new TextLabel(value, size, bold ? QFont::DemiBold : QFont::Medium, std::move(color));
  value_->setElide(Qt::ElideMiddle);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  value_->setMinimumWidth(0);
  row->addWidget(value_, 1);
}

// The value is there to be copied (order numbers, amounts), whole even when
// cut. The menu pops up and returns at once: a nested event loop would let
// the main thread's tasks resume in another order.
void KeyValueRow::contextMenuEvent(QContextMenuEvent* event) {
  if (!value_->geometry().contains(event->pos())) return;
  auto* menu = new ThemedMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QString text = value_->text();
  menu->addAction(L::translate(QStringLiteral("复制")), [text] { QGuiApplication::clipboard()->setText(text); });
  menu->popup(event->globalPos());
}

namespace {
// The chosen tile's check mark in its top right corner, far enough in to
// stay clear of the 2-point border where the corner curves (the short tiles
// of the payment methods are mostly corner), and the room the content leaves
// for it.
constexpr double kBadge = 12, kBadgeInset = 6;
constexpr int kMarkRoom = 8;
}  // namespace

SelectTile::SelectTile(bool selected, double minWidth, std::function<void()> action, QWidget* content,
                       QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
  auto* box = new QHBoxLayout(this);
  // The right edge keeps clear of the chosen tile's check mark, chosen or
  // not, so that a tile keeps its size as the choice moves.
  box->setContentsMargins(12, 10, 12 + kMarkRoom, 10);
  box->setSpacing(0);
  if (content) {
    box->addWidget(content, 1, Qt::AlignLeft);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  setMinimumWidth(int(minWidth));
  FocusRing::attach(this, 10);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  if (action) connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

void SelectTile::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
  QAccessible::State changed;
  changed.checked = true;
  Accessibility::stateChanged(this, changed);
}

QRectF SelectTile::markRect(const QRectF& tile) {
  return {tile.right() - kBadgeInset - kBadge, tile.top() + kBadgeInset, kBadge, kBadge};
}

QSize SelectTile::sizeHint() const { return layout()->sizeHint().expandedTo(minimumSize()); }

QSize SelectTile::minimumSizeHint() const { return layout()->minimumSize().expandedTo(minimumSize()); }

void SelectTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF r = rect();
  Paint::fill(p, r, 10, selected_ ? Theme::accentSoft() : Theme::surface());
  // Drawn inside the edge: the border never leaves the tile.
  Paint::stroke(p, r, 10, selected_ ? Theme::primary() : Theme::controlBorder(), selected_ ? 2 : 1);
  if (!selected_) return;
  // The chosen tile also carries a check mark in its corner, so that it
  // looks different from a tile that only has the keyboard's focus ring.
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF badge = markRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::primary());
  p.drawEllipse(badge);
  Paint::icon(p, badge, QStringLiteral("checkmark"), 7, Theme::onPrimary(), Icon::Weight::Bold);
}
