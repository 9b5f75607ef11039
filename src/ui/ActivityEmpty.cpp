/*
 * Builds a placeholder card once, in its constructor, as a column of icon disc, title, wrapped
 * text and optional button. The labels hold the texts, and the getters read them back from there.
 */
#include "ui/ActivityEmpty.h"

#include "base/Theme.h"
#include "ui/Paint.h"
#include "ui/StyledButton.h"
#include "ui/TextLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The icon on its 46-point circle.
class IconDisc : public QWidget {
 public:
  explicit IconDisc(const QString& icon) : icon_(icon) { setFixedSize(46, 46); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Theme colours are asked for at each paint, so a repaint is enough to follow a change of
    // appearance.
    p.setBrush(Theme::iconBg());
    p.drawEllipse(rect());
    Paint::icon(p, rect(), icon_, 18, Theme::iconInk());
  }

 private:
  QString icon_;
};

}  // namespace

ActivityEmpty::ActivityEmpty(const QString& icon, const QString& title, const QString& text,
                             std::optional<QString> action, std::function<void()> onAction,
                             QWidget* parent)
    : Card(16, parent) {
  // Takes the width its parent offers, while the height follows the content.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  QVBoxLayout* stack = body();
  stack->setContentsMargins(24, 48, 24, 48);
  stack->setSpacing(10);
  stack->addWidget(new IconDisc(icon), 0, Qt::AlignHCenter);
  title_ = new TextLabel(title, 15, QFont::DemiBold, Theme::text);
  title_->setAlignment(Qt::AlignCenter);
  stack->addWidget(title_);
  text_ = new TextLabel(text, 13, QFont::Normal, Theme::secondary);
  text_->setMode(TextLabel::Mode::wrap);
  text_->setAlignment(Qt::AlignHCenter);
  stack->addWidget(text_);
  // The label alone decides: without one, onAction is dropped and button_ stays null, so callers
  // must check actionButton(). An empty but present label still makes a button.
  if (action) {
    stack->addSpacing(4);
    button_ = new StyledButton(*action, GhostButtonStyle{true}, std::move(onAction));
    stack->addWidget(button_, 0, Qt::AlignHCenter);
  }
}

QString ActivityEmpty::title() const { return title_->text(); }

QString ActivityEmpty::text() const { return text_->text(); }
