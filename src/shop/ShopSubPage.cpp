/*
 * Builds the header row and hands it, with the caller's content, to the page scaffold.
 */
#include "shop/ShopSubPage.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/page/Headers.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ShopSubPage::ShopSubPage(AppModel& m, const QString& title, const QString& subtitle, QWidget* trailing,
                         QWidget* content, QWidget* parent)
    : PageScaffold(std::nullopt, headerRow(m, title, subtitle, trailing), content, parent) {}

QWidget* ShopSubPage::headerRow(AppModel& m, const QString& title, const QString& subtitle, QWidget* trailing) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 14);
  row->setSpacing(0);
  row->addWidget(HeaderButtons::back(m));
  row->addSpacing(14);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new TextLabel(title, 24, QFont::DemiBold, Theme::text);
  Accessibility::setHeading(heading);
  texts->addWidget(heading);
  if (!subtitle.isEmpty()) texts->addWidget(new TextLabel(subtitle, 12, QFont::Normal, Theme::secondary));
  row->addLayout(texts, 1);
  row->addSpacing(12);
  // Without a trailing view both gaps stay, so 12 + 8 = 20 pixels then separate the texts from the
  // support button.
  if (trailing) row->addWidget(trailing);
  row->addSpacing(8);
  row->addWidget(new ShopSupportButton(m));
  return header;
}
