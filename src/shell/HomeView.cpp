#include "shell/HomeView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "shell/ConnectionCard.h"
#include "shell/NodesArea.h"
#include "shell/NodesHeader.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/page/ShownRefresh.h"
#include "ui/page/TabStops.h"

#include <QBoxLayout>
#include <QPainter>

HomeView::HomeView(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("HomeView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 20);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  auto* title = Accessibility::heading(new TextLine(24, QFont::DemiBold, Theme::text, this));
  title->setText(L::translate("连接"));
  header->addWidget(title, 0, Qt::AlignVCenter);
  header->addStretch(1);
  // Without the support layer the bell has nowhere to go.
  bell_ = new IconCircleButton(QStringLiteral("bell"), L::translate("公告"), false, [this] {
    if (m_.features.noticesPage) m_.push(m_.features.noticesPage);
  }, this);
  support_ = new IconCircleButton(QStringLiteral("headphones"), L::translate("联系客服"), false,
                                  [this] { m_.openSupport(); }, this);
  header->addWidget(bell_, 0, Qt::AlignVCenter);
  header->addWidget(support_, 0, Qt::AlignVCenter);
  column->addLayout(header);
  column->addSpacing(16);

  card_ = new ConnectionCard(m_, this);
  column->addWidget(card_);
  // Signed in, the keyboard starts where the page's one action is.
  TabStops::markEntry(card_->powerButton());
  // The banner shows itself, with its own gap above, only while an order
  // awaits payment.
  if (m_.features.pendingOrderBanner) {
    banner_ = m_.features.pendingOrderBanner(this);
    column->addWidget(banner_);
  }
  column->addSpacing(20);
  header_ = new NodesHeader(m_, this);
  column->addWidget(header_);
  column->addSpacing(10);
  area_ = new NodesArea(m_, this);
  column->addWidget(area_, 1);

  // The unread count lives in the page cache, which announces itself.
  (new ShownRefresh(this, [this] { refresh(); }))->on(&m_, &AppModel::changed);
  refresh();
}

qint64 HomeView::unreadCount(const AppModel& m) {
  if (const auto count = m.memo<int>(QStringLiteral("unreadNotices"))) return *count;
  return m.memo<qint64>(QStringLiteral("unreadNotices")).value_or(0);
}

bool HomeView::bellDot(const AppModel& m) {
  return unreadCount(m) > 0;
}

// The dot says what the name says to a reader: how many notices are unread.
QString HomeView::bellName(const AppModel& m) {
  const qint64 unread = unreadCount(m);
  return unread > 0 ? L::format("公告，%d 条未读", unread) : L::translate("公告");
}

void HomeView::refresh() {
  bell_->setDot(bellDot(m_));
  const QString name = bellName(m_);
  if (bell_->accessibleName() == name) return;
  bell_->setAccessibleName(name);
  Accessibility::nameChanged(bell_);
}

void HomeView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once per sign-in: the slot returns at once after its first run.
  if (m_.features.refreshUnreadOnce) m_.features.refreshUnreadOnce();
}

void HomeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
