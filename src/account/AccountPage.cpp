/*
 * Builds the account page once, in the constructor, and from then on only updates it in place.
 * planCard, quickLinks and services create the widgets and leave pointers to them in parts_;
 * refresh then fills these from the model's account, first at the end of construction and again on
 * AppModel::changed. Static functions turn the optional account into the texts and the ratio
 * shown. Clicks open pages through the slots of m_.features, or ask in a dialog first and then run
 * a coroutine. The three builders must run before refresh, which uses parts_ without null checks.
 */
#include "account/AccountPage.h"

#include "account/ChangePasswordDialog.h"
#include "account/QuickLink.h"
#include "account/RefreshAccountButton.h"
#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/HTMLText.h"
#include "model/AppModel.h"
#include "shell/PlaceholderPage.h"
#include "shell/PlanBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/UsageMeter.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/paint/Card.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/LookRow.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// False for an absent account too, so callers that tell "not loaded" from "no plan" test the
// account first.
bool withoutPlan(const std::optional<Account>& account) {
  return account && account->state == QStringLiteral("none");
}

// No account or without plan: the plan's figures are not shown.
bool noFigures(const std::optional<Account>& account) {
  // A false result guarantees an account, so callers dereference it right after their early
  // return.
  return !account || withoutPlan(account);
}

// The round avatar of the services card.
class Avatar : public QWidget {
 public:
  Avatar() { setFixedSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: the outline is 1 wide and centred on its path, so a circle
    // from 0.5 to 39.5 paints from 0 to 40 and is not cut off at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::border(), 1));
    p.setBrush(Theme::accentSoft());
    p.drawEllipse(circle);
    Paint::icon(p, rect(), QStringLiteral("person"), 17, Theme::link());
  }
};

// A thin vertical rule between two quick links, inset from the card's edges.
class TileRule : public QWidget {
 public:
  TileRule() {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Leaves 14 free at the top and at the bottom: in a row 64 high the rule runs from 14 to 50.
    p.fillRect(QRect(0, 14, 1, height() - 28), Theme::border());
  }
};

// A card that clips what it holds to its rounded shape (the hover fill of a
// tile or row must not spill over the corners).
class ClippedCard : public Card {
 public:
  ClippedCard() : Card(16) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    Card::resizeEvent(event);
    // The mask is in widget coordinates and does not follow the size by itself, so it is rebuilt
    // on each resize; an old one would cut off a card that has grown. It also keeps mouse events
    // out of the corners.
    setMask(QRegion(Paint::rounded(QRectF(rect()), radius()).toFillPolygon().toPolygon()));
  }
};

// The pointer is held by value and tested again after each co_await, because the model can be
// destroyed while a request is under way. The generation is read before the first wait; if it
// differs later, the answer belongs to an earlier sign-in and must not reach the model.
QCoro::Task<> resetSubscriptionLink(QPointer<AppModel> model) {
  if (!model) co_return;
  const quint64 generation = model->signInGeneration();
  // A refusal goes back to the dialog, which shows it and stays open.
  co_await model->core.resetSubscription();
  if (!model || model->signInGeneration() != generation) co_return;
  model->show(L::translate("订阅链接已重置，节点已更新"));
  // The new link's nodes and the status; failures change nothing.
  try {
    // Nodes and status have a try block each, so a failed node list does not keep the status from
    // being fetched.
    NodeList nodes = co_await model->core.nodes();
    if (model && model->signInGeneration() == generation) model->setNodes(nodes);
  } catch (...) {
  }
  // Needed before model->core is used again: the model may have gone during the wait for the
  // nodes, whether that request succeeded or threw.
  if (!model) co_return;
  try {
    CoreStatus status = co_await model->core.status();
    if (model && model->signInGeneration() == generation) model->setStatus(status);
  } catch (...) {
  }
}

// The pointer is a parameter so that it is copied into the coroutine's frame and does not depend
// on the lambda that started it. An exception from logout passes on to the caller.
QCoro::Task<> signOutFor(QPointer<AppModel> model) {
  if (model) co_await model->logout();
}

}  // namespace

AccountPage::AccountPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* left = new QWidget;
  auto* leftStack = new QVBoxLayout(left);
  leftStack->setContentsMargins(0, 0, 0, 0);
  leftStack->setSpacing(16);
  leftStack->addWidget(planCard());
  leftStack->addWidget(quickLinks());
  // Takes the spare height when the other column is taller, so the two cards keep their own
  // heights at the top.
  leftStack->addStretch(1);
  // The minimum widths 330 and 300 and the gap of 16 add up to 646, the width from which the
  // columns stand side by side. Change one of these numbers and the others have to follow.
  left->setMinimumWidth(330);
  QWidget* right = services();
  right->setMinimumWidth(300);

  auto* content = new QWidget;
  // Side by side from 646 points of width, else one column.
  auto* columns = new WeightedColumns({1, 1}, {0, 0}, 16, 646, content);
  columns->addWidget(left);
  columns->addWidget(right);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new PageScaffold(std::nullopt, new LookPageHeader(m_, L::translate("我的账户"), true), content));

  // With this as the receiver, the connection ends when the page is destroyed.
  connect(&m_, &AppModel::changed, this, &AccountPage::refresh);
  // Shows what the model already holds before new data is asked for, so the page does not wait for
  // an answer to be filled.
  refresh();
  m_.refreshAccountIfStale();
  if (m_.features.refreshPendingOrder) m_.features.refreshPendingOrder(false);
}

// --- Derived texts -------------------------------------------------------------------

QString AccountPage::planName(const std::optional<Account>& account, const std::optional<QString>& accountError) {
  // The error is shown only while there is no account; once one is held, its plan name wins over a
  // later error.
  if (!account) return accountError ? *accountError : L::translate("正在获取套餐…");
  if (withoutPlan(account)) return L::translate("尚未开通套餐");
  // Emptiness is tested after the conversion to plain text, so a name that consists of markup
  // alone also gets the general title.
  const QString name = HTMLText::plain(account->plan_name.value_or(QString()));
  return name.isEmpty() ? L::translate("我的套餐") : name;
}

QString AccountPage::usedFigure(const std::optional<Account>& account) {
  if (noFigures(account)) return QStringLiteral("0");
  return Format::gb(account->used.value_or(0));
}

// Continues the " GB" that refresh puts in front: a total formatted as 100 reads " GB  /  100 GB"
// after the figure, and without a plan only " GB" remains.
QString AccountPage::totalText(const std::optional<Account>& account) {
  if (noFigures(account)) return QString();
  return QStringLiteral("  /  ") + Format::gb(account->total.value_or(0)) + QStringLiteral(" GB");
}

double AccountPage::ratio(const std::optional<Account>& account) {
  if (noFigures(account)) return 0;
  const qint64 total = account->total.value_or(0);
  // Keeps a missing, zero or negative total out of the division. The result has no upper limit:
  // 150 used of 100 gives 1.5.
  if (total < 1) return 0;
  return static_cast<double>(account->used.value_or(0)) / static_cast<double>(total);
}

QString AccountPage::expiry(const std::optional<Account>& account) {
  if (noFigures(account)) return QStringLiteral("—");
  // A missing date counts as 0 and so, like zero or a negative value, reads as unlimited.
  const qint64 at = account->expired_at.value_or(0);
  return at < 1 ? L::translate("长期有效") : Format::date(at);
}

QString AccountPage::reset(const std::optional<Account>& account) {
  if (noFigures(account)) return QStringLiteral("—");
  // A missing day becomes -1 and reads as "no reset", which keeps it apart from 0, today. A value
  // of 3 gives "3 天后".
  const qint64 days = account->reset_day.value_or(-1);
  if (days < 0) return L::translate("不重置");
  if (days == 0) return L::translate("今天");
  return L::format("%d 天后", days);
}

// The plan-less case must match the test in renewOrBuy, so that the title names the place the
// click leads to.
QString AccountPage::renewTitle(const std::optional<Account>& account) {
  if (!account) return L::translate("续费套餐");
  if (withoutPlan(account)) return L::translate("选购套餐");
  if (account->no_renew.value_or(false)) return L::translate("更换套餐");
  return L::translate("续费套餐");
}

QString AccountPage::email() const {
  // An address that is present but empty is returned as it is; only an absent one falls back to
  // the remembered address.
  if (m_.account() && m_.account()->email) return *m_.account()->email;
  return m_.defaults.string(QString::fromUtf8(Defaults::kRememberEmail)).value_or(QString());
}

// --- Actions ---------------------------------------------------------------------------

void AccountPage::pushOr(const std::function<QWidget*()>& page, const char* placeholderTitle) {
  // The title is an untranslated key, which the callers mark with L::key; it is used only when the
  // slot is empty.
  m_.push(page ? page : PlaceholderPage::factory(placeholderTitle));
}

void AccountPage::renewOrBuy() {
  // Reads the account at the time of the click. An absent account is not "without plan" and takes
  // the renewal branch.
  if (withoutPlan(m_.account())) {
    m_.navigate(Page::store);
  } else if (m_.features.renew) {
    m_.features.renew();
  } else {
    // Without the shop in the build, the store is where a renewal ends up.
    m_.navigate(Page::store);
  }
}

void AccountPage::resetSubscription() {
  // The action captures the guarded model and not the page, so it can still run if the page is
  // destroyed while the dialog is open.
  QPointer<AppModel> model(&m_);
  ShopConfirmDialog::open(
      m_, L::translate("重置订阅链接"),
      L::translate("重置后旧的订阅链接立即失效，其他设备上的客户端需要重新导入。本机会自动获取新节点。"),
      L::translate("确认重置"), [model] { return resetSubscriptionLink(model); });
}

void AccountPage::signOut() {
  QPointer<AppModel> model(&m_);
  const QString title = L::translate("退出登录");
  // The title serves as the label of the confirming button as well.
  ShopConfirmDialog::open(m_, title, L::translate("将断开当前连接并清除本机的节点信息。"), title,
                          [model] { return signOutFor(model); });
}

// --- Views -------------------------------------------------------------------------------

QWidget* AccountPage::infoLine(const QString& label, TextLabel** value) {
  // The value label starts empty and is handed back through `value`, which must not be null;
  // refresh writes its text later.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TextLabel(label, 13, QFont::Normal, Theme::secondary));
  layout->addStretch(1);
  *value = new TextLabel(QString(), 13, QFont::Medium, Theme::text);
  (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(*value);
  return row;
}

QWidget* AccountPage::planCard() {
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);

  auto* header = new QHBoxLayout;
  parts_.name = new PlanNameText(std::nullopt, QString(), 18, false);
  // The stretch gives the name all the spare width and so keeps the refresh button at the right
  // edge.
  header->addWidget(parts_.name, 1);
  parts_.refresh = new RefreshAccountButton(m_);
  header->addWidget(parts_.refresh, 0, Qt::AlignVCenter);
  stack->addLayout(header);
  stack->addSpacing(14);
  stack->addWidget(new TextLabel(L::translate("已用流量"), 12, QFont::Normal, Theme::secondary));
  stack->addSpacing(2);

  // The figure and the small text after it share one baseline.
  auto* figures = new QHBoxLayout;
  figures->setSpacing(0);
  parts_.used = new TextLabel(QString(), 32, QFont::DemiBold, Theme::text);
  parts_.used->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  parts_.total = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  parts_.total->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  // Both labels are aligned at the bottom, but the larger font reaches further below its baseline.
  // The difference becomes a margin under the small text: descents of 8 and 3 lift it by 5. If the
  // small font had the deeper descent, the margin would stay 0.
  const int lift = QFontMetrics(Paint::font(32, QFont::DemiBold)).descent() -
                   QFontMetrics(Paint::font(12)).descent();
  auto* small = new QWidget;
  auto* smallBox = new QVBoxLayout(small);
  smallBox->setContentsMargins(0, 0, 0, std::max(0, lift));
  smallBox->addStretch(1);
  smallBox->addWidget(parts_.total);
  figures->addWidget(parts_.used, 0, Qt::AlignBottom);
  figures->addWidget(small, 1, Qt::AlignBottom);
  stack->addLayout(figures);
  stack->addSpacing(10);
  parts_.meter = new UsageMeter(0, 5);
  stack->addWidget(parts_.meter);
  stack->addSpacing(14);
  stack->addWidget(infoLine(L::translate("到期时间"), &parts_.expiry));
  stack->addSpacing(8);
  stack->addWidget(infoLine(L::translate("下次重置"), &parts_.reset));
  parts_.reason = new TextLabel(QString(), 12, QFont::Normal, Theme::danger);
  parts_.reason->setMode(TextLabel::Mode::wrap);
  // The gap above belongs to the label itself, so it disappears too when refresh hides the label.
  parts_.reason->setContentsMargins(0, 8, 0, 0);
  stack->addWidget(parts_.reason);
  stack->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The click handlers capture the model and look up the slot when clicked, so a slot filled after
  // the page was built still works.
  AppModel* model = &m_;
  parts_.details = new StyledButton(L::translate("套餐详情"), LookWideSecondary{},
                                    [this, model] { pushOr(model->features.trafficPage, L::key("流量用量")); });
  parts_.renew = new StyledButton(QString(), PrimaryButtonStyle{true}, [this] { renewOrBuy(); });
  buttons->addWidget(parts_.details, 1);
  buttons->addWidget(parts_.renew, 1);
  stack->addLayout(buttons);
  parts_.resetTraffic = new StyledButton(L::translate("重置流量"), LookWideSecondary{}, [model] {
    // The slot may be empty; refresh decides separately, through canResetTraffic, whether the
    // button is visible at all.
    if (model->features.resetTraffic) model->features.resetTraffic();
  });
  parts_.resetTraffic->setIconSymbol(QStringLiteral("arrow.counterclockwise"));
  stack->addSpacing(10);
  stack->addWidget(parts_.resetTraffic);

  auto* card = Card::shopCard(column, 22, 20);
  return card;
}

QWidget* AccountPage::quickLinks() {
  auto* card = new ClippedCard;
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  card->body()->addLayout(row);
  AppModel* model = &m_;
  parts_.orders = new QuickLink(QStringLiteral("doc.text"), L::translate("我的订单"),
                                [this, model] { pushOr(model->features.ordersPage, L::key("我的订单")); });
  parts_.balance = new QuickLink(QStringLiteral("creditcard"), L::translate("账户余额"),
                                 [this, model] { pushOr(model->features.balancePage, L::key("账户余额")); });
  parts_.balance->setToolTip(L::translate("余额会在下单时自动抵扣"));
  parts_.invite = new QuickLink(QStringLiteral("person.2"), L::translate("邀请奖励"),
                                [this, model] { pushOr(model->features.invitePage, L::key("邀请奖励")); });
  // The ticket list comes from support; without it in the build, a stand-in.
  parts_.tickets =
      new QuickLink(QStringLiteral("headphones"), L::translate("我的工单"),
                    [this, model] { pushOr(model->features.ticketListView, L::key("我的工单")); });
  // Fixed text, set once here; refresh updates the second line of the other three tiles.
  parts_.tickets->setSub(L::translate("问题跟进"), false);
  const QList<QuickLink*> tiles = {parts_.orders, parts_.balance, parts_.invite, parts_.tickets};
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    // A rule goes before each tile but the first, so four tiles get three rules and none at the
    // card's edges.
    if (i > 0) row->addWidget(new TileRule);
    // Equal stretch shares out the width evenly; the rules keep their fixed width of 1.
    row->addWidget(tiles[i], 1);
  }
  return card;
}

QWidget* AccountPage::services() {
  auto* card = new ClippedCard;
  QVBoxLayout* stack = card->body();
  stack->setSpacing(0);

  auto* header = new QWidget;
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(18, 16, 18, 16);
  headerRow->setSpacing(12);
  headerRow->addWidget(new Avatar, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new TextLabel(L::translate("账号与服务"), 12, QFont::Normal, Theme::secondary));
  auto* email = new SelectableText(QString(), 14, QFont::DemiBold, Theme::text);
  parts_.email = email;
  texts->addWidget(email);
  headerRow->addLayout(texts, 1);
  stack->addWidget(header);

  AppModel* model = &m_;
  struct Row {
    const char* icon;
    QString title;
    QString sub;
    bool muted;
    std::function<void()> action;
    // Address of the field in parts_ that receives the row's widget; the loop below stores it
    // there.
    LookRow** part;
  };
  const Row rows[] = {
      {"lock", L::translate("修改密码"), L::translate("定期更新密码，保护账户安全"), false,
       [model] { ChangePasswordDialog::open(*model); }, &parts_.changePassword},
      {"arrow.triangle.2.circlepath", L::translate("重置订阅链接"), L::translate("旧链接将失效，其他客户端需重新导入"),
       false, [this] { resetSubscription(); }, &parts_.resetLink},
      {"wallet.pass", L::translate("礼品卡兑换"), L::translate("兑换套餐、流量、余额等权益"), false,
       [model] {
         if (model->features.openGiftCard) model->features.openGiftCard();
       },
       &parts_.giftCard},
      {"rectangle.portrait.and.arrow.right", L::translate("退出登录"), L::translate("断开当前连接并返回登录页面"),
       true, [this] { signOut(); }, &parts_.logout},
  };
  for (const Row& row : rows) {
    // The first row gets a divider as well, which separates it from the header with the avatar.
    stack->addWidget(new CardDivider);
    auto* look = new LookRow(QString::fromLatin1(row.icon), row.title, row.sub, row.muted, row.action);
    *row.part = look;
    stack->addWidget(look);
  }
  // Keeps the rows together at the top when the card is stretched to a greater height.
  stack->addStretch(1);
  return card;
}

// Runs on each model change, so it must be harmless to repeat: it sets texts and visibility on
// existing widgets and creates none.
void AccountPage::refresh() {
  const std::optional<Account>& account = m_.account();
  parts_.name->set(account, planName(account, m_.accountError()), false);
  parts_.used->setText(usedFigure(account));
  parts_.total->setText(QStringLiteral(" GB") + totalText(account));
  parts_.meter->setRatio(ratio(account));
  parts_.expiry->setText(expiry(account));
  parts_.reset->setText(reset(account));
  // An absent account and an absent reason both become the empty string, which hides the label and
  // is not passed to the translation.
  const QString reason = account ? account->reason.value_or(QString()) : QString();
  parts_.reason->setText(reason.isEmpty() ? QString() : L::translate(reason));
  parts_.reason->setVisible(!reason.isEmpty());
  parts_.renew->setText(renewTitle(account));
  // Visible only if the slot is filled and its answer is yes, asked anew at each refresh.
  parts_.resetTraffic->setVisible(m_.features.canResetTraffic && m_.features.canResetTraffic());

  // The slot is tested before it is called, since calling an empty std::function throws.
  const bool pending = m_.features.pendingOrder && m_.features.pendingOrder().has_value();
  parts_.orders->setSub(pending ? L::translate("有 1 笔待支付") : L::translate("订单与支付"), pending);
  // An order paid in the browser meanwhile must not stay "待支付" here.
  if (pending && m_.features.watchPendingOrder) m_.features.watchPendingOrder(parts_.orders);
  // Without an account the balance and the commission show as an amount of 0 and not as a blank.
  parts_.balance->setSub(Format::money(account ? account->balance.value_or(0) : 0), false);
  parts_.invite->setSub(Format::money(account ? account->commission.value_or(0) : 0), false);
  const QString address = email();
  // An unchanged address is not set again, so a refresh leaves the text alone while the user is
  // selecting it.
  if (parts_.email->text() != address) parts_.email->setText(address);
}
