#include "shell/RootView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/CoreError.h"
#include "model/AppEvents.h"
#include "shell/DialogHost.h"
#include "shell/MainView.h"
#include "shell/PlaceholderPage.h"
#include "shell/SplashView.h"
#include "shell/ToastPanel.h"
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/page/TabStops.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QPainter>

namespace {

// The line under the unreachable screen's detail. The core link's own
// "无法连接核心，请重新打开程序" already says what to do; any other detail
// (a core that answers with an error, a reply that does not read) or none
// at all leaves the user without a next step, which the hint gives.
std::optional<QString> unreachableHint(const QString& detail) {
  if (detail == CoreError::unreachable().message) return std::nullopt;
  return L::translate("如果一直停在这里，请重新安装本软件");
}

}  // namespace

RootView::RootView(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("RootView"));
  setMinimumSize(760, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  dialogs_ = new DialogHost(m_, this);
  dialogs_->setFocusFallback([this] { focusContent(); });
  toast_ = new ToastPanel(this);
  connect(&m_, &AppModel::phaseChanged, this, &RootView::refresh);
  // Toasts float above the dialog, which raises itself when it opens.
  connect(&m_, &AppModel::dialogChanged, this, [this] {
    toast_->raise();
    coverForReader();
  });
  connect(AppEvents::instance(), &AppEvents::languageChanged, this, &RootView::retranslate);
  refresh();
}

void RootView::refresh() {
  const AppModel::Phase& phase = m_.phase();
  if (shownKind_ == phase.kind && content_) {
    // The unreachable splash follows the latest error text.
    if (phase.kind == AppModel::Phase::unreachable) {
      if (auto* splash = qobject_cast<SplashView*>(content_.data())) {
        splash->set(L::translate("正在连接核心…"), phase.message, unreachableHint(phase.message));
      }
    }
    return;
  }
  QWidget* next = nullptr;
  switch (phase.kind) {
    case AppModel::Phase::starting:
      next = new SplashView(m_, L::translate("正在启动…"));
      break;
    case AppModel::Phase::unreachable:
      // The note names the program the same way the error texts do.
      next = new SplashView(m_, L::translate("正在连接核心…"), phase.message,
                            unreachableHint(phase.message));
      break;
    case AppModel::Phase::auth:
      next = m_.features.authView ? m_.features.authView() : new PlaceholderPage(L::key("登录"));
      break;
    case AppModel::Phase::main:
      next = new MainView(m_);
      break;
  }
  // The core answers again: the screen it leads to (the sign-in, the main
  // window) is told by its title, so that a reader knows the window is back
  // and not merely that the focus moved.
  const bool recovered =
      shownKind_ == AppModel::Phase::unreachable &&
      (phase.kind == AppModel::Phase::auth || phase.kind == AppModel::Phase::main);
  shownKind_ = phase.kind;
  // The new content takes the focus from the old one before that hides (and
  // Qt passes it on to whatever follows in its chain), unless a dialog holds it.
  QWidget* focus = window()->focusWidget();
  const bool handOver = !TabStops::holds(dialogs_, focus);
  QPointer<QWidget> old = content_;
  content_ = next;
  layout()->addWidget(next);
  next->show();
  if (handOver) focusContent();
  if (old) {
    old->hide();
    old->deleteLater();
  }
  if (recovered) Accessibility::announceTitle(next);
  dialogs_->raise();
  toast_->raise();
}

// After signing in, the home page's first control has the focus, not the
// sidebar: the keyboard starts where the work is. The sign-in screen places
// the focus itself.
void RootView::focusContent() {
  if (auto* main = qobject_cast<MainView*>(content_.data())) {
    main->focusPage();
  } else if (shownKind_ != AppModel::Phase::auth) {
    TabStops::focusFirst(content_);
  }
}

// The page under an open dialog leaves the reader's tree (see the window's
// accessible interface) and comes back when the dialog ends.
void RootView::coverForReader() {
  const bool covered = dialogs_->dialogView() != nullptr;
  if (covered == coveredForReader_) return;
  coveredForReader_ = covered;
  if (!content_ || !Accessibility::listening()) return;
  QAccessibleEvent event(content_.data(), covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
  Accessibility::send(event);
}

void RootView::retranslate() {
  // The sign-in screen translates its own texts in place, so what was typed
  // stays. Any other content is built again in the new language: the same
  // page and sub-page, as the model holds them. The dialog host is not part
  // of it, so an open dialog stays open; the old content goes away with its
  // timers and drops the answers of its tasks still in flight.
  if (shownKind_ == AppModel::Phase::auth && m_.features.authView) return;
  shownKind_.reset();
  refresh();
}

void RootView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  dialogs_->setGeometry(rect());
}

void RootView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
