#include "shell/AppDelegate.h"

#include "base/L.h"
#include "model/AppEvents.h"
#include "model/Appearance.h"
#include "model/LoginItem.h"
#include "shell/AppIcon.h"
#include "shell/DialogHost.h"
#include "shell/Dock.h"
#include "shell/RootView.h"
#include "shell/ToastPanel.h"
#include "ui/paint/ThemePalette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>

#ifndef YARVO_TENANT_ID
#define YARVO_TENANT_ID ""
#endif

void MainWindow::closeEvent(QCloseEvent* event) {
  if (onClose && !onClose()) {
    // Without a tray the window is the program's only face: it goes to the
    // task bar instead of away.
    event->ignore();
    showMinimized();
    return;
  }
  QMainWindow::closeEvent(event);
}

AppDelegate::AppDelegate(AppModel& model, Options options)
    : options_(std::move(options)), model_(&model) {
  Q_ASSERT(QThread::currentThread() == qApp->thread());
}

AppDelegate::~AppDelegate() {
  delete window_;
  delete statusItem_;
  delete statusMenu_;
}

QString AppDelegate::tenantIDFrom(const QString& compiled, const std::optional<QString>& environment) {
  if (!compiled.isEmpty()) return compiled;
  if (environment) return *environment;
  return QStringLiteral("demo");
}

QPoint AppDelegate::placeIn(const QSize& size, const QRect& available) {
  auto axis = [](int start, int room, int length) {
    const int centred = start + (room - length) / 2;
    return std::max(start, std::min(centred, start + room - length));
  };
  return {axis(available.x(), available.width(), size.width()),
          axis(available.y(), available.height(), size.height())};
}

QString AppDelegate::tenantID() {
  std::optional<QString> environment;
  if (qEnvironmentVariableIsSet("YARVO_TENANT")) environment = qEnvironmentVariable("YARVO_TENANT");
  return tenantIDFrom(QStringLiteral(YARVO_TENANT_ID), environment);
}

void AppDelegate::applicationWillFinishLaunching() { LoginItem::detect(); }

void AppDelegate::applicationDidFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  qApp->setQuitOnLastWindowClosed(false);

  AppModel& m = *model_;
  L::apply(m.defaults.string(QString::fromLatin1(Defaults::kLanguage)).value_or(QStringLiteral("system")));
  Appearance::apply(m.defaults.string(QString::fromLatin1(Defaults::kTheme)).value_or(QStringLiteral("system")));
  QPointer<AppDelegate> self(this);

  // The window is built first so that the main menu has its bar.
  trayAvailable_ = options_.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
  // The window and the task bar show the program's own icon until the
  // provider's logo arrives.
  QApplication::setWindowIcon(AppIcon::standard());
  connect(AppEvents::instance(), &AppEvents::languageChanged, this, [self] {
    if (self) self->buildMainMenu();
  });
  setupStatusItem();

  // Without a tray host a quiet launch at login would leave no way in.
  if (LoginItem::launchedAtLogin() && trayAvailable_) {
    Dock::setVisible(false);
    m.windowVisible = false;
    followWindowShown();
  } else {
    showWindow();
  }
  buildMainMenu();
  watchSignals();

  Tasks::spawn([](QPointer<AppDelegate> delegate) -> QCoro::Task<> {
    if (!delegate || !delegate->model_) co_return;
    QPointer<AppModel> model(delegate->model_);
    co_await model->start();
    if (!delegate || !model) co_return;
    if (LoginItem::launchedAtLogin() && model->phase() == AppModel::Phase::auth) delegate->showWindow();
  }(self));
}

void AppDelegate::watchSignals() {
  AppModel& m = *model_;
  // Deferred and coalesced: the model holds all of a poll's new values by the
  // time the icon and the menus read them, and one poll redraws them once.
  for (auto signal : {&AppModel::statusChanged, &AppModel::ratesChanged, &AppModel::busyChanged,
                      &AppModel::logoChanged, &AppModel::nodesChanged, &AppModel::phaseChanged}) {
    connect(&m, signal, this, [this] {
      if (iconUpdatePending_) return;
      iconUpdatePending_ = true;
      QMetaObject::invokeMethod(this, [this] {
        iconUpdatePending_ = false;
        updateStatusItem();
        refreshOpenStatusMenu();
      }, Qt::QueuedConnection);
    });
  }
  connect(&m, &AppModel::toastChanged, this, [this] {
    const std::optional<QString> toast = model_->toast();
    if (toast == lastToast_) return;
    lastToast_ = toast;
    showToast(toast);
  }, Qt::QueuedConnection);
  if (RootView* root = rootView()) {
    connect(root->dialogHost(), &DialogHost::sheetEnded, this,
            [this] { showToast(model_->toast()); }, Qt::QueuedConnection);
  }
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) applicationDidBecomeActive();
  });
  // Views read their colours when they paint: a new appearance repaints them.
  connect(Appearance::notifier(), &Appearance::Signals::changed, this, [this] {
    if (!window_) return;
    window_->setPalette(ThemePalette::window());
    for (QWidget* widget : window_->findChildren<QWidget*>()) widget->update();
    updateStatusItem();
  });
  // A session that ends the program from outside still tells the core.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::sendQuitOnce);
}

RootView* AppDelegate::rootView() const {
  return window_ ? qobject_cast<RootView*>(window_->centralWidget()) : nullptr;
}

ToastPanel* AppDelegate::toastPanel() const {
  RootView* root = rootView();
  return root ? root->toastPanel() : nullptr;
}

void AppDelegate::showWindow() {
  if (!model_) return;
  AppModel& m = *model_;
  if (!window_) {
    window_ = new MainWindow;
    window_->setObjectName(QStringLiteral("MainWindow"));
    // What Qt draws itself (the menu bar, check boxes) in the theme's colours.
    window_->setPalette(ThemePalette::window());
    auto* root = new RootView(m, window_);
    window_->setCentralWidget(root);
    window_->onClose = [this] {
      windowWillClose();
      return trayAvailable_;
    };
    const QByteArray frame = m.defaults.data(QString::fromLatin1(Defaults::kMainWindowFrame));
    if (frame.isEmpty() || !window_->restoreGeometry(frame)) {
      QSize size(980, 660);
      if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // A scaled screen can be smaller than the default window: the
        // window takes what the screen has, down to its own minimum, and is
        // placed from the size it really gets.
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(area.size()).expandedTo(window_->minimumSizeHint());
        window_->resize(size);
        window_->move(placeIn(window_->size(), area));
      } else {
        window_->resize(size);
      }
    }
    if (launched_) {
      // Built after the window exists when the window is made later on; the
      // launch found no window then, so this is the one connection.
      QMetaObject::invokeMethod(this, [this] {
        buildMainMenu();
        if (RootView* r = rootView()) {
          connect(r->dialogHost(), &DialogHost::sheetEnded, this,
                  [this] { showToast(model_->toast()); }, Qt::QueuedConnection);
        }
      }, Qt::QueuedConnection);
    }
  }
  window_->setWindowTitle(m.appName());
  Dock::setVisible(true);
  if (window_->isMinimized()) window_->showNormal();
  window_->show();
  window_->raise();
  window_->activateWindow();
  m.windowVisible = true;
  // Minimised, closed to the tray, unmapped or covered: the window is no
  // longer on screen (the window's own events, and its surface's).
  window_->installEventFilter(this);
  if (QWindow* surface = window_->windowHandle()) surface->installEventFilter(this);
  followWindowShown();
  m.refreshAccountIfStale();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
      // Only the window and its surface are watched. A window on its way out
      // sends Hide from its destructor: look at it once its events are done.
      followWindowShownSoon();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void AppDelegate::followWindowShownSoon() {
  if (windowShownQueued_) return;
  windowShownQueued_ = true;
  QMetaObject::invokeMethod(this, [this] {
    windowShownQueued_ = false;
    followWindowShown();
  }, Qt::QueuedConnection);
}

void AppDelegate::followWindowShown() {
  if (!model_) return;
  const QWindow* surface = window_ ? window_->windowHandle() : nullptr;
  model_->setWindowShown(window_ && window_->isVisible() && !window_->isMinimized() && surface &&
                         surface->isExposed());
}

void AppDelegate::windowWillClose() {
  saveFrame();
  if (!model_) return;
  if (trayAvailable_) {
    model_->windowVisible = false;
    Dock::setVisible(false);
  }
  showToast(std::nullopt);
}

void AppDelegate::saveFrame() {
  if (window_ && model_) {
    model_->defaults.set(QString::fromLatin1(Defaults::kMainWindowFrame), window_->saveGeometry());
  }
}

void AppDelegate::applicationShouldHandleReopen() { showWindow(); }

void AppDelegate::applicationOpenedAgain(const QStringList& arguments,
                                         const QString& activationToken) {
  // A launch at login finds the program running already: nothing to show.
  if (arguments.contains(QStringLiteral("--autostart"))) return;
  // The token of the start the user made lets the window come to the front
  // (Qt's Wayland support reads it when the window asks to be activated).
  if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
  }
  applicationShouldHandleReopen();
}

void AppDelegate::applicationDidBecomeActive() {
  if (model_) model_->refreshAccountIfStale();
}

void AppDelegate::sendQuitOnce() {
  if (quitSent_ || !model_) return;
  quitSent_ = true;
  saveFrame();
  if (coreShared_) return;
  try {
    model_->core.quit();
  } catch (...) {
    // The core may be gone already; the program ends either way.
  }
}

SignalBridge::Backstop AppDelegate::terminationBackstop() const {
  SignalBridge::Backstop backstop;
  if (!model_ || coreShared_) return backstop;
  backstop.quit = [paths = model_->core.socketPaths()](SignalBridge::Milliseconds left) {
    const int seconds = std::clamp(int(left.count() / 1000), 1, CoreClient::kQuitTimeout);
    try {
      CoreClient::quit(paths, seconds);
    } catch (...) {
      // The core may be gone already; the process ends either way.
    }
  };
  return backstop;
}

void AppDelegate::applicationShouldTerminate() {
  if (terminating_) return;
  terminating_ = true;
  sendQuitOnce();
  if (options_.exit) {
    options_.exit();
  } else {
    QCoreApplication::exit(0);
  }
}

void AppDelegate::showToast(const std::optional<QString>& text) {
  ToastPanel* panel = toastPanel();
  if (!panel) return;
  if (!text || !window_ || !window_->isVisible() || window_->isMinimized()) {
    panel->showToast(std::nullopt);
    return;
  }
  panel->showToast(text);
}
