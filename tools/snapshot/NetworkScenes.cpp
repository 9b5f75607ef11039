// Scenes of the network pages: settings with LAN sharing, the routing rules,
// the exit chains and their dialogs, the log and the live connections. Each
// page reads a model that has talked to a stand-in core with sample answers.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "model/AdvancedStore.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "network/ActivityPage.h"
#include "network/BoundNodesDialog.h"
#include "network/ChainEditDialog.h"
#include "network/ChainPage.h"
#include "network/LogsPage.h"
#include "network/RuleEditDialog.h"
#include "network/RulesPage.h"
#include "network/SettingsPage.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/WindowsSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <type_traits>

using SceneSupport::sized;
using World = SceneWorld;

namespace {

// Builds pictures of the network pages from scripted JSON answers. A scene's lambda makes a
// signed-in World, creates a page on its model and loads it through World::run, which waits for
// the answers before the picture is put together. Dialog scenes then let the page open its dialog
// and move the dialog's view onto a surface or into a window. The World is finally released to a
// widget of the scene, because the views go on reading its model after the lambda returns.
constexpr int kPageWidth = 760;
// hold() fixes the page at these two measures, so the picture keeps its size however much the page
// contains.
constexpr int kPageHeight = 660;

// A JSON array spliced unquoted into both answers of advanced(). The entries of chain c1 repeat
// four of these tags letter for letter, flags included, so rename them together.
const QByteArray kNodeTags = R"(["🇯🇵 Tokyo 01","Singapore","Frankfurt","🇺🇸 Los Angeles","🇭🇰 Hong Kong 02"])";

QByteArray advanced(bool empty) {
  if (empty) return R"({"settings":{"lan_share":false,"lan_port":7890},"nodes":)" + kNodeTags + "}";
  // The order of the entries matters: scenes pick the rule at index 1, which is r2, and the first
  // chain, which is c1. The literals join with nothing between them, so the commas at their ends
  // are part of the JSON.
  return R"({"settings":{"custom_rules":[)"
         R"({"id":"r1","type":"DOMAIN-SUFFIX","value":"example.org","target":"direct"},)"
         R"({"id":"r2","type":"DOMAIN","value":"tracker.example.net","target":"block"},)"
         R"({"id":"r3","type":"IP-CIDR","value":"203.0.113.0/24","target":"proxy"}],)"
         R"("chain_enabled":false,"chains":[)"
         R"({"id":"c1","entries":["🇯🇵 Tokyo 01","Singapore","Frankfurt","🇺🇸 Los Angeles"],)"
         R"("exit":{"name":"家宽出口","type":"socks5","host":"203.0.113.10","port":"1080"},"enabled":true},)"
         R"({"id":"c2","entries":[],"exit":{"name":"","type":"http","host":"proxy.example.net","port":"3128"},)"
         R"("enabled":false}],)"
         R"("lan_share":true,"lan_port":7890},"nodes":)" +
         kNodeTags + "}";
}

QByteArray defaultRules() {
  QByteArray lines = "[";
  for (int i = 0; i < 320; ++i) {
    // No comma goes before item 0. The two entries added after the loop start with their own
    // comma, which works because the loop has already written at least one item.
    if (i) lines += ',';
    lines += R"({"type":"DOMAIN-SUFFIX","value":"site)" + QByteArray::number(i) + R"(.cn","target":"direct"})";
  }
  // With this entry, marked as not supported, and the closing MATCH, the list has 320 + 2 = 322
  // rules.
  lines += R"(,{"type":"PROCESS-NAME","value":"Thunder","target":"direct","supported":false})";
  lines += R"(,{"type":"MATCH","value":"","target":"proxy"}])";
  return R"({"custom":[],"builtin":true,"default":)" + lines + "}";
}

// The times are in milliseconds and rise from line to line: the second is 12 seconds after the
// first, the last 62. Three lines leave out the source.
const QByteArray kLogs =
    R"({"verbose":false,"lines":[)"
    R"({"level":4,"text":"core started","source":"core","at":1765000000000},)"
    R"({"level":3,"text":"dial tcp 203.0.113.7:443: i/o timeout, retrying through the next node","at":1765000012000},)"
    R"({"level":2,"text":"connection reset by peer: upstream node handshake failed","at":1765000031000},)"
    R"({"level":4,"text":"已加载 12 个节点","source":"app","at":1765000045000},)"
    R"({"level":3,"text":"UDP 会话空闲超时，已关闭","at":1765000062000}]})";

QByteArray connections() {
  // Both arrays are read with the same index, so host and process must stay in step and the loop's
  // bound of 8 must match their length. The empty process name at index 6 shows a connection
  // without one.
  static const char* const hosts[] = {"www.google.com:443", "api.github.com:443", "i.scdn.co:443",
                                      "www.baidu.com:443", "1.1.1.1:53", "cdn.discordapp.com:443",
                                      "update.microsoft.com:443", "slack.com:443"};
  static const char* const processes[] = {"Google Chrome", "git-remote-https", "Spotify", "Safari",
                                          "mDNSResponder", "Discord", "", "Slack"};
  QByteArray list = "[";
  for (int i = 0; i < 8; ++i) {
    if (i) list += ',';
    // The conditionals need their brackets, since + binds tighter than ?:. The amounts grow at
    // different rates: for i = 2, up is 1200 × 3 = 3600 and down is 350000 × 9 = 3150000. Index 3
    // has no route.
    list += R"({"id":"c)" + QByteArray::number(i) + R"(","host":")" + hosts[i] + R"(","process":")" +
            processes[i] + R"(","network":")" + (i == 4 ? "udp" : "tcp") + R"(","protocol":")" +
            (i == 2 ? "quic" : i == 4 ? "dns" : "tls") + R"(","up":)" + QByteArray::number(1200 * (i + 1)) +
            R"(,"down":)" + QByteArray::number(350000 * (i + 1) * (i + 1)) +
            R"(,"created_at":1765000000000,"live":true)" + (i == 3 ? "" : R"(,"route":"🇯🇵 Tokyo 01")") + "}";
  }
  return list + "]";
}

std::unique_ptr<World> world(bool empty = false) {
  auto w = std::make_unique<World>();
  // Answers are matched on the method and the full target with its query, and a request without an
  // entry gets a 404. That is why the LAN check names port 7890, the lan_port that advanced()
  // gives in both cases.
  w->set("GET /v1/advanced", advanced(empty));
  w->set("GET /v1/rules", empty ? QByteArray(R"({"custom":[],"builtin":false,"default":[]})") : defaultRules());
  w->set("GET /v1/keep-connected", R"({"supported":true,"enabled":true})");
  w->set("GET /v1/logs", empty ? QByteArray(R"({"lines":[]})") : kLogs);
  w->set("GET /v1/connections", empty ? QByteArray("null") : connections());
  w->set("GET /v1/lan/check?port=7890", R"({"ok":true})");
  // Signing in comes last, so that requests made while the model starts already find these
  // answers.
  w->signIn();
  return w;
}

// A page at the size of the window's content, on a holder that also owns the
// page's world; the page goes first, then the model it reads.
QWidget* hold(QWidget* built, std::unique_ptr<World> w) {
  auto* holder = new QWidget;
  auto* box = new QVBoxLayout(holder);
  box->setContentsMargins(0, 0, 0, 0);
  built->setFixedSize(kPageWidth, kPageHeight);
  box->addWidget(built);
  // The world becomes a child after the page, and Qt deletes children in the order they were
  // added, which gives the order of destruction described above.
  w.release()->setParent(holder);
  return sized(holder, kPageWidth);
}

template <class Page>
QWidget* page(std::unique_ptr<World> w, std::function<QCoro::Task<>(Page&)> load) {
  auto* built = new Page(w->model());
  // run() returns once the core is idle, so the page holds its data before it is placed in the
  // holder.
  w->run(load(*built));
  return hold(built, std::move(w));
}

// The open dialog's view on the dialog surface; the surface also owns the
// page that opened it and the world, which go after the dialog.
QWidget* openDialog(std::unique_ptr<World> w, QWidget* opener) {
  AppModel& m = w->model();
  // A dialog must be open at this point. The model reference stays good after the release below,
  // because only the ownership of the world changes hands.
  QWidget* content = m.dialog()->view();
  QWidget* surface = SceneSupport::dialog(content, int(m.dialogWidth()));
  opener->setParent(surface);
  // Without an explicit hide, the page would appear together with its new parent as soon as the
  // surface is shown.
  opener->hide();
  w.release()->setParent(surface);
  return surface;
}

// A rules or chain page over a world, its store loaded as the page loads it.
template <class Page>
Page* storePage(World& w) {
  AppModel* m = &w.model();
  auto* built = new Page(*m);
  // The flag passed to load() is true for RulesPage and false for ChainPage. The page comes back
  // without a parent, so the caller has to own it.
  w.run(built->store()->load(*m, std::is_same_v<Page, RulesPage>));
  return built;
}

// The dialog a page opens, as the scene, with the page and world behind it.
template <class Page, class Dialog>
QWidget* dialogOf(std::unique_ptr<World> w, const std::function<void(Page&)>& open,
                  const std::function<void(Dialog&)>& prepare = {}) {
  // The page is kept in a variable because its dialog may call back into it; openDialog() then
  // ties its life to the surface.
  Page* opener = storePage<Page>(*w);
  open(*opener);
  QWidget* scene = openDialog(std::move(w), opener);
  // The world has been handed over by now, so prepare gets just the dialog and starts its work
  // with Tasks::spawn, not World::run. An empty prepare is skipped.
  if (auto* dialog = scene->findChild<Dialog*>(); dialog && prepare) prepare(*dialog);
  return scene;
}

SceneRegistration settings{QStringLiteral("network-settings"), [] {
  return page<SettingsPage>(world(), [](SettingsPage& p) { return p.load(); });
}};

SceneRegistration rules{QStringLiteral("network-rules"), [] {
  auto w = world();
  return hold(storePage<RulesPage>(*w), std::move(w));
}};

SceneRegistration rulesEmpty{QStringLiteral("network-rules-empty"), [] {
  auto w = world(true);
  return hold(storePage<RulesPage>(*w), std::move(w));
}};

SceneRegistration ruleDialog{QStringLiteral("network-rule-dialog"), [] {
  // Index 1 is r2, the DOMAIN rule that blocks tracker.example.net, so the form opens filled in.
  return dialogOf<RulesPage, RuleEditDialog>(
      world(), [](RulesPage& p) { p.edit(p.store()->state()->settings.custom_rules.at(1)); });
}};

SceneRegistration ruleDialogError{QStringLiteral("network-rule-dialog-error"), [] {
  // std::nullopt opens the form without a rule, and saving it untouched brings up the error.
  return dialogOf<RulesPage, RuleEditDialog>(
      world(), [](RulesPage& p) { p.edit(std::nullopt); },
      [](RuleEditDialog& dialog) { Tasks::spawn(dialog.save(false)); });
}};

SceneRegistration chain{QStringLiteral("network-chain"), [] {
  auto w = world();
  return hold(storePage<ChainPage>(*w), std::move(w));
}};

SceneRegistration chainEmpty{QStringLiteral("network-chain-empty"), [] {
  auto w = world(true);
  return hold(storePage<ChainPage>(*w), std::move(w));
}};

SceneRegistration chainDialog{QStringLiteral("network-chain-dialog"), [] {
  // A new rule with credentials, the nodes of other rules shown and a check failed.
  return dialogOf<ChainPage, ChainEditDialog>(
      world(), [](ChainPage& p) { p.edit(std::nullopt); },
      [](ChainEditDialog& dialog) {
        // The toggle can be null, so it is tested first. Both clicks come before the save, so that
        // the save sees the form with the credentials switched on and still empty.
        if (dialog.parts().boundToggle) dialog.parts().boundToggle->click();
        dialog.parts().auth->click();
        Tasks::spawn(dialog.save());
      });
}};

// The dialog in its slot of the narrowest window, where the form scrolls
// inside the dialog and the buttons stay in view; the page that opened it
// stays behind the window.
QWidget* chainDialogInWindow(const std::function<void(ChainEditDialog&)>& prepare) {
  auto w = world();
  auto* opener = storePage<ChainPage>(*w);
  // The dialog is opened before the window is built, so the new root view finds it already in the
  // model.
  opener->edit(opener->store()->state()->settings.chains.first());
  QWidget* frame = SceneWorldData::window(std::move(w), SceneWorldData::kNarrowest);
  opener->setParent(frame);
  opener->hide();
  // This must be set before show(): the frame then goes through showing and layout as usual, but
  // no window appears on the screen.
  frame->setAttribute(Qt::WA_DontShowOnScreen);
  frame->show();
  // Settling also deletes views that were replaced, so the search below finds the dialog in use
  // and not a leftover.
  SceneWorldData::settle();
  if (auto* dialog = frame->findChild<ChainEditDialog*>(); dialog && prepare) prepare(*dialog);
  // Lets a save started by prepare finish; the events it leaves queued, such as layout requests,
  // are handled next.
  SceneWorldData::settle();
  QApplication::processEvents();
  return frame;
}

SceneRegistration chainDialogNarrowest{QStringLiteral("network-chain-dialog-narrowest"),
                                       [] { return chainDialogInWindow({}); }};

SceneRegistration chainDialogNarrowestError{
    QStringLiteral("network-chain-dialog-narrowest-error"), [] {
      return chainDialogInWindow([](ChainEditDialog& dialog) {
        dialog.parts().host->clear();
        // QLineEdit sends textEdited for typing but not for clear(), so the signal is sent by hand
        // to make the dialog react as if the user had emptied the host.
        emit dialog.parts().host->textEdited(QString());
        Tasks::spawn(dialog.save());
      });
    }};

// The row menus of the rules and exit chain pages, with "删除" in the danger
// colour, as pictures of the menus.
SceneRegistration rowMenus{
    QStringLiteral("network-row-menus"), [] {
      auto w = world();
      auto* scene = new QWidget;
      auto* row = new QHBoxLayout(scene);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(16);
      auto addMenu = [&](QMenu* menu) {
        // grab() does not open the menu, so the signal that normally comes before opening is sent
        // by hand for anything connected to it. Polishing comes before the resize because the size
        // hint depends on the style.
        emit menu->aboutToShow();
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        auto* picture = new QLabel;
        picture->setPixmap(menu->grab());
        row->addWidget(picture, 0, Qt::AlignTop);
        // The picture is a copy, so the menu can go at once, while the page that made it still
        // exists.
        delete menu;
      };
      {
        // The pages live just for this block: the scene keeps pictures of their menus, and both
        // pages are gone before the world is handed to the scene.
        std::unique_ptr<RulesPage> rules(storePage<RulesPage>(*w));
        addMenu(rules->rowMenu(1));
        std::unique_ptr<ChainPage> chains(storePage<ChainPage>(*w));
        // The rules page takes a row index for its menu, the chain page the chain itself, here c1.
        addMenu(chains->rowMenu(chains->store()->state()->settings.chains.first()));
      }
      row->addStretch(1);
      w.release()->setParent(scene);
      return sized(scene, 420);
    }};

SceneRegistration boundNodes{QStringLiteral("network-bound-nodes-dialog"), [] {
  return dialogOf<ChainPage, BoundNodesDialog>(
      world(), [](ChainPage& p) { p.showNodes(p.store()->state()->settings.chains.first()); });
}};

SceneRegistration logs{QStringLiteral("network-logs"), [] {
  return page<LogsPage>(world(), [](LogsPage& p) { return p.load(); });
}};

SceneRegistration logsEmpty{QStringLiteral("network-logs-empty"), [] {
  return page<LogsPage>(world(true), [](LogsPage& p) { return p.load(); });
}};

SceneRegistration activity{QStringLiteral("network-activity"), [] {
  auto w = world();
  // world() has signed in with the core stopped, so the status is changed afterwards and the clock
  // moved on by a second for the model to notice. Both must happen before the world is moved into
  // page().
  w->set("GET /v1/status", R"({"state":"running"})");
  w->advance(1000);
  return page<ActivityPage>(std::move(w), [](ActivityPage& p) { return p.load(); });
}};

SceneRegistration activityIdle{QStringLiteral("network-activity-not-connected"), [] {
  // The status stays at stopped here, although the core would still answer with the eight
  // connections.
  return page<ActivityPage>(world(), [](ActivityPage& p) { return p.load(); });
}};

SceneRegistration activityNoMatch{QStringLiteral("network-activity-no-match"), [] {
  auto w = world();
  w->set("GET /v1/status", R"({"state":"running"})");
  w->advance(1000);
  QWidget* scene = page<ActivityPage>(std::move(w), [](ActivityPage& p) { return p.load(); });
  // The text occurs in none of the sample hosts or processes. setText() sends textChanged, as
  // typing does.
  scene->findChild<ActivityPage*>()->searchField()->setText(QStringLiteral("nothing-like-this"));
  // The world now belongs to the scene, so the wait is called directly; it also clears away rows
  // that were marked for deletion.
  SceneWorldData::settle();
  return scene;
}};

}  // namespace
