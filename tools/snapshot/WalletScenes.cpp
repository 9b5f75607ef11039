// Scenes of the account page and the wallet: each page in the main window
// and each dialog over it, on a model signed in to a scripted stand-in core
// with the answers the scene needs.
#include "Scene.h"
#include "SceneWorld.h"

#include "account/AccountFeature.h"
#include "model/AppModel.h"
#include "ui/controls/FieldBox.h"
#include "wallet/DepositDialog.h"
#include "wallet/GiftCardDialog.h"
#include "wallet/TransferDialog.h"
#include "wallet/WalletFeature.h"
#include "wallet/WithdrawDialog.h"

#include <QDate>

#include <memory>

using SceneWorldData::window;

namespace {

// used over total is about 37.4 of 200 GiB. The plan name and the plan text both contain HTML
// tags, so scenes using this answer give the page markup in both.
const char* const kAccount =
    R"({"email":"demo@example.com","state":"ok","plan_name":"<b>Pro</b> 月付","plan_content":"<p>每月 200 GB，)"
    R"(不限速。</p><ul><li>全部节点</li><li>3 台设备</li></ul>","used":40157286400,"total":214748364800,)"
    R"("expired_at":1893456000,"reset_day":12,"balance":1250,"commission":380})";

// The log follows the 20 percent rate: 2500 gives 500 and 9900 gives 1980. available matches
// commission in kAccount, so keep the two equal.
const char* const kInvite =
    R"({"code":"YV7K2Q","link":"https://example.com/#/register?code=YV7K2Q","registered":3,"rate":20,)"
    R"("pending":560,"available":380,"withdraw_open":true,"withdraw_methods":["支付宝","USDT"],)"
    R"("logs":[{"order_amount":2500,"get_amount":500,"created_at":1767225600},)"
    R"({"order_amount":9900,"get_amount":1980,"created_at":1764547200}]})";

// Returns a JSON array with one entry per day, newest first, counting back from the current date.
// The amounts are the same on each run but the dates move with the clock. Zero days gives an empty
// array.
QByteArray trafficLog(int days) {
  const QDate today = QDate::currentDate();
  QByteArray list = "[";
  for (int i = 0; i < days; ++i) {
    if (i) list += ",";
    // The factor runs from 3 to 25 tenths of a GiB: day 0 gives 3, day 1 gives 7919 % 23 + 3 = 10,
    // or about 1 GiB. The LL suffix matters because 25 tenths no longer fit in a 32-bit int.
    const qint64 down = (i * 7919 % 23 + 3) * 107374182LL;
    list += R"({"date":")" + today.addDays(-i).toString(Qt::ISODate).toUtf8() + R"(","up":)" +
            QByteArray::number(down / 9) + R"(,"down":)" + QByteArray::number(down) + "}";
  }
  return list + "]";
}

// A signed-in world with the account and wallet layers installed.
std::unique_ptr<SceneWorld> walletWorld(const char* account = kAccount, const char* invite = kInvite) {
  auto world = std::make_unique<SceneWorld>();
  // The answers are scripted and both features installed before signIn(), so they are in place for
  // whatever signing in sets off.
  world->set("GET /v1/account", account);
  world->set("GET /v1/info", R"({"deposit":true})");
  // The cached form answers null while the plain request below carries the data, so the invite
  // details can come only from the second one.
  world->set("GET /v1/invite?cached=1", "null");
  world->set("GET /v1/invite", invite);
  world->set("GET /v1/traffic-log?cached=1", trafficLog(40));
  AccountFeature::install(world->model());
  WalletFeature::install(world->model());
  world->signIn();
  return world;
}

// Passing nullptr for page leaves the account page itself in view; otherwise the chosen view is
// pushed on top of it. The world is moved into window(), so everything that needs it has to happen
// before that call.
QWidget* pageScene(std::unique_ptr<SceneWorld> world, Features::View Features::*page,
                   QSize size = QSize(SceneWorldData::kWindowWidth, SceneWorldData::kWindowHeight)) {
  AppModel& m = world->model();
  m.navigate(Page::account);
  // The member pointer is resolved here, on the installed features of this world, not when the
  // scene is registered.
  if (page) m.push(m.features.*page);
  world->advance(0);
  QWidget* shown = window(std::move(world), size);
  SceneWorldData::settle();
  return shown;
}

// The lambda runs only when the scene is built, and render() in main.cpp builds it again for each
// picture, so no state carries over in the world from one picture to the next.
SceneRegistration accountPage{QStringLiteral("wallet-account-page"), [] {
  return pageScene(walletWorld(), nullptr);
}};

// The plan, traffic and expiry fields are left out entirely rather than sent as zero.
SceneRegistration accountWithoutPlan{QStringLiteral("wallet-account-page-without-plan"), [] {
  return pageScene(walletWorld(R"({"email":"new@example.com","state":"none","balance":0})"), nullptr);
}};

SceneRegistration balancePage{QStringLiteral("wallet-balance-page"), [] {
  return pageScene(walletWorld(), &Features::balancePage);
}};

SceneRegistration invitePage{QStringLiteral("wallet-invite-page"), [] {
  return pageScene(walletWorld(), &Features::invitePage);
}};

// The narrowest window: labels that do not fit take a second line.
SceneRegistration inviteNarrow{QStringLiteral("wallet-invite-page-narrow"), [] {
  return pageScene(walletWorld(), &Features::invitePage, SceneWorldData::kNarrowest);
}};

SceneRegistration accountNarrow{QStringLiteral("wallet-account-page-narrow"), [] {
  return pageScene(walletWorld(), nullptr, SceneWorldData::kNarrowest);
}};

// code, link, pending and the withdrawal fields are absent from this answer. kAccount is named
// only because the invite answer is the second parameter.
SceneRegistration inviteWithoutCode{QStringLiteral("wallet-invite-page-without-code"), [] {
  return pageScene(walletWorld(kAccount, R"({"registered":0,"rate":20,"available":0,"logs":[]})"),
                   &Features::invitePage);
}};

SceneRegistration trafficPage{QStringLiteral("wallet-traffic-page"), [] {
  return pageScene(walletWorld(), &Features::trafficPage);
}};

SceneRegistration trafficEmpty{QStringLiteral("wallet-traffic-page-empty"), [] {
  auto world = walletWorld();
  // Same request that walletWorld() scripted with 40 days; the empty list is set before
  // pageScene() pushes the page.
  world->set("GET /v1/traffic-log?cached=1", "[]");
  return pageScene(std::move(world), &Features::trafficPage);
}};

// A dialog over the account page, opened as the page opens it.
template <class Open>
QWidget* dialogScene(std::unique_ptr<SceneWorld> world, Open open) {
  AppModel& m = world->model();
  m.navigate(Page::account);
  // The opener gets the world by reference while this function still owns it, and after
  // navigation, so the dialog has the account page beneath it.
  open(*world);
  world->advance(0);
  QWidget* shown = window(std::move(world));
  SceneWorldData::settle();
  return shown;
}

// 1250 repeats the balance in kAccount by hand; change both together.
SceneRegistration topUp{QStringLiteral("wallet-top-up-dialog"), [] {
  return dialogScene(walletWorld(), [](SceneWorld& world) { DepositDialog::open(world.model(), 1250); });
}};

SceneRegistration transfer{QStringLiteral("wallet-transfer-dialog"), [] {
  return dialogScene(walletWorld(), [](SceneWorld& world) { TransferDialog::open(world.model(), 380, {}); });
}};

// The two methods repeat withdraw_methods from kInvite.
SceneRegistration withdraw{QStringLiteral("wallet-withdraw-dialog"), [] {
  return dialogScene(walletWorld(), [](SceneWorld& world) {
    WithdrawDialog::open(world.model(), {QStringLiteral("支付宝"), QStringLiteral("USDT")}, {});
  });
}};

// Goes through the openGiftCard hook in features, unlike giftScene(), which opens the dialog class
// directly.
SceneRegistration giftEmpty{QStringLiteral("wallet-gift-card-dialog"), [] {
  return dialogScene(walletWorld(), [](SceneWorld& world) { world.model().features.openGiftCard(); });
}};

// The gift-card dialog after a check or a redemption, built on its own so
// that the scene can drive it.
QWidget* giftScene(const char* check, bool redeem) {
  auto world = walletWorld();
  world->set("POST /v1/gift/check", check);
  world->set("POST /v1/gift/redeem",
             R"({"rewards":{"balance":1000,"traffic_bytes":10737418240},"message":"兑换成功，欢迎回来"})");
  AppModel& m = world->model();
  // An empty function replaces whatever was there, so calling it after a redemption changes
  // nothing in the scene.
  m.features.afterPlanChange = [] {};
  GiftCardDialog::open(m);
  // The cast is unchecked and relies on the open() call just above having made this dialog the
  // current one. Keep the two lines together.
  auto* dialog = static_cast<GiftCardDialog*>(m.dialog()->view());
  dialog->codeField()->setText(QStringLiteral("GIFT-2026"));
  world->run(dialog->check());
  // Redeeming comes after the check and takes the code as an argument, so it must be the same text
  // as the field holds.
  if (redeem) world->run(dialog->redeem(QStringLiteral("GIFT-2026")));
  // Ownership passes from the unique_ptr to the dialog. Otherwise the world would be destroyed on
  // return, before the dialog is drawn.
  world.release()->setParent(dialog);
  return SceneSupport::dialog(dialog, 460);
}

SceneRegistration giftPreview{QStringLiteral("wallet-gift-card-preview"), [] {
  return giftScene(R"({"supported":true,"name":"新春礼品卡","type_name":"余额卡","description":"感谢一路相伴，送你余额与流量。",)"
                   R"("rewards":{"balance":1000,"traffic_bytes":10737418240},"can_redeem":true,"expires_at":1893456000})",
                   false);
}};

SceneRegistration giftBlind{QStringLiteral("wallet-gift-card-no-preview"), [] {
  return giftScene(R"({"supported":false})", false);
}};

// The check answer carries no rewards here, so the 1000 and the 10 GiB can come only from the
// redeem answer.
SceneRegistration giftResult{QStringLiteral("wallet-gift-card-result"), [] {
  return giftScene(R"({"supported":true,"name":"新春礼品卡","can_redeem":true})", true);
}};

}  // namespace
