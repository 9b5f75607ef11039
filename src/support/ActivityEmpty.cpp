/*
 * Fills the body of a card from top to bottom, once, in the constructor: a badge that paints
 * itself, the two labels and, when an action label is given, the button.
 */
#include "support/ActivityEmpty.h"

#include "base/Theme.h"
#include "ui/controls/StyledButton.h"
#include "ui/paint/Paint.h"
#include "ui/text/TextLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kBadge = 46;
constexpr double kGlyph = 18;
}  // namespace

// The icon on its filled circle.
class ActivityEmpty::Badge : public QWidget {
 public:
  // The fixed size is square, so the ellipse drawn into rect() is a circle 46 pixels wide.
  explicit Badge(QString icon) : icon_(std::move(icon)) { setFixedSize(kBadge, kBadge); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without this the painter's default pen would draw an outline round the disc.
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::iconBg());
    p.drawEllipse(rect());
    Paint::icon(p, rect(), icon_, kGlyph, Theme::iconInk());
  }

 private:
  QString icon_;
};

ActivityEmpty::ActivityEmpty(const QString& icon, const QString& title, const QString& text,
                             std::optional<QString> action, std::function<void()> onAction,
                             QWidget* parent)
    : Card(16, parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QVBoxLayout* stack = body();
  stack->setContentsMargins(24, 48, 24, 48);
  stack->setSpacing(10);
  stack->addWidget(new Badge(icon), 0, Qt::AlignHCenter);
  title_ = new TextLabel(title, 15, QFont::DemiBold, Theme::text);
  title_->setAlignment(Qt::AlignCenter);
  stack->addWidget(title_);
  text_ = new TextLabel(text, 13, QFont::Normal, Theme::secondary);
  text_->setMode(TextLabel::Mode::wrap);
  text_->setAlignment(Qt::AlignHCenter);
  stack->addWidget(text_);
  // Without a label button_ keeps its null and onAction is dropped. The test is for presence: a
  // label that is present but empty still makes a button.
  if (!action) return;
  stack->addSpacing(4);
  button_ = new StyledButton(*action, GhostButtonStyle{true}, std::move(onAction));
  stack->addWidget(button_, 0, Qt::AlignHCenter);
}
