#include "shell/MainView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/Heap.h"
#include "shell/HomeView.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellWidgets.h"
#include "shell/Sidebar.h"
#include "ui/access/Accessibility.h"
#include "ui/page/FocusMemory.h"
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

  // Lists inside leave their cells for the next stop of this walk.
  TabStops::walkInOrder(this);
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
  QWidget* to = TabStops::step(this, focus, next);
  if (!to) return QWidget::focusNextPrevChild(next);
  to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void MainView::focusPage() { TabStops::focusFirst(content_); }

void MainView::setContent(QWidget* widget, const std::any& focusBack) {
  // A page that gives way to another (an order placed, a sub-page opened or
  // left) hands the focus to the new page: a keyboard user goes on from
  // there, not from the top of the window; a page uncovered by "back" gives
  // it to the control that had it when the sub-page covered it. A page
  // chosen in the sidebar leaves the focus in the sidebar, and an open dialog
  // keeps it (the dialog gives it back when it closes). The new page takes
  // it before the old one hides, or Qt would pass it on to whatever follows
  // in its chain.
  QWidget* focus = window()->focusWidget();
  const bool handOver = !focus || (TabStops::holds(this, focus) && !TabStops::holds(sidebar_, focus));
  QPointer<QWidget> old = content_;
  content_ = widget;
  contentHost_->layout()->addWidget(widget);
  widget->show();
  const auto* mark = std::any_cast<FocusMemory::Mark>(&focusBack);
  if (handOver && !(mark && FocusMemory::restore(widget, *mark))) TabStops::focusFirst(widget);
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
  // Only back() leaves a note for the view it uncovers; taken at once, so
  // that no later change finds it.
  const std::any focusBack = m_.takeUncoveredFocus();
  if (!stack.isEmpty()) {
    const SubPage& top = stack.last();
    if (top.id == shownSubPage_ && content_) return;
    noteCoveredFocus();
    shownSubPage_ = top.id;
    shownPage_.reset();
    setContent(top.view ? top.view() : new PlaceholderPage(""), focusBack);
    tellPageFromSidebar(QString());
    return;
  }
  // navigate() announces the page also when it stays the same; the page is
  // kept unless a sub-page covered it.
  if (shownPage_ == m_.page() && content_) return;
  shownSubPage_ = QUuid();
  shownPage_ = m_.page();
  setContent(buildPage(m_, m_.page()), focusBack);
  tellPageFromSidebar(L::translate(pageTitle(m_.page())));
}

// A page chosen in the sidebar (Return on a tab, a shortcut) leaves the focus
// there: a reader is told which page it now shows.
void MainView::tellPageFromSidebar(const QString& title) {
  if (content_ && TabStops::holds(sidebar_, window()->focusWidget()))
    Accessibility::announceTitle(content_, title);
}

// A sub-page pushed over the view shown: the stack keeps where the focus was
// on that view, for "back". One that took another's place covers what that
// one covered, and the model keeps that note.
void MainView::noteCoveredFocus() {
  const QList<SubPage>& stack = m_.stack();
  const bool pushedOverPage =
      stack.size() == 1 && shownSubPage_.isNull() && shownPage_ == m_.page();
  const bool pushedOverSubPage = stack.size() >= 2 && stack[stack.size() - 2].id == shownSubPage_;
  if (!content_ || !(pushedOverPage || pushedOverSubPage)) return;
  QWidget* focus = window()->focusWidget();
  if (!TabStops::holds(content_, focus)) return;
  m_.noteCoveredFocus(FocusMemory::of(content_, focus));
}
