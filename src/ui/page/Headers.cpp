/*
 * Builds the header rows of pages from shared pieces: round buttons from the HeaderButtons
 * factories and titles from pageTitle(), which also marks them as headings for accessibility. Each
 * header is put together entirely in its constructor. A support button or subtitle that is not
 * wanted is not created, and its accessor returns null.
 */
#include "ui/page/Headers.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/access/Accessibility.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace HeaderButtons {

IconCircleButton* back(AppModel& m) {
  // QPointer becomes null when the model is destroyed, so a click on a button that outlives it
  // does nothing.
  QPointer<AppModel> model(&m);
  auto* b = new IconCircleButton(QStringLiteral("chevron.left"), QString(), false, [model] {
    if (model) model->back();
  });
  // A function is passed rather than a string, so the translation is looked up when the help is
  // asked for, not fixed at construction.
  b->setHelpSource([] { return L::translate(QStringLiteral("返回")); });
  return b;
}

IconCircleButton* support(AppModel& m) {
  QPointer<AppModel> model(&m);
  auto* b = new IconCircleButton(QStringLiteral("headphones"), QString(), false, [model] {
    if (model) model->openSupport();
  });
  b->setHelpSource([] { return L::translate(QStringLiteral("联系客服")); });
  return b;
}

IconCircleButton* close(std::function<void()> close) {
  auto* b = new IconCircleButton(QStringLiteral("xmark"), QString(), false, std::move(close));
  b->setHelpSource([] { return L::translate(QStringLiteral("关闭")); });
  return b;
}

}  // namespace HeaderButtons

ShopSupportButton::ShopSupportButton(AppModel& m, QWidget* parent)
    : IconCircleButton(QStringLiteral("headphones"), QString(), false, {}, parent) {
  QPointer<AppModel> model(&m);
  // The base was given an empty handler, so this connection is what opens support. With the button
  // as context, it ends when the button is destroyed.
  connect(this, &QAbstractButton::clicked, this, [model] {
    if (model) model->openSupport();
  });
  setHelpSource([] { return L::translate(QStringLiteral("联系客服")); });
}

namespace {

TextLabel* pageTitle(const QString& title) {
  auto* label = new TextLabel(title, 24, QFont::DemiBold, Theme::text);
  Accessibility::setHeading(label);
  return label;
}

}  // namespace

SubPageHeader::SubPageHeader(AppModel& m, const QString& title, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 16);
  row->setSpacing(12);
  row->addWidget(HeaderButtons::back(m));
  title_ = pageTitle(title);
  // The stretch of 1 gives the title the spare width, which keeps the trailing view at the right
  // end.
  row->addWidget(title_, 1);
  if (trailing) row->addWidget(trailing);
}

LookPageHeader::LookPageHeader(AppModel& m, const QString& title, bool support, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 16);
  row->setSpacing(8);
  row->addWidget(pageTitle(title), 1);
  if (trailing) row->addWidget(trailing);
  if (support) {
    support_ = HeaderButtons::support(m);
    row->addWidget(support_);
  }
}

LookSubHeader::LookSubHeader(AppModel& m, const QString& title, const std::optional<QString>& subtitle,
                             bool support, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 16);
  // The gaps differ along this row, so they are added by hand: 14 after the back button and 12
  // before the end group, which spaces its own parts by 8.
  row->setSpacing(0);
  back_ = HeaderButtons::back(m);
  row->addWidget(back_);
  row->addSpacing(14);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(pageTitle(title));
  // A subtitle that is present but empty counts as none, so no blank line is left under the title.
  if (subtitle && !subtitle->isEmpty()) {
    subtitle_ = new TextLabel(*subtitle, 12, QFont::Normal, Theme::secondary);
    texts->addWidget(subtitle_);
  }
  // Adding the layout also makes this header the parent of the labels placed in it.
  row->addLayout(texts, 1);
  row->addSpacing(12);
  auto* end = new QHBoxLayout;
  end->setSpacing(8);
  if (trailing) end->addWidget(trailing);
  if (support) {
    support_ = HeaderButtons::support(m);
    end->addWidget(support_);
  }
  row->addLayout(end);
}
