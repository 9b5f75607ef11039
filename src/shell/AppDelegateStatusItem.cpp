// The tray item and its menu.
#include "base/Flags.h"
#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "shell/AppDelegate.h"
#include "shell/AppIcon.h"
#include "shell/LogoArt.h"
#include "shell/NodeMenuStyle.h"
#include "shell/ShellWidgets.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/controls/ChosenEntryMenu.h"
#include "ui/paint/Icon.h"
#include "ui/text/ToolTip.h"

#include <QActionGroup>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidgetAction>

#include <algorithm>

namespace {

QIcon roundedIcon(const QImage& image, QSize size, double radius) {
  QPixmap out(size * 2);
  out.setDevicePixelRatio(2);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  p.setClipPath(clip);
  p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
  p.end();
  return QIcon(out);
}

// The disabled items (the header, the rate line) read as the secondary label
// colour of the menu's own appearance: its text colour at about half strength.
// Styles draw disabled menu text etched, over a copy one pixel off in the
// palette's light colour, which looks embossed on a dark menu: that copy goes.
void plainDisabledText(QMenu* menu) {
  QPalette palette = QApplication::palette(menu);
  QColor secondary = palette.color(QPalette::Active, QPalette::WindowText);
  secondary.setAlphaF(0.55);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, secondary);
  }
  palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
  if (palette != menu->palette()) menu->setPalette(palette);
}

QString rateText(double bytesPerSecond) {
  const Format::Rate r = Format::rate(bytesPerSecond);
  return r.value + u' ' + r.unit;
}

}  // namespace

void AppDelegate::setupStatusItem() {
  if (trayAvailable_) {
    // Filled each time it opens, and only then: a long node list makes it
    // costly, and the model changes every second.
    // Opened by a click; a key that opens the node submenu opens it on the
    // chosen node.
    statusMenu_ = new ChosenEntryMenu(ChosenEntryMenu::Opens::asQtDoes);
    statusMenu_->setObjectName(QStringLiteral("StatusMenu"));
    connect(statusMenu_, &QMenu::aboutToShow, this, [this] {
      statusMenuOpen_ = true;
      menuNeedsUpdate(statusMenu_);
      if (model_) statusMenuShape_ = statusMenuShapeNow();
    });
    connect(statusMenu_, &QMenu::aboutToHide, this, [this] { statusMenuOpen_ = false; });
    statusItem_ = new QSystemTrayIcon(this);
    statusItem_->setContextMenu(statusMenu_);
    connect(statusItem_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                showWindow();
            });
  }
  // The tray shows an item only with its icon.
  updateStatusItem();
  if (statusItem_) statusItem_->show();
}

QString AppDelegate::rateLine(double down, double up) {
  return QStringLiteral("↓ ") + rateText(down) + QStringLiteral("    ↑ ") + rateText(up);
}

QString AppDelegate::statusToolTip() const {
  if (!model_) return {};
  const AppModel& m = *model_;
  QString tip = m.appName() + QStringLiteral(" · ") +
                (m.connected() ? L::translate("已连接") : L::translate("未连接"));
  if (m.connected()) tip += u'\n' + rateLine(m.downRate(), m.upRate());
  // The name comes from the core: it must read as it is, never as markup.
  return ToolTip::plain(tip);
}

void AppDelegate::updateStatusItem() {
  if (!model_) return;
  AppModel& m = *model_;
  const QImage& logo = m.logo();
  if (!logo.isNull() && logo.cacheKey() != templateFrom_) {
    templateFrom_ = logo.cacheKey();
    templateIcon_ = LogoArt::menuBarTemplate(logo, 18);
    QApplication::setWindowIcon(AppIcon::fromLogo(logo));
  }
  // Without a tray the icon is never seen.
  if (!statusItem_) return;
  // The tray draws what it is given: the template is tinted in the text
  // colour of the desktop and dimmed while the tunnel is down. Each poll
  // announces the state again; the tray hears of it only when it changes.
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  const bool dimmed = !m.connected() && !m.busy();
  const StatusLook look{templateIcon_ ? templateFrom_ : 0, ink.rgba(), dimmed};
  if (look != shownLook_) {
    shownLook_ = look;
    statusIcon_ = statusImage(ink, dimmed);
    statusItem_->setIcon(QIcon(QPixmap::fromImage(statusIcon_)));
  }
  const QString tip = statusToolTip();
  if (tip != statusItem_->toolTip()) statusItem_->setToolTip(tip);
}

QImage AppDelegate::statusImage(const QColor& ink, bool dimmed) const {
  QImage base;
  if (templateIcon_) {
    base = LogoArt::tinted(*templateIcon_, ink);
  } else {
    base = Icon::pixmap(QStringLiteral("shield.lefthalf.filled"), 18, ink, 2.0).toImage();
  }
  if (dimmed && !base.isNull()) {
    QImage faded(base.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(0.45);
    p.drawImage(0, 0, base);
    p.end();
    faded.setDevicePixelRatio(base.devicePixelRatio());
    base = faded;
  }
  return base;
}

QString AppDelegate::headerStateLine(const AppModel& m) {
  QString line = m.connected() ? L::translate("已连接") : L::translate("未连接");
  if (!m.connected()) return line;
  if (const QString chosen = m.chosenNode(); !chosen.isEmpty())
    return line + QStringLiteral(" · ") + Format::displayName(chosen);
  if (const auto shown = m.autoShown()) return line + QStringLiteral(" · ") + Format::displayName(shown->tag);
  return line;
}

void AppDelegate::menuNeedsUpdate(QMenu* menu) {
  if (!menu) return;
  // clear() leaves submenus alive: the node submenu goes with the old items,
  // unless it is kept for the next opening.
  for (QAction* action : menu->actions()) {
    if (QMenu* sub = action->menu(); sub && sub != nodeMenu_) sub->deleteLater();
  }
  menu->clear();
  // After the entries: an entry outliving its group would call back into it.
  qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
  // Read each time it opens: the desktop's appearance may have changed.
  plainDisabledText(menu);
  if (!model_) return;
  AppModel& m = *model_;
  const bool main = m.phase() == AppModel::Phase::main;
  const bool connected = m.connected();
  if (!main) retireNodeMenu();

  QAction* header = menu->addAction(headerTitle(m));
  header->setProperty("yarvoKind", QStringLiteral("header"));
  QFont headerFont = header->font();
  headerFont.setWeight(QFont::DemiBold);
  header->setFont(headerFont);
  header->setEnabled(false);
  if (!m.logo().isNull()) header->setIcon(roundedIcon(m.logo(), QSize(28, 28), 7));

  if (main && connected) {
    QAction* rates = menu->addAction(rateLine(m.downRate(), m.upRate()));
    rates->setProperty("yarvoKind", QStringLiteral("rates"));
    rates->setEnabled(false);
  }
  menu->addSeparator();

  if (main) {
    QAction* toggle = addDelegateItem(menu, toggleConnectTitle(connected),
                                      QStringLiteral("toggleConnect"), QString(),
                                      QKeySequence(QStringLiteral("Ctrl+K")));
    toggle->setIcon(Icon::themed(QStringLiteral("system-shutdown"), QStringLiteral("power"),
                                 QApplication::palette().color(QPalette::WindowText)));
    menu->addSeparator();
    menu->addMenu(nodeMenu(menu));

    QList<QAction*> modes;
    for (const auto& [key, title] : {std::pair{QStringLiteral("rule"), L::translate("规则模式")},
                                     std::pair{QStringLiteral("global"), L::translate("全局模式")}}) {
      QAction* item = addDelegateItem(menu, QStringLiteral("    ") + title, QStringLiteral("pickMode"), key);
      item->setCheckable(true);
      modes.append(item);
    }
    ChoiceMenu::radioGroup(menu, modes);
    QAction* latency = addDelegateItem(menu, L::translate("延迟测试"), QStringLiteral("testLatency"));
    latency->setIcon(Icon::themed(QStringLiteral("utilities-system-monitor"), QStringLiteral("speedometer"),
                                  QApplication::palette().color(QPalette::WindowText)));
    menu->addSeparator();
  }

  addDelegateItem(menu, menuText(L::format("打开 %s", m.appName())), QStringLiteral("openWindow"));
  addDelegateItem(menu, L::translate("设置…"), QStringLiteral("showSettings"), QString(),
                  QKeySequence(QStringLiteral("Ctrl+,")));
  menu->addSeparator();
  addDelegateItem(menu, menuText(L::format("退出 %s", m.appName())), QStringLiteral("quit"), QString(),
                  QKeySequence(QStringLiteral("Ctrl+Q")));
  for (QAction* action : menu->actions()) validateMenuItem(action);
}

namespace {

// A node's line: its name and, once tested, its latency after a tab.
QString nodeItemText(const QString& title, const std::optional<QMap<QString, qint64>>& latencies,
                     const QString& tag) {
  QString text = menuText(title);
  if (!latencies || tag.isEmpty()) return text;
  const auto it = latencies->constFind(tag);
  if (it == latencies->constEnd()) return text;
  return text + u'\t' +
         (*it >= 1 ? QString::number(*it) + QStringLiteral(" ms") : L::translate("超时"));
}

// Every place in the list of a node with the tag; none for the automatic choice.
QList<qsizetype> chosenPlaces(const QList<NodeMeta>& nodes, const QString& chosen) {
  QList<qsizetype> places;
  if (chosen.isEmpty()) return places;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    if (nodes[i].tag == chosen) places.append(i);
  }
  return places;
}

// Whether the run of nodes an entry opens holds one of the places.
bool runHolds(const QAction* run, const QList<qsizetype>& places) {
  const qsizetype begin = run->property("yarvoBegin").toLongLong();
  const qsizetype end = run->property("yarvoEnd").toLongLong();
  return std::any_of(places.begin(), places.end(),
                     [&](qsizetype at) { return at >= begin && at < end; });
}

}  // namespace

QMenu* AppDelegate::nodeMenu(QMenu* parent) {
  const AppModel& m = *model_;
  // A menu item per node (past kNodesPerMenu, per run of nodes): with
  // thousands of nodes the filling is what the opening costs. The submenu is filled as it opens, not with the tray
  // menu, and kept while what it was filled from holds (QList compares its
  // data first: an unchanged list costs nothing); only its title, check
  // marks and latencies are brought up to date.
  NodeMenuSource source = nodeMenuSourceNow();
  if (!nodeMenu_ || source != nodeMenuSource_) {
    retireNodeMenu();
    nodeMenuSource_ = std::move(source);
    nodeMenu_ = emptyNodeMenu(parent);
  }
  QMenu* nodes = nodeMenu_;
  updateNodeItems();
  const QString chosen = m.chosenNode();
  QString current = L::translate("自动选择");
  if (!chosen.isEmpty()) current = Format::displayName(chosen);
  // One format text: the colon and the word order are the language's.
  nodes->setTitle(menuText(L::format("节点：%s", current)));
  nodes->menuAction()->setEnabled(!m.busy());
  plainDisabledText(nodes);
  return nodes;
}

void AppDelegate::updateNodeItems() {
  // Not filled yet: it is filled from the model as it opens.
  if (!nodeMenu_ || nodeMenu_->isEmpty()) return;
  const NodeList& list = model_->nodes();
  const QString chosen = model_->chosenNode();
  const bool relabel = list.latency != nodeMenuLatency_;
  const bool recheck = chosen != nodeMenuChosen_;
  if (!relabel && !recheck) return;
  nodeMenuLatency_ = list.latency;
  nodeMenuChosen_ = chosen;
  nodeMenuChosenAt_ = chosenPlaces(nodeMenuSource_.nodes, chosen);
  updateNodeItemsIn(nodeMenu_, nodeMenuChosenAt_, relabel, recheck);
}

void AppDelegate::updateNodeItemsIn(QMenu* menu, const QList<qsizetype>& chosenAt, bool relabel,
                                    bool recheck) {
  for (QAction* item : menu->actions()) {
    const QString kind = item->property("yarvoKind").toString();
    if (kind == QLatin1String("nodeRun")) {
      if (recheck) item->setChecked(runHolds(item, chosenAt));
      // A run not opened yet is filled with what holds when it opens.
      if (!item->menu()->isEmpty()) updateNodeItemsIn(item->menu(), chosenAt, relabel, recheck);
      continue;
    }
    if (kind != QLatin1String("pickNode")) continue;
    const QString tag = item->data().toString();
    if (recheck) item->setChecked(tag == nodeMenuChosen_);
    if (relabel && !tag.isEmpty()) {
      item->setText(nodeItemText(Format::displayName(tag), nodeMenuLatency_, tag));
    }
  }
}

AppDelegate::NodeMenuSource AppDelegate::nodeMenuSourceNow() const {
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  return {model_->nodes().nodes.value_or(QList<NodeMeta>{}), L::current(), ink.rgba()};
}

void AppDelegate::validateNodeMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    validateMenuItem(action);
    if (QMenu* run = action->menu(); run && !run->isEmpty()) validateNodeMenu(run);
  }
}

AppDelegate::StatusMenuShape AppDelegate::statusMenuShapeNow() const {
  const AppModel& m = *model_;
  const bool main = m.phase() == AppModel::Phase::main;
  return {main, main && m.connected(), m.logo().isNull() ? 0 : m.logo().cacheKey()};
}

void AppDelegate::refreshOpenStatusMenu() {
  if (!model_ || !statusMenu_ || !statusMenuOpen_) return;
  const bool nodesOpen = nodeMenu_ && nodeMenu_->isVisible();
  if (statusMenuShapeNow() == statusMenuShape_ || nodesOpen) {
    refreshOpenStatusMenuInPlace();
    return;
  }
  // Other items: filled again as at the opening. The keyboard stays on its
  // item, unless that is the node item (made current, it would open).
  const QAction* active = statusMenu_->activeAction();
  const QString kind = active && !active->menu() ? active->property("yarvoKind").toString() : QString();
  const QString data = active ? active->data().toString() : QString();
  menuNeedsUpdate(statusMenu_);
  statusMenuShape_ = statusMenuShapeNow();
  if (kind.isEmpty()) return;
  for (QAction* action : statusMenu_->actions()) {
    if (action->property("yarvoKind").toString() == kind && action->data().toString() == data) {
      statusMenu_->setActiveAction(action);
      return;
    }
  }
}

void AppDelegate::refreshOpenStatusMenuInPlace() {
  const AppModel& m = *model_;
  for (QAction* action : statusMenu_->actions()) {
    const QString kind = action->property("yarvoKind").toString();
    if (kind == QLatin1String("header")) action->setText(headerTitle(m));
    if (kind == QLatin1String("toggleConnect")) action->setText(toggleConnectTitle(m.connected()));
    if (kind == QLatin1String("rates")) action->setText(rateLine(m.downRate(), m.upRate()));
  }
  for (QAction* action : statusMenu_->actions()) validateMenuItem(action);
  QMenu* const before = nodeMenu_;
  if (!before || m.phase() != AppModel::Phase::main) return;
  if (before->isVisible() && nodeMenuSourceNow() != nodeMenuSource_) {
    // Open, the submenu keeps its place; another list comes as it closes.
    connect(before, &QMenu::aboutToHide, this, &AppDelegate::refreshOpenStatusMenuSoon,
            Qt::UniqueConnection);
  } else {
    // Its checks, latencies and title where they stand; another list makes
    // a new submenu, which takes the old one's place.
    QMenu* const now = nodeMenu(statusMenu_);
    if (now != before) {
      statusMenu_->insertMenu(before->menuAction(), now);
      statusMenu_->removeAction(before->menuAction());
    }
  }
  validateNodeMenu(nodeMenu_);
  if (statusMenuShapeNow() != statusMenuShape_) {
    // The rate line comes or goes once the submenu has closed.
    connect(nodeMenu_, &QMenu::aboutToHide, this, &AppDelegate::refreshOpenStatusMenuSoon,
            Qt::UniqueConnection);
  }
}

void AppDelegate::refreshOpenStatusMenuSoon() {
  QMetaObject::invokeMethod(this, [this] { refreshOpenStatusMenu(); }, Qt::QueuedConnection);
}

QString AppDelegate::headerTitle(const AppModel& m) {
  // A menu item holds one line: the name and the state side by side.
  return menuText(m.appName() + QStringLiteral(" · ") + headerStateLine(m));
}

QMenu* AppDelegate::emptyNodeMenu(QMenu* parent) {
  auto* nodes = new ChosenEntryMenu(ChosenEntryMenu::Opens::onChoice, parent);
  // Its entries and runs in one column that scrolls, as each run's.
  NodeMenuStyle::apply(nodes);
  nodes->menuAction()->setProperty("yarvoKind", QStringLiteral("nodes"));
  nodes->setIcon(Icon::themed(QStringLiteral("network-workgroup"), QStringLiteral("globe"),
                              QColor::fromRgba(nodeMenuSource_.ink)));
  connect(nodes, &QMenu::aboutToShow, this, [this, nodes] {
    if (nodes == nodeMenu_) fillNodeMenu();
  });
  return nodes;
}

void AppDelegate::retireNodeMenu() {
  if (!nodeMenu_) return;
  // The radio groups first, and at once: an item that outlives its group
  // leaves it by a walk over all the others, which for thousands of nodes
  // is most of what freeing the submenu costs.
  qDeleteAll(nodeMenu_->findChildren<QActionGroup*>());
  nodeMenu_->deleteLater();
  nodeMenu_ = nullptr;
}

void AppDelegate::fillNodeMenu() {
  QMenu* const nodes = nodeMenu_;
  if (!model_ || !nodes || !nodes->isEmpty()) return;
  nodeMenuLatency_ = model_->nodes().latency;
  nodeMenuChosen_ = model_->chosenNode();
  nodeMenuChosenAt_ = chosenPlaces(nodeMenuSource_.nodes, nodeMenuChosen_);
  const qsizetype count = nodeMenuSource_.nodes.size();
  QAction* automatic = nodeAction(nodes, QString(), L::translate("自动选择"), std::nullopt);
  // No freedesktop name means "chosen for you": ours, given as pixels.
  automatic->setIcon(Icon::icon(QStringLiteral("bolt"), QColor::fromRgba(nodeMenuSource_.ink)));
  if (nodeRuns(0, count).isEmpty()) {
    // One list: the automatic choice is one of its radio items.
    QList<QAction*> entries{automatic};
    entries += nodeActions(nodes, 0, count);
    nodes->addAction(automatic);
    nodes->addSeparator();
    nodes->addActions(entries.mid(1));
    ChoiceMenu::radioGroup(nodes, entries);
    for (QAction* action : entries) validateMenuItem(action);
    return;
  }
  nodes->addAction(automatic);
  ChoiceMenu::radioGroup(nodes, {automatic});
  validateMenuItem(automatic);
  nodes->addSeparator();
  fillNodeRun(nodes, 0, count);
}

QAction* AppDelegate::nodeAction(QMenu* menu, const QString& tag, const QString& title,
                                 const std::optional<QString>& region) {
  // Made whole before it joins its menu: each change of an entry in a menu
  // is an event to the menu.
  auto* item = new QAction(nodeItemText(title, nodeMenuLatency_, tag), menu);
  item->setProperty("yarvoKind", QStringLiteral("pickNode"));
  item->setData(tag);
  item->setCheckable(true);
  item->setChecked(tag == nodeMenuChosen_);
  if (region) {
    auto flag = nodeMenuFlags_.constFind(*region);
    if (flag == nodeMenuFlags_.constEnd()) {
      // One picture per region, not one per node.
      const auto image = Flags::image(region);
      flag =
          nodeMenuFlags_.insert(*region, image ? roundedIcon(*image, QSize(20, 14), 2) : QIcon());
    }
    if (!flag->isNull()) item->setIcon(*flag);
  }
  connect(item, &QAction::triggered, this, [this, item] { trigger(item); });
  return item;
}

QList<QAction*> AppDelegate::nodeActions(QMenu* menu, qsizetype begin, qsizetype end) {
  QList<QAction*> entries;
  entries.reserve(end - begin);
  for (qsizetype i = begin; i < end; ++i) {
    // Read through a const list: the list is shared with the model's, and
    // a non-const index would copy all of it.
    const NodeMeta& node = std::as_const(nodeMenuSource_.nodes)[i];
    entries.append(nodeAction(menu, node.tag, Format::displayName(node.tag), node.region));
  }
  return entries;
}

QList<std::pair<qsizetype, qsizetype>> AppDelegate::nodeRuns(qsizetype begin, qsizetype end,
                                                             qsizetype most) {
  QList<std::pair<qsizetype, qsizetype>> runs;
  if (most < 2 || end - begin <= most) return runs;
  qsizetype span = most;
  while ((end - begin + span - 1) / span > most) span *= most;
  for (qsizetype first = begin; first < end; first += span)
    runs.append({first, std::min(end, first + span)});
  return runs;
}

void AppDelegate::fillNodeRun(QMenu* menu, qsizetype begin, qsizetype end) {
  const auto runs = nodeRuns(begin, end);
  if (!runs.isEmpty()) {
    // One group: the run that holds the chosen node is marked as a choice is,
    // the others show no box.
    QList<QAction*> items;
    for (const auto& [first, last] : runs) items.append(addNodeRun(menu, first, last));
    ChoiceMenu::radioGroup(menu, items);
    return;
  }
  const QList<QAction*> entries = nodeActions(menu, begin, end);
  menu->addActions(entries);
  ChoiceMenu::radioGroup(menu, entries);
  for (QAction* action : entries) validateMenuItem(action);
}

QAction* AppDelegate::addNodeRun(QMenu* menu, qsizetype begin, qsizetype end) {
  const QList<NodeMeta>& nodes = nodeMenuSource_.nodes;
  auto* run = new ChosenEntryMenu(ChosenEntryMenu::Opens::onChoice, menu);
  NodeMenuStyle::apply(run);
  run->setTitle(menuText(Format::displayName(nodes[begin].tag) + QStringLiteral(" – ") +
                         Format::displayName(nodes[end - 1].tag)));
  QAction* item = run->menuAction();
  item->setProperty("yarvoKind", QStringLiteral("nodeRun"));
  item->setProperty("yarvoBegin", begin);
  item->setProperty("yarvoEnd", end);
  // The run that holds the chosen node shows it before it is opened.
  item->setCheckable(true);
  item->setChecked(runHolds(item, nodeMenuChosenAt_));
  QMenu* const root = nodeMenu_;
  connect(run, &QMenu::aboutToShow, this, [this, root, run, begin, end] {
    if (root != nodeMenu_ || !run->isEmpty()) return;
    fillNodeRun(run, begin, end);
  });
  // The look of the node submenu, worked out once for all its runs.
  run->setPalette(nodeMenu_->palette());
  menu->addMenu(run);
  validateMenuItem(item);
  return item;
}
