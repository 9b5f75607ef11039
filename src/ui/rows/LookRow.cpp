/*
 * Lays out a clickable row from left to right: the icon tile, a column of texts that takes the
 * spare width, and a chevron. The action is handed to the HoverButton base, and colours are passed
 * on as functions rather than fixed values.
 */
#include "ui/rows/LookRow.h"

#include "base/Theme.h"
#include "ui/controls/SymbolView.h"
#include "ui/rows/LookRowIcon.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LookRow::LookRow(const QString& icon, const QString& title, const QString& sub, bool muted,
                 std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  // Muted changes the icon and the title only; the second line has the secondary colour either
  // way.
  icon_ = new LookRowIcon(icon, muted ? Paint::Color(Theme::secondary) : Paint::Color(Theme::link));
  row->addWidget(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new TextLabel(title, 14, QFont::DemiBold, muted ? Paint::Color(Theme::secondary) : Paint::Color(Theme::text));
  texts->addWidget(title_);
  // With an empty sub no label is created and subLabel() returns null, which callers must allow
  // for.
  if (!sub.isEmpty()) {
    sub_ = new TextLabel(sub, 12, QFont::Normal, Theme::secondary);
    // A long explanation takes a second line rather than being cut.
    sub_->setMode(TextLabel::Mode::wrap);
    sub_->setMaximumLines(2);
    texts->addWidget(sub_);
  }
  row->addLayout(texts, 1);
  row->addWidget(
      new SymbolView(QStringLiteral("chevron.right"), 12, Theme::dim, Icon::Weight::Medium));
  // Comes last, when all the child widgets exist and are in the layout.
  adoptChildren();
}
