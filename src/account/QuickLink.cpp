#include "account/QuickLink.h"

#include "base/Theme.h"
#include "ui/controls/SymbolView.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

QuickLink::QuickLink(const QString& icon, const QString& title, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* stack = new QVBoxLayout(this);
  // Narrower than a row's inset: four tiles share half a window, and longer
  // titles (English, Japanese) would be cut.
  stack->setContentsMargins(8, 14, 8, 14);
  stack->setSpacing(4);
  stack->addWidget(new SymbolView(icon, 17, Theme::secondary), 0, Qt::AlignHCenter);
  title_ = new TextLabel(title, 13, QFont::DemiBold, Theme::text);
  title_->setAlignment(Qt::AlignCenter);
  // A longer title (English "Invitation rewards") takes a second line in the
  // narrow tiles rather than losing its end.
  title_->setMode(TextLabel::Mode::wrap);
  title_->setMaximumLines(2);
  stack->addWidget(title_);
  sub_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  sub_->setAlignment(Qt::AlignCenter);
  stack->addWidget(sub_);
  adoptChildren();
}

void QuickLink::setSub(const QString& sub, bool highlight) {
  highlight_ = highlight;
  sub_->setText(sub);
  sub_->setColor(highlight ? Paint::Color(Theme::danger) : Paint::Color(Theme::secondary));
}

QString QuickLink::title() const { return title_->text(); }

QString QuickLink::sub() const { return sub_->text(); }

QString QuickLink::shownTitle() const { return title_->shownText(); }

QString QuickLink::shownSub() const { return sub_->shownText(); }
