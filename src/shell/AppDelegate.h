#pragma once

#include "base/L.h"
#include "model/AppModel.h"
#include "shell/SignalBridge.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
  // Where a window of `size` goes on a screen whose free area is `available`:
  // centred, then moved back inside the area, its top-left corner (and so its
  // title and menu bar) first when it is larger than the area.
  static QPoint placeIn(const QSize& size, const QRect& available);

  // The launch sequence, in the order the platform would call it.
  void applicationWillFinishLaunching();
  void applicationDidFinishLaunching();
  // Reopen (a second launch, a task-bar click): shows the window.
  void applicationShouldHandleReopen();
  // A later start of the program handed over its arguments (and the
  // desktop's activation token): reopens, unless it was a launch at login.
  void applicationOpenedAgain(const QStringList& arguments, const QString& activationToken);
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

  bool eventFilter(QObject* watched, QEvent* event) override;

  AppModel* model() const { return model_; }
  MainWindow* window() const { return window_; }
  RootView* rootView() const;
  // Both exist only when a tray host does.
  QSystemTrayIcon* statusItem() const { return statusItem_; }
  QMenu* statusMenu() const { return statusMenu_; }
  bool trayAvailable() const { return trayAvailable_; }
  bool quitSent() const { return quitSent_; }
  // Another instance may be running on the same core, as when the
  // one-instance check could not run: ending this program then leaves the
  // core running, by every way of quitting. Set before terminationBackstop().
  void setCoreShared() { coreShared_ = true; }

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

  // The most entries the node submenu, or any menu under it, holds. A longer
  // node list is split into runs of neighbouring nodes, each a submenu named
  // by its first and last node and filled as it is about to show (runs of
  // runs past kNodesPerMenu squared), so no opening lays out or paints more
  // than this many entries.
  static constexpr qsizetype kNodesPerMenu = 200;
  // The runs, [first, end) each, that a menu over the nodes [begin, end)
  // holds; none when it holds at most `most` nodes, which it lists itself.
  // Each run is as long as it must be for the menu to hold at most `most`.
  static QList<std::pair<qsizetype, qsizetype>> nodeRuns(qsizetype begin, qsizetype end,
                                                         qsizetype most = kNodesPerMenu);

  // --- Main menu ---------------------------------------------------------------
  void buildMainMenu();
  // Enabled state, check marks and titles of an item that serves the delegate.
  bool validateMenuItem(QAction* item);
  // The items of the main menu are validated as their menu opens, not on
  // every change of the model; while the menus are closed every item that
  // serves the delegate stays enabled, since Qt fires the shortcut of an
  // enabled action only, and trigger() validates it then.
  void validateMenu(QMenu* menu);
  void validateMenus();
  void armShortcuts(QMenu* menu);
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
  // What the tray's node submenu is filled from.
  struct NodeMenuSource {
    QList<NodeMeta> nodes;
    L::Lang language = L::Lang::zh;
    QRgb ink = 0;
    bool operator==(const NodeMenuSource&) const = default;
  };

  QAction* addDelegateItem(QMenu* menu, const QString& title, const QString& kind,
                           const QString& data = QString(),
                           const QKeySequence& key = QKeySequence());
  void trigger(QAction* action);
  // The tray icon for the current logo template, ink and state.
  QImage statusImage(const QColor& ink, bool dimmed) const;
  // The tray menu's node submenu, kept or made anew, with its title current.
  // A new one is empty until it is about to show: then fillNodeMenu fills it
  // from the node menu members below. Its checks and latencies follow the
  // model once it is filled (updateNodeItems).
  QMenu* nodeMenu(QMenu* parent);
  QMenu* emptyNodeMenu(QMenu* parent);
  // Lets the node submenu go, to be freed once the events in hand are done.
  void retireNodeMenu();
  void fillNodeMenu();
  // Puts the nodes [begin, end) of the list the submenu was made from into
  // menu: one entry each, or the runs that hold them.
  void fillNodeRun(QMenu* menu, qsizetype begin, qsizetype end);
  // A node's entry, owned by menu and not yet in it; the nodes [begin, end).
  QAction* nodeAction(QMenu* menu, const QString& tag, const QString& title,
                      const std::optional<QString>& region);
  QList<QAction*> nodeActions(QMenu* menu, qsizetype begin, qsizetype end);
  // Adds to menu the entry of a run, the nodes [begin, end), and returns it.
  QAction* addNodeRun(QMenu* menu, qsizetype begin, qsizetype end);
  void updateNodeItems();
  void updateNodeItemsIn(QMenu* menu, const QList<qsizetype>& chosenAt, bool relabel, bool recheck);
  // Validates the entries of the node submenu and of its filled runs.
  void validateNodeMenu(QMenu* menu);
  // What decides which items the tray menu holds.
  struct StatusMenuShape {
    bool main = false;
    bool connected = false;
    qint64 logo = 0;
    bool operator==(const StatusMenuShape&) const = default;
  };
  StatusMenuShape statusMenuShapeNow() const;
  // What the node submenu would be filled from now.
  NodeMenuSource nodeMenuSourceNow() const;
  // The tray menu's first line: the name and the state side by side.
  static QString headerTitle(const AppModel& m);
  // New state that arrives while the tray menu is open shows in it whole.
  // Its items are brought up to date where they stand (the keyboard stays
  // where it is), another node list makes a new node submenu in the old
  // one's place, and a change of the items themselves (another phase, the
  // rate line, the logo) fills the menu again as at its opening. An open
  // node submenu keeps its place: what would replace it waits until it closes.
  void refreshOpenStatusMenu();
  void refreshOpenStatusMenuInPlace();
  void refreshOpenStatusMenuSoon();
  // Tells the model whether the window is on screen: shown, neither
  // minimised nor unexposed.
  void followWindowShown();
  // The same, once the events being handled now are done (one look for many).
  void followWindowShownSoon();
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
  // What the tray icon was last made from.
  struct StatusLook {
    qint64 logo = 0;
    QRgb ink = 0;
    bool dimmed = false;
    bool operator==(const StatusLook&) const = default;
  };
  std::optional<StatusLook> shownLook_;
  // The node submenu, what it is filled from, and the latencies and choice
  // its items show.
  QPointer<QMenu> nodeMenu_;
  NodeMenuSource nodeMenuSource_;
  std::optional<QMap<QString, qint64>> nodeMenuLatency_;
  QString nodeMenuChosen_;
  // Where the chosen node stands in the list the submenu was made from (all
  // places, for a tag listed twice); a run that holds one is checked.
  QList<qsizetype> nodeMenuChosenAt_;
  // The flag of each region, drawn once for the submenu and its runs.
  QHash<QString, QIcon> nodeMenuFlags_;
  std::optional<QString> lastToast_;
  bool quitSent_ = false;
  bool coreShared_ = false;
  bool terminating_ = false;
  bool launched_ = false;
  bool iconUpdatePending_ = false;
  // Between the tray menu's aboutToShow and aboutToHide (a menu the desktop
  // draws over D-Bus is never a visible widget here).
  bool statusMenuOpen_ = false;
  StatusMenuShape statusMenuShape_;
  // A look at whether the window is on screen is on its way.
  bool windowShownQueued_ = false;
};
