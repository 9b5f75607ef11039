#include "shell/MainView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "shell/HomeView.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHash>

const char* MainView::pageTitle(Page page) {
  switch (page) {
    case Page::connect: return L::key("连接");
    case Page::store: return L::key("商店");
    case Page::account: return L::key("我的账户");
    case Page::activity: return L::key("连接活动");
    case Page::settings: return L::key("软件设置");
  }
  return "";
}

QWidget* MainView::buildPage(AppModel& m, Page page) {
  const Features& f = m.features;
  const Features::View* factory = nullptr;
  switch (page) {
    case Page::connect: return new HomeView(m);
    case Page::store: factory = &f.storePage; break;
    case Page::account: factory = &f.accountPage; break;
    case Page::activity: factory = &f.activityPage; break;
    case Page::settings: factory = &f.settingsPage; break;
  }
  if (factory && *factory) return (*factory)();
  return new PlaceholderPage(pageTitle(page));
}

MainView::MainView(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("MainView"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new Sidebar(m_, this);
  row->addWidget(sidebar_);
  auto* divider = new FillRect(Theme::border, this);
  divider->setFixedWidth(1);
  row->addWidget(divider);
  contentHost_ = new QWidget(this);
  auto* host = new QVBoxLayout(contentHost_);
  host->setContentsMargins(0, 0, 0, 0);
  row->addWidget(contentHost_, 1);

  connect(&m_, &AppModel::pageChanged, this, &MainView::refresh);
  connect(&m_, &AppModel::stackChanged, this, &MainView::refresh);
  refresh();
}

namespace {

bool isTabStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy();
}

// The controls under `root` that Tab reaches, in the order of the views that
// hold them: a parent's children in the order they joined it, depth first.
// Qt's own chain follows when each control joined the window, so a page
// part built later (the payment methods when their answer comes, a card
// built anew) would be reached only after the sidebar.
void collectTabStops(QWidget* root, QList<QWidget*>& out) {
  for (QObject* child : root->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || w->isHidden()) continue;
    if (isTabStop(w)) out.append(w);
    collectTabStops(w, out);
  }
}

QWidget* firstTabStop(QWidget* page) {
  QList<QWidget*> stops;
  collectTabStops(page, stops);
  return stops.isEmpty() ? nullptr : stops.first();
}

}  // namespace

// Tab and Shift+Tab go through the sidebar and then the page in the order of
// their views, round and round.
bool MainView::focusNextPrevChild(bool next) {
  QList<QWidget*> stops;
  collectTabStops(this, stops);
  if (stops.isEmpty()) return QWidget::focusNextPrevChild(next);
  QWidget* focus = QApplication::focusWidget();
  while (focus && focus->focusProxy()) focus = focus->focusProxy();
  const qsizetype at = focus ? stops.indexOf(focus) : -1;
  const qsizetype count = stops.size();
  qsizetype to = 0;
  if (at < 0) {
    to = next ? 0 : count - 1;
  } else {
    to = (at + (next ? 1 : count - 1)) % count;
  }
  stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MainView::setContent(QWidget* widget) {
  // A page that gives way to another from within (an order placed, a
  // sub-page opened or left) hands the focus to the new page: a keyboard
  // user goes on from there, not from the top of the window. A page chosen
  // in the sidebar leaves the focus in the sidebar.
  QWidget* focus = QApplication::focusWidget();
  const bool handOver = content_ && focus && content_->isAncestorOf(focus);
  if (content_) content_->deleteLater();
  if (content_) content_->hide();
  content_ = widget;
  contentHost_->layout()->addWidget(widget);
  widget->show();
  if (!handOver) return;
  if (QWidget* first = firstTabStop(widget)) {
    first->setFocus(Qt::TabFocusReason);
  } else {
    setFocus(Qt::OtherFocusReason);
  }
}

void MainView::refresh() {
  // A sign-in that ends empties the stack after the phase has left main; the
  // view is on its way out then, and a page built now would load for nobody.
  if (m_.phase() != AppModel::Phase::main) return;
  const QList<SubPage>& stack = m_.stack();
  if (!stack.isEmpty()) {
    const SubPage& top = stack.last();
    if (top.id == shownSubPage_ && content_) return;
    shownSubPage_ = top.id;
    shownPage_.reset();
    setContent(top.view ? top.view() : new PlaceholderPage(""));
    return;
  }
  // navigate() announces the page also when it stays the same; the page is
  // kept unless a sub-page covered it.
  if (shownPage_ == m_.page() && content_) return;
  shownSubPage_ = QUuid();
  shownPage_ = m_.page();
  setContent(buildPage(m_, m_.page()));
}
