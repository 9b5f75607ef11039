#pragma once

#include "model/AppModel.h"
#include "shell/SignalBridge.h"

#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class RootView;
class ToastPanel;

// The main window: the root view, the main menu bar and its saved frame.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  using QMainWindow::QMainWindow;
  std::function<bool()> onClose;  // answers whether the close goes ahead as a hide

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// Owns everything the shell shows outside the window content: the main
// window, the tray item and its menu, the main menu and the toast panel; runs
// the launch sequence and the one way of quitting. The model comes from the
// composition root, which outlives the delegate.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // Whether a tray host exists; asked of the system when absent.
    std::optional<bool> trayAvailable;
    // Ends the process after the quit request; QCoreApplication::exit(0) when unset.
    std::function<void()> exit;
  };

  explicit AppDelegate(AppModel& model, Options options = {});
  ~AppDelegate() override;

  // The compiled-in id, else YARVO_TENANT (empty allowed), else "demo".
  static QString tenantID();
  static QString tenantIDFrom(const QString& compiled, const std::optional<QString>& environment);

  // The launch sequence, in the order the platform would call it.
  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();
  // Reopen (a second launch, a task-bar click): shows the window.
  void applicationShouldHandleReopen();
  void applicationDidBecomeActive();

  // Creates the main window once and brings it to the front every time.
  void showWindow();
  void windowWillClose();

  // Every way of quitting ends here: the core is told to quit (3 s at most,
  // answer and error ignored), then the process ends.
  void applicationShouldTerminate();
  // Sends the quit request unless this process already did.
  void sendQuitOnce();
  // What the termination signals' watchdog does for a main thread too busy
  // to take a request: the quit request to this model's core, sent from the
  // watchdog's thread within the time left.
  SignalBridge::Backstop terminationBackstop() const;

  AppModel* model() const { return model_; }
  MainWindow* window() const { return window_; }
  RootView* rootView() const;
  // Both exist only when a tray host does.
  QSystemTrayIcon* statusItem() const { return statusItem_; }
  QMenu* statusMenu() const { return statusMenu_; }
  bool trayAvailable() const { return trayAvailable_; }
  bool quitSent() const { return quitSent_; }

  // --- Tray item ---------------------------------------------------------------
  void setupStatusItem();
  void updateStatusItem();
  // Refills the tray menu from the model; it runs as the menu opens.
  void menuNeedsUpdate(QMenu* menu);
  QImage statusIcon() const { return statusIcon_; }
  QString statusToolTip() const;
  // The rate line: "↓ 1.2 MB/s    ↑ 30 KB/s".
  static QString rateLine(double down, double up);
  static QString headerStateLine(const AppModel& m);

  // --- Main menu ---------------------------------------------------------------
  void buildMainMenu();
  // Enabled state, check marks and titles of an item that serves the delegate.
  bool validateMenuItem(QAction* item);
  void validateMenus();
  // The application name of the main menu: the build's display name.
  QString menuAppName() const;
  QAction* mainMenuAction(const QString& kind, const QString& data = QString()) const;

  // --- Actions -----------------------------------------------------------------
  void toggleConnect();
  void testLatency();
  void pickNode(const QString& tag);
  void pickMode(const QString& mode);
  void openWindow();
  void showAbout();
  void showSettings();
  void goToPage(const QString& raw);

  // --- Toasts ------------------------------------------------------------------
  void showToast(const std::optional<QString>& text);

 private:
  QAction* addDelegateItem(QMenu* menu, const QString& title, const QString& kind,
                           const QString& data = QString(),
                           const QKeySequence& key = QKeySequence());
  void trigger(QAction* action);
  void watchSignals();
  void saveFrame();
  ToastPanel* toastPanel() const;

  Options options_;
  AppModel* model_;
  QPointer<MainWindow> window_;
  QSystemTrayIcon* statusItem_ = nullptr;
  QMenu* statusMenu_ = nullptr;
  bool trayAvailable_ = false;
  qint64 templateFrom_ = 0;
  std::optional<QImage> templateIcon_;
  QImage statusIcon_;
  std::optional<QString> lastToast_;
  bool quitSent_ = false;
  bool terminating_ = false;
  bool launched_ = false;
  bool iconUpdatePending_ = false;
  bool validatePending_ = false;
};
