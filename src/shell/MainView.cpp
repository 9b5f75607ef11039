#include "shell/MainView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/Heap.h"
#include "shell/HomeView.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"
#include "ui/page/TabStops.h"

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

// Tab and Shift+Tab go through the sidebar and then the page in the order of
// their views, round and round. A page that holds the focus itself while it
// loads passes it to its first control.
bool MainView::focusNextPrevChild(bool next) {
  QWidget* focus = QApplication::focusWidget();
  while (focus && focus->focusProxy()) focus = focus->focusProxy();
  const QList<QWidget*> stops = TabStops::under(this, focus);
  const qsizetype at = focus ? stops.indexOf(focus) : -1;
  const qsizetype count = stops.size();
  if (count == 0 || (count == 1 && at == 0 && !(focus->focusPolicy() & Qt::TabFocus))) {
    return QWidget::focusNextPrevChild(next);
  }
  qsizetype to = 0;
  if (at < 0) {
    to = next ? 0 : count - 1;
  } else {
    to = (at + (next ? 1 : count - 1)) % count;
  }
  stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MainView::focusPage() { TabStops::focusFirst(content_); }

void MainView::setContent(QWidget* widget) {
  // A page that gives way to another (an order placed, a sub-page opened or
  // left) hands the focus to the new page: a keyboard user goes on from
  // there, not from the top of the window. A page chosen in the sidebar
  // leaves the focus in the sidebar, and an open dialog keeps it (the dialog
  // gives it back when it closes). The new page takes it before the old one
  // hides, or Qt would pass it on to whatever follows in its chain.
  QWidget* focus = window()->focusWidget();
  const bool handOver = !focus || (TabStops::holds(this, focus) && !TabStops::holds(sidebar_, focus));
  QPointer<QWidget> old = content_;
  content_ = widget;
  contentHost_->layout()->addWidget(widget);
  widget->show();
  if (handOver) TabStops::focusFirst(widget);
  if (old) {
    old->hide();
    old->deleteLater();
  }
  // The page's records, cells and texts are freed with it, many of them on
  // the core link's workers: the heap gives that memory back once they are.
  // The first page too: what the start read and decoded to show it is
  // given back once it has settled.
  Heap::trimSoon();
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
