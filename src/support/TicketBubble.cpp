#include "support/TicketBubble.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "support/TicketText.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/UnevenRoundedRectangleCompat.h"
#include "ui/text/SelectableParagraph.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kMaxBubbleWidth = 400;
}  // namespace

// The bubble: its text on the uneven rounded shape, filled and outlined.
class TicketBubble::Box : public QWidget {
 public:
  Box(bool mine, SelectableParagraph* text) : mine_(mine) {
    setMaximumWidth(kMaxBubbleWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 9, 12, 9);
    layout->addWidget(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape =
        UnevenRoundedRectangleCompat{mine_}.path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillPath(shape, mine_ ? Theme::accentSoft() : Theme::surface());
    p.setPen(QPen(Theme::border(), 1));
    p.drawPath(shape);
  }

 public:
  void setMine(bool mine) {
    if (mine == mine_) return;
    mine_ = mine;
    update();
  }

 private:
  bool mine_;
};

QWidget* TicketBubble::bubble() const {
  return bubble_;
}

QMargins TicketBubble::ringMargins() {
  constexpr int ring = int(FocusRing::kWidth + FocusRing::kGap);
  // The sender line's glyphs reach the top of their line: a little more room.
  return {ring, ring + 2, ring, ring};
}

QString TicketBubble::labelText(const TicketMessage& message) {
  const QString who = TicketText::mine(message) ? L::translate(QStringLiteral("我"))
                                                : L::translate(QStringLiteral("客服"));
  return who + QStringLiteral(" · ") + Format::shortDate(message.created_at);
}

TicketBubble::TicketBubble(const TicketMessage& message, QWidget* parent)
    : QWidget(parent), mine_(true) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(ringMargins());
  column->setSpacing(4);

  label_ = new TextLabel(QString(), 11, QFont::Normal, Theme::secondary);
  auto* labelRow = new QHBoxLayout;
  labelRow->setContentsMargins(2, 0, 2, 0);
  labelRow->addWidget(label_);
  column->addLayout(labelRow);

  text_ = new SelectableParagraph(QString(), 13, Theme::text);
  // A click still selects and copies; Tab goes past the messages to the
  // reply, not through every one of them.
  text_->setFocusPolicy(Qt::ClickFocus);
  bubble_ = new Box(true, text_);
  // The bubble keeps to its edge and wraps at its own width; the rest of the
  // row stays free.
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  row_->addWidget(bubble_);
  row_->addStretch(1);
  column->addLayout(row_);
  setMessage(message);
}

void TicketBubble::setMessage(const TicketMessage& message) {
  if (shown_ == message) return;
  shown_ = message;
  const bool mine = TicketText::mine(message);
  label_->setText(labelText(message));
  label_->setAlignment((mine ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  text_->setText(message.message.value_or(QString()));
  if (mine == mine_) return;
  mine_ = mine;
  bubble_->setMine(mine_);
  // The free side takes the rest of the row.
  while (QLayoutItem* item = row_->takeAt(0)) delete item;
  if (!mine_) row_->addStretch(1);
  row_->addWidget(bubble_);
  if (mine_) row_->addStretch(1);
}
