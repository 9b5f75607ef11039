/*
 * Stacks an icon, a title and a text in the body of a Card and adds a button when there is one to
 * offer. The public constructors of both classes end in the protected one and differ only in the
 * icon frame flag. Whether the button was made then decides what is passed to the accessibility
 * note and whether the card gets a focus ring of its own.
 */
#include "ui/page/EmptyCard.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/paint/FocusRing.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

EmptyCard::EmptyCard(const QString& icon, const QString& title, const QString& text,
                     std::optional<QString> action, std::function<void()> onAction, QWidget* parent)
    : EmptyCard(true, icon, title, text, std::move(action), std::move(onAction), parent) {}

EmptyCard::EmptyCard(bool iconFrame, const QString& icon, const QString& title, const QString& text,
                     std::optional<QString> action, std::function<void()> onAction, QWidget* parent)
    : Card(16, parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* stack = body();
  stack->setContentsMargins(24, 36, 24, 36);
  auto* symbol = new SymbolView(icon, 24, Theme::secondary);
  if (iconFrame) symbol->setFixedHeight(28);
  stack->addWidget(symbol, 0, Qt::AlignHCenter);
  stack->addSpacing(12);
  auto* titleLabel = new TextLabel(title, 16, QFont::DemiBold, Theme::text);
  titleLabel->setAlignment(Qt::AlignCenter);
  stack->addWidget(titleLabel);
  stack->addSpacing(6);
  auto* textLabel = new TextLabel(text, 12, QFont::Normal, Theme::secondary);
  textLabel->setMode(TextLabel::Mode::wrap);
  textLabel->setAlignment(Qt::AlignHCenter);
  stack->addWidget(textLabel);
  // An empty std::function tests false, so a label without a handler makes no button and button_
  // stays null. The label is tested for presence only: an empty string still makes a button.
  if (action && onAction) {
    stack->addSpacing(18);
    button_ = new StyledButton(*action, GhostButtonStyle{false}, std::move(onAction));
    stack->addWidget(button_, 0, Qt::AlignHCenter);
  }
  // Without a button, the card itself is where the keyboard and a reader
  // meet what it says.
  Accessibility::setNote(this, title, text, button_ != nullptr);
  // The 16 equals the value passed to the Card base above.
  if (!button_) FocusRing::attach(this, 16);
}

LookEmpty::LookEmpty(const QString& icon, const QString& title, const QString& text,
                     std::optional<QString> action, std::function<void()> onAction, QWidget* parent)
    : EmptyCard(false, icon, title, text, std::move(action), std::move(onAction), parent) {}
