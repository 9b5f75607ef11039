/*
 * Builds the rows of a settings page and ties them to the places that hold their values: the user
 * defaults, the system's login item, the settings document in the page's store, and the core's
 * keep-connected state. The constructor fills parts_ through addLeft() and addRight(), and only
 * then can refresh() write values into the rows. Showing the page starts load(), which reads the
 * values again and refreshes as they arrive. Changes go from a row's callback to a setter or a
 * coroutine; a coroutine that waits on the core or the store checks that the page still exists
 * before it touches it again.
 */
#include "network/SettingsPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AdvancedStore.h"
#include "model/AppEvents.h"
#include "model/AppModel.h"
#include "model/Appearance.h"
#include "model/LanAddress.h"
#include "model/LoginItem.h"
#include "model/Tasks.h"
#include "network/ChainPage.h"
#include "network/LanShareRow.h"
#include "network/LogsPage.h"
#include "network/PortText.h"
#include "network/RulesPage.h"
#include "shell/AboutDialog.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookRow.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/rows/RowsCard.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr double kMaxWidth = 680;
// Fills the port field when loading leaves the store without a document; lanAddressText() falls
// back to the same number.
const QString kDefaultPort = QStringLiteral("7890");

// Gives "system" when no theme has been stored, which is also a value of the appearance picker, so
// one of its options is always selected at the start.
QString themeSetting() {
  return Defaults::standard().string(QString::fromLatin1(Defaults::kTheme)).value_or(QStringLiteral("system"));
}

}  // namespace

SettingsPage::SettingsPage(AppModel& m, QWidget* parent)
    : QWidget(parent), m_(m), adv_(std::make_shared<AdvancedStore>()), loginItem_(LoginItem::enabled()) {
  setObjectName(QStringLiteral("SettingsPage"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  addLeft(column);
  column->addSpacing(18);
  addRight(column);
  PageScaffold::fill(this, kMaxWidth, new LookPageHeader(m_, L::translate("软件设置"), true), content);

  connect(adv_.get(), &AdvancedStore::changed, this, &SettingsPage::refresh);
  // The model changes with every poll: only the rows it holds follow it, and
  // the LAN row (which reads the network interfaces) is left alone.
  connect(&m_, &AppModel::changed, this, &SettingsPage::refreshDefaults);
  // Must come after addLeft() and addRight(): refresh() uses the row pointers in parts_ without
  // checking them. The store has no document yet, so the rows start with their fallback texts.
  refresh();
}

SettingsPage::~SettingsPage() {
  // Nothing may reach the page while its children go: the model's signals
  // and the LAN row's focus-out (its field loses the focus as it is deleted).
  disconnect(&m_, nullptr, this, nullptr);
  // The base class deletes the children only after this class's members are gone, while the row's
  // callbacks use adv_ and lanPort_. Deleting the row here lets a late focus-out find both still
  // alive.
  delete parts_.lan;
}

QString SettingsPage::loginItemSub() {
  return L::translate(QString::fromUtf8(
      L::byPlatform(L::key("登录 Mac 后在菜单栏中启动并自动连接"), L::key("登录后在系统托盘中启动并自动连接"))));
}

void SettingsPage::addLeft(QVBoxLayout* column) {
  column->addWidget(new SectionHeading(L::translate("连接与启动")));
  auto* card = startCard_ = new RowsCard;
  parts_.autoConnect = new LookSwitchRow(QStringLiteral("bolt"), L::translate("自动连接"),
                                         L::translate("打开后连接上次使用的节点"), false, true,
                                         [this](bool on) { setAutoConnect(on); });
  card->add(parts_.autoConnect);
  parts_.loginItem = new LookSwitchRow(QStringLiteral("power"), L::translate("开机启动"), loginItemSub(), loginItem_,
                                       true, [this](bool on) { setLoginItem(on); });
  card->add(parts_.loginItem);
  parts_.keep = new LookSwitchRow(
      QStringLiteral("lock.shield"), L::translate("始终保持连接"),
      L::translate("退出软件、重启电脑、断网或切换网络后自动恢复连接，点「断开」才会断开"), false, true,
      [this](bool on) { Tasks::spawn(setKeep(on)); });
  parts_.keepDivider = card->add(parts_.keep);
  LanShareRow::Actions lan;
  lan.flip = [this](bool on) { Tasks::spawn(saveLan(on)); };
  lan.copy = [this] { copyLanAddress(); };
  // Submitting the port also turns sharing on, even if it was off before.
  lan.submit = [this] { Tasks::spawn(saveLan(true)); };
  // Leaving the field keeps the saved on/off state and saves only a changed port. Before the
  // document is loaded it passes false, which has no effect because saveLan() returns at once.
  lan.leave = [this] {
    const bool saved = adv_->state() && adv_->state()->settings.lan_share;
    Tasks::spawn(saveLan(saved));
  };
  // Typing only records the text; it is parsed when a flip, a submit or a focus loss calls
  // saveLan().
  lan.edit = [this](const QString& text) { lanPort_ = text; };
  parts_.lan = new LanShareRow(lan);
  card->add(parts_.lan);
  column->addWidget(card);
}

void SettingsPage::addRight(QVBoxLayout* column) {
  column->addWidget(new SectionHeading(L::translate("外观与语言")));
  auto* looks = new RowsCard;
  parts_.appearance = new LookPickerRow(QStringLiteral("sun.max"), L::translate("外观"), themeSetting(),
                                        {{QStringLiteral("system"), L::translate("跟随系统")},
                                         {QStringLiteral("light"), L::translate("浅色")},
                                         {QStringLiteral("dark"), L::translate("深色")}},
                                        [this](const QString& theme) { setAppearance(theme); });
  looks->add(parts_.appearance);
  MenuPicker::Options languages;
  // A choice without a title of its own is the one that follows the system, so it gets that label
  // here.
  for (const L::Choice& choice : L::choices())
    languages.append({choice.value, choice.title.value_or(L::translate("跟随系统"))});
  // The selection starts empty and is set by refreshDefaults() at the end of the constructor.
  parts_.language = new LookPickerRow(QStringLiteral("globe"), L::translate("语言"), QString(), languages,
                                      [this](const QString& code) { setLanguage(code); });
  looks->add(parts_.language);
  column->addWidget(looks);

  column->addSpacing(18);
  column->addWidget(new SectionHeading(L::translate("网络与代理")));
  // The callbacks below capture the model instead of the page, so they use nothing of the page
  // when they run. Sub-pages are passed as factories and made by whoever calls the factory.
  AppModel* model = &m_;
  auto* network = new RowsCard;
  parts_.rules = new LookRow(QStringLiteral("square.grid.2x2"), L::translate("路由规则"), rulesSub(), false,
                             [model] { model->push([model] { return new RulesPage(*model); }); });
  network->add(parts_.rules);
  parts_.chain = new LookRow(QStringLiteral("link"), L::translate("链式代理"), chainSub(), false,
                             [model] { model->push([model] { return new ChainPage(*model); }); });
  network->add(parts_.chain);
  column->addWidget(network);

  column->addSpacing(18);
  auto* more = new RowsCard;
  parts_.logs = new LookRow(QStringLiteral("doc.text"), L::translate("异常日志"), L::translate("连接出问题时复制给客服"),
                            false, [model] { model->push([model] { return new LogsPage(*model); }); });
  more->add(parts_.logs);
  parts_.about = new LookRow(QStringLiteral("info.circle"), L::format(QStringLiteral("关于 %s"), m_.appName()),
                             L::translate("版本、官网与服务条款"), false,
                             [model] { model->showDialog(AboutDialog::factory(*model), 420, false); });
  more->add(parts_.about);
  column->addWidget(more);
}

QString SettingsPage::rulesSub() const {
  const qsizetype n = adv_->state() ? adv_->state()->settings.custom_rules.size() : 0;
  if (n > 0) return L::format(QStringLiteral("%d 条自定义规则"), n);
  return L::translate("默认规则 · 可添加自定义");
}

// Counts only enabled chains, and only while the chain switch itself is on: three chains with one
// enabled show 1, but with the switch off the general hint appears.
QString SettingsPage::chainSub() const {
  if (adv_->state() && adv_->state()->settings.chain_enabled) {
    const QList<ChainRule>& chains = adv_->state()->settings.chains;
    const auto n = std::count_if(chains.cbegin(), chains.cend(), [](const ChainRule& c) { return c.enabled; });
    if (n > 0) return L::format(QStringLiteral("%d 条出口规则已启用"), n);
  }
  return L::translate("为节点绑定自己的出口");
}

QString SettingsPage::lanAddressText() const {
  const qint64 port = adv_->state() ? adv_->state()->settings.lan_port : 7890;
  return LanShareRow::addressText(LanAddress::current(), port);
}

void SettingsPage::refresh() {
  refreshDefaults();
  parts_.loginItem->setOn(loginItem_);
  // The row is hidden until the core has answered that it supports the mode; a failed query in
  // load() leaves keep_ empty and hides it again.
  startCard_->setRowVisible(parts_.keep, keep_ && keep_->supported == true);
  if (keep_) parts_.keep->setOn(keep_->enabled == true);
  const std::optional<AdvancedSettings> saved =
      adv_->state() ? std::optional(adv_->state()->settings) : std::nullopt;
  // The address is worked out only while sharing is saved as on, so the network interfaces are not
  // read for nothing. Without a document the row receives an empty optional.
  parts_.lan->present(saved, saved && saved->lan_share ? lanAddressText() : QString());
  parts_.rules->subLabel()->setText(rulesSub());
  parts_.chain->subLabel()->setText(chainSub());
}

void SettingsPage::refreshDefaults() {
  parts_.autoConnect->setOn(m_.defaults.boolValue(QString::fromLatin1(Defaults::kAutoConnect)));
  parts_.appearance->setSelection(themeSetting());
  parts_.language->setSelection(
      m_.defaults.string(QString::fromLatin1(Defaults::kLanguage)).value_or(QStringLiteral("system")));
}

// Keeps the page's copy and the field in step: saveLan() parses lanPort_, so changing the field
// alone would leave the old text to be saved.
void SettingsPage::setLanPort(const QString& text) {
  lanPort_ = text;
  parts_.lan->setPortText(text);
}

// Refreshes twice: at once with what is already known, then when the document and the
// keep-connected state have been read.
QCoro::Task<> SettingsPage::load() {
  loginItem_ = LoginItem::enabled();
  refresh();
  QPointer<SettingsPage> self(this);
  // A copy of the pointer keeps the store alive through the wait, even if the page is deleted
  // meanwhile; self then tells whether the page may still be used.
  const std::shared_ptr<AdvancedStore> store = adv_;
  co_await store->load(m_, false);
  if (!self) co_return;
  // Replaces whatever was typed in the field with the saved port.
  setLanPort(store->state() ? QString::number(store->state()->settings.lan_port) : kDefaultPort);
  std::optional<KeepConnectedState> keep;
  try {
    keep = co_await m_.core.keepConnected();
  } catch (...) {
    // Without an answer the row stays hidden: the core may not offer it.
  }
  if (!self) co_return;
  keep_ = keep;
  refresh();
}

void SettingsPage::setAutoConnect(bool on) {
  m_.defaults.set(QString::fromLatin1(Defaults::kAutoConnect), on);
  m_.objectWillChange();
}

void SettingsPage::setLoginItem(bool on) {
  try {
    LoginItem::set(on);
  } catch (const LoginItem::Error& error) {
    m_.show(L::format(QStringLiteral("设置开机启动失败：%s"), error.message()));
  } catch (const std::exception& error) {
    m_.show(L::format(QStringLiteral("设置开机启动失败：%s"), QString::fromUtf8(error.what())));
  }
  // The switch shows what the system holds, whatever was asked.
  loginItem_ = LoginItem::enabled();
  refresh();
}

// On failure keep_ retains the last answer, so the refresh puts the switch back: if the mode was
// off and turning it on throws, the error is shown and the switch returns to off.
QCoro::Task<> SettingsPage::setKeep(bool on) {
  QPointer<SettingsPage> self(this);
  QPointer<AppModel> model(&m_);
  std::optional<KeepConnectedState> answer;
  std::exception_ptr failure;
  try {
    answer = co_await m_.core.setKeepConnected(on);
  } catch (...) {
    failure = std::current_exception();
  }
  // Depends on the model alone, so the user still learns of the failure after the page has closed.
  if (failure && model) model->show(Tasks::errorText(failure));
  if (!self) co_return;
  if (answer) keep_ = answer;
  refresh();
}

void SettingsPage::setAppearance(const QString& theme) {
  Appearance::apply(theme);
  m_.objectWillChange();
}

void SettingsPage::setLanguage(const QString& code) {
  m_.defaults.set(QString::fromLatin1(Defaults::kLanguage), code);
  // Must precede the signal below, so that receivers which translate their texts again already get
  // the new language.
  L::apply(code);
  // The window redraws in the new language and the main menu is rebuilt.
  emit AppEvents::instance()->languageChanged();
  m_.objectWillChange();
}

// Shared by the switch, the submit and the focus loss. It saves when the flag or the port differs
// from the saved one: with sharing on at 7890, typing 8080 and leaving the field checks and saves
// 8080.
QCoro::Task<> SettingsPage::saveLan(bool share) {
  if (!adv_->state()) co_return;
  const AdvancedSettings saved = adv_->state()->settings;
  const std::optional<int> port = PortText::read(lanPort_);
  if (!port) {
    m_.show(L::translate("端口应为 1–65535"));
    // An unreadable port is not kept: the field goes back to the saved number.
    setLanPort(QString::number(saved.lan_port));
    co_return;
  }
  // Leaving an untouched field ends here, without a check or a save.
  if (share == saved.lan_share && *port == saved.lan_port) co_return;

  QPointer<SettingsPage> self(this);
  QPointer<AppModel> model(&m_);
  const std::shared_ptr<AdvancedStore> store = adv_;
  // The port is checked only when sharing will be on; a port changed while it stays off is saved
  // unchecked.
  if (share) {
    std::optional<LanCheck> check;
    try {
      check = co_await m_.core.checkLanPort(*port);
    } catch (...) {
      // A check that cannot be made does not hold the setting back.
    }
    if (!self || !model) co_return;
    if (check && check->ok == false) {
      model->show(check->error ? L::translate(*check->error) : L::translate("端口已被其他程序占用"));
      setLanPort(QString::number(store->state()->settings.lan_port));
      co_return;
    }
  }
  // Taken afresh from the store, because the document may have changed during the port check;
  // sending the earlier copy would undo such a change. Only the two LAN fields are replaced.
  AdvancedSettings document = store->state()->settings;
  document.lan_share = share;
  document.lan_port = *port;
  const AdvancedStore::SaveOutcome outcome = co_await store->trySave(*model, std::move(document));
  if (outcome.failure && model) model->show(*outcome.failure);
}

void SettingsPage::copyLanAddress() {
  QGuiApplication::clipboard()->clear();
  QGuiApplication::clipboard()->setText(lanAddressText());
  m_.show(L::translate("已复制"));
}

void SettingsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs at every showing, so a login item changed in the system's own settings is picked up when
  // the page reappears.
  Tasks::spawn(load());
}

void SettingsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
