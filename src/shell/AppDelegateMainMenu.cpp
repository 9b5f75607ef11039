// The main menu, the validation of every item that serves the delegate, and
// the actions of both menus.
#include "base/L.h"
#include "model/Tasks.h"
#include "shell/AboutDialog.h"
#include "shell/AppDelegate.h"
#include "shell/ShellWidgets.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/paint/ThemePalette.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#ifndef YARVO_BUNDLE_DISPLAY_NAME
#define YARVO_BUNDLE_DISPLAY_NAME "Yarvo"
#endif

namespace {

#ifdef Q_OS_MACOS
constexpr const char* kHideKey = "Ctrl+H";
#else
// An empty string gives an empty QKeySequence, which addDelegateItem takes as no shortcut at all.
constexpr const char* kHideKey = "";
#endif

// Sends an edit command to the focused widget (line edits, text edits).
void editCommand(const char* method) {
  // The slot is looked up by name at run time, so a focused widget that has no such slot is left
  // as it was, and with no focus nothing is sent.
  if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, method);
}

}  // namespace

// Fixed at build time, so the main menu can be titled without a model; the tray menu asks the
// model for its name instead.
QString AppDelegate::menuAppName() const { return QStringLiteral(YARVO_BUNDLE_DISPLAY_NAME); }

// The kind and data stored on the item are all that trigger and validateMenuItem go by. A new kind
// needs a branch in trigger, or its click does nothing, and one in validateMenuItem if it depends
// on more than the model being there.
QAction* AppDelegate::addDelegateItem(QMenu* menu, const QString& title, const QString& kind,
                                      const QString& data, const QKeySequence& key) {
  QAction* action = menu->addAction(title);
  action->setProperty("yarvoKind", kind);
  action->setData(data);
  if (!key.isEmpty()) {
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  connect(action, &QAction::triggered, this, [this, action] { trigger(action); });
  return action;
}

// Validating first also rewrites the item: Qt has already ticked a clicked mode, and the check
// goes back to the model's mode until the choice is applied.
void AppDelegate::trigger(QAction* action) {
  // Qt fires an enabled action only; the state may have moved since.
  if (!validateMenuItem(action)) return;
  const QString kind = action->property("yarvoKind").toString();
  const QString data = action->data().toString();
  if (kind == QLatin1String("toggleConnect")) toggleConnect();
  else if (kind == QLatin1String("testLatency")) testLatency();
  else if (kind == QLatin1String("pickNode")) pickNode(data);
  else if (kind == QLatin1String("pickMode")) pickMode(data.isEmpty() ? QStringLiteral("rule") : data);
  else if (kind == QLatin1String("openWindow")) openWindow();
  else if (kind == QLatin1String("showAbout")) showAbout();
  else if (kind == QLatin1String("showSettings")) showSettings();
  else if (kind == QLatin1String("goToPage")) goToPage(data);
  else if (kind == QLatin1String("quit")) applicationShouldTerminate();
  else if (kind == QLatin1String("hide")) {
    if (window_) window_->close();
  }
}

// Brings one item in line with the model and returns whether it may run. Both menus use it before
// showing an item, and trigger uses it again before acting.
bool AppDelegate::validateMenuItem(QAction* item) {
  const QString kind = item->property("yarvoKind").toString();
  if (kind.isEmpty() || kind == QLatin1String("header") || kind == QLatin1String("rates")) {
    // Edit commands, window items and separators carry no kind and keep the state they have; the
    // tray's header and rate line stay disabled as they were made.
    return item->isEnabled();
  }
  bool enabled = true;
  if (!model_) {
    enabled = false;
  } else {
    const AppModel& m = *model_;
    const bool main = m.phase() == AppModel::Phase::main;
    if (kind == QLatin1String("toggleConnect")) {
      // Only the main menu's item is retitled here; the tray menu sets its own title when it is
      // filled or refreshed.
      if (item->property("yarvoMainMenu").toBool()) {
        item->setText(toggleConnectTitle(m.connected()));
      }
      // Nodes are needed to connect but not to disconnect: connected with an empty list stays
      // enabled, disconnected with an empty list does not.
      enabled = main && !m.busy() && (m.connected() || m.hasNodes());
    } else if (kind == QLatin1String("testLatency")) {
      // An unset testing flag counts as no test running.
      enabled = main && !m.nodes().testing.value_or(false) && m.hasNodes();
    } else if (kind == QLatin1String("pickMode")) {
      item->setCheckable(true);
      item->setChecked(item->data().toString() == m.mode());
      enabled = main && !m.busy();
    } else if (kind == QLatin1String("pickNode") || kind == QLatin1String("nodes") ||
               kind == QLatin1String("nodeRun")) {
      enabled = main && !m.busy();
    }
  }
  item->setEnabled(enabled);
  return enabled;
}

// Looks at the menu's direct entries only; validateNodeMenu is the one that goes down into
// submenus.
void AppDelegate::validateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) validateMenuItem(action);
}

void AppDelegate::validateMenus() {
  if (window_ && window_->menuBar()) {
    for (QAction* top : window_->menuBar()->actions()) {
      if (top->menu()) validateMenu(top->menu());
    }
  }
}

// A disabled action ignores its shortcut. If the menu was opened while the model was busy, Ctrl+K
// would stay dead after it closed, so items are enabled again on hiding and trigger decides when
// the key comes.
void AppDelegate::armShortcuts(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (!action->property("yarvoKind").toString().isEmpty()) action->setEnabled(true);
  }
}

// Returns the first match in menu order, or null. Empty data matches any item of the kind:
// "pickMode" alone finds the rule item, with "global" the other one.
QAction* AppDelegate::mainMenuAction(const QString& kind, const QString& data) const {
  if (!window_) return nullptr;
  for (QAction* top : window_->menuBar()->actions()) {
    if (!top->menu()) continue;
    for (QAction* action : top->menu()->actions()) {
      if (action->property("yarvoKind").toString() == kind &&
          (data.isEmpty() || action->data().toString() == data)) {
        return action;
      }
    }
  }
  return nullptr;
}

// May run again: the old menus are dropped and new ones made. Titles are translated at this point,
// so another language needs another run.
void AppDelegate::buildMainMenu() {
  if (!window_) return;
  QMenuBar* bar = window_->menuBar();
  // clear() keeps the bar's menus alive: the old ones go with their titles.
  for (QAction* top : bar->actions()) {
    // Deferred, so that a menu whose own signal led here is not freed while still in use.
    if (QMenu* menu = top->menu()) menu->deleteLater();
  }
  bar->clear();
  const QString name = menuAppName();
  // These items get no kind, so validation and arming pass them by. The method name is kept as a
  // bare pointer and must outlive the item, as a string literal does.
  auto plain = [](QMenu* menu, const QString& title, const char* method, const QKeySequence& key) {
    QAction* action = menu->addAction(title);
    if (!key.isEmpty()) action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, menu, [method] { editCommand(method); });
    return action;
  };

  QMenu* app = bar->addMenu(menuText(name));
  addDelegateItem(app, menuText(L::format("关于 %s", name)), QStringLiteral("showAbout"));
  app->addSeparator();
  addDelegateItem(app, L::translate("设置…"), QStringLiteral("showSettings"), QString(),
                  QKeySequence(QStringLiteral("Ctrl+,")));
  app->addSeparator();
  // Ctrl+H is the platform's own on macOS; elsewhere programs use it for
  // other things (history, hidden files, replace).
  addDelegateItem(app, menuText(L::format("隐藏 %s", name)), QStringLiteral("hide"), QString(),
                  QKeySequence(QString::fromLatin1(kHideKey)));
  app->addSeparator();
  addDelegateItem(app, menuText(L::format("退出 %s", name)), QStringLiteral("quit"), QString(),
                  QKeySequence(QStringLiteral("Ctrl+Q")));

  QMenu* edit = bar->addMenu(L::translate("编辑"));
  plain(edit, L::translate("撤销"), "undo", QKeySequence(QStringLiteral("Ctrl+Z")));
  edit->addSeparator();
  plain(edit, L::translate("剪切"), "cut", QKeySequence(QStringLiteral("Ctrl+X")));
  plain(edit, L::translate("拷贝"), "copy", QKeySequence(QStringLiteral("Ctrl+C")));
  plain(edit, L::translate("粘贴"), "paste", QKeySequence(QStringLiteral("Ctrl+V")));
  plain(edit, L::translate("全选"), "selectAll", QKeySequence(QStringLiteral("Ctrl+A")));

  QMenu* connection = bar->addMenu(L::translate("连接"));
  // The title is a placeholder for the disconnected state; validateMenuItem sets the real one
  // through the property below.
  QAction* toggle = addDelegateItem(connection, toggleConnectTitle(false), QStringLiteral("toggleConnect"),
                                    QString(), QKeySequence(QStringLiteral("Ctrl+K")));
  toggle->setProperty("yarvoMainMenu", true);
  addDelegateItem(connection, L::translate("延迟测试"), QStringLiteral("testLatency"), QString(),
                  QKeySequence(QStringLiteral("Ctrl+T")));
  connection->addSeparator();
  QAction* rule =
      addDelegateItem(connection, L::translate("规则模式"), QStringLiteral("pickMode"), QStringLiteral("rule"));
  QAction* global =
      addDelegateItem(connection, L::translate("全局模式"), QStringLiteral("pickMode"), QStringLiteral("global"));
  rule->setCheckable(true);
  global->setCheckable(true);
  ChoiceMenu::radioGroup(connection, {rule, global});

  QMenu* go = bar->addMenu(L::translate("前往"));
  // Each second string must be one that pageFromRaw knows, or goToPage returns without doing
  // anything.
  const std::pair<const char*, const char*> pages[] = {
      {L::key("连接"), "connect"},      {L::key("商店"), "store"},
      {L::key("我的账户"), "account"},  {L::key("连接活动"), "activity"},
      {L::key("软件设置"), "settings"},
  };
  // The order of the table sets the keys: "connect" gets Ctrl+1 and "settings" Ctrl+5. A tenth
  // page would ask for Ctrl+10, which is no single key.
  int position = 1;
  for (const auto& [title, raw] : pages) {
    addDelegateItem(go, L::translate(QString::fromUtf8(title)), QStringLiteral("goToPage"),
                    QString::fromLatin1(raw), QKeySequence(QStringLiteral("Ctrl+%1").arg(position)));
    ++position;
  }

  QMenu* windows = bar->addMenu(L::translate("窗口"));
  QAction* close = windows->addAction(L::translate("关闭窗口"));
  close->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
  connect(close, &QAction::triggered, this, [this] {
    if (window_) window_->close();
  });
  QAction* minimise = windows->addAction(L::translate("最小化"));
  minimise->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
  connect(minimise, &QAction::triggered, this, [this] {
    if (window_) window_->showMinimized();
  });
  // Zoom on macOS; other desktops name it maximise, with a check mark while it is.
  QAction* zoom = windows->addAction(
      L::translate(QString::fromUtf8(L::byPlatform(L::key("缩放"), L::key("最大化")))));
  zoom->setObjectName(QStringLiteral("zoom"));
#ifndef Q_OS_MACOS
  zoom->setCheckable(true);
  // A state, not an option to tick: drawn as a dot while it holds.
  ChoiceMenu::radioGroup(windows, {zoom}, QActionGroup::ExclusionPolicy::ExclusiveOptional);
  // The window can be maximised by other means than this item, so its mark is read from the window
  // at each opening.
  connect(windows, &QMenu::aboutToShow, zoom,
          [this, zoom] { zoom->setChecked(window_ && window_->isMaximized()); });
#endif
  connect(zoom, &QAction::triggered, this, [this] {
    if (!window_) return;
    // Goes by the window's state, not by the item's check mark, which the click has just flipped.
    window_->isMaximized() ? window_->showNormal() : window_->showMaximized();
  });

  // Comes last so that every menu added above is wired; one added after this loop would be neither
  // validated nor armed.
  for (QAction* top : bar->actions()) {
    if (QMenu* menu = top->menu()) {
      connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
      connect(menu, &QMenu::aboutToHide, this, [this, menu] { armShortcuts(menu); });
      ThemePalette::followInMenu(menu);
    }
  }
}

// Checks neither phase nor busy state: trigger has done so for menu items, and a direct caller
// gets only the test for a model.
void AppDelegate::toggleConnect() {
  if (model_) Tasks::spawn(model_->toggleConnect());
}

void AppDelegate::testLatency() {
  if (model_) Tasks::spawn(model_->testLatency());
}

// An empty tag is the automatic choice. The model takes node and mode together, so the current
// mode is passed along unchanged.
void AppDelegate::pickNode(const QString& tag) {
  if (model_) Tasks::spawn(model_->applyChoice(tag, model_->mode()));
}

// The counterpart of pickNode: the selected node is kept, and none selected is passed as the empty
// tag.
void AppDelegate::pickMode(const QString& mode) {
  if (model_) Tasks::spawn(model_->applyChoice(model_->nodes().selected.value_or(QString()), mode));
}

void AppDelegate::openWindow() { showWindow(); }

void AppDelegate::showAbout() {
  showWindow();
  if (model_) model_->showDialog(AboutDialog::factory(*model_), 440, false);
}

// The window comes up in any phase, but the page changes only in the main one.
void AppDelegate::showSettings() {
  showWindow();
  if (model_ && model_->phase() == AppModel::Phase::main) model_->navigate(Page::settings);
}

void AppDelegate::goToPage(const QString& raw) {
  const std::optional<Page> page = pageFromRaw(raw);
  // An unknown page name stops here, before the window is brought up.
  if (!page) return;
  showWindow();
  if (model_ && model_->phase() == AppModel::Phase::main) model_->navigate(*page);
}
