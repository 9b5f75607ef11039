/*
 * Shows the account balance and the available commission as cards, rebuilt from scratch whenever
 * the model reports a change of account, account error or info. The constructor first draws what
 * the model already holds, then starts load(). Account results come back through the model's
 * signals, while the invitation record arrives through a callback and is kept in invite_ for later
 * rebuilds. The buttons lead elsewhere: to the store, the deposit dialog or the invite page.
 */
#include "wallet/BalancePage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/PageKeys.h"
#include "model/Tasks.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/EmptyCard.h"
#include "ui/paint/Card.h"
#include "ui/text/TextLabel.h"
#include "wallet/DepositDialog.h"
#include "wallet/InvitePage.h"
#include "wallet/WalletParts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using WalletParts::line;

BalancePage::BalancePage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  body_ = WalletParts::subPageFrame(this, m_, L::translate("账户余额"), L::translate("购买套餐时自动抵扣"));
  connect(&m_, &AppModel::accountChanged, this, &BalancePage::rebuild);
  connect(&m_, &AppModel::accountErrorChanged, this, &BalancePage::rebuild);
  // The info decides whether a deposit is offered, so a change to it can add or remove a button on
  // the balance card.
  connect(&m_, &AppModel::infoChanged, this, &BalancePage::rebuild);
  rebuild();
  Tasks::spawn(load());
}

QCoro::Task<> BalancePage::load() {
  // The account load runs on its own and outlives the page.
  m_.loadAccount();
  // The request may finish after the page is gone, so the callback holds a guarded pointer and
  // checks it before touching any member.
  QPointer<BalancePage> self(this);
  std::function<void(const InviteInfo&)> present = [self](const InviteInfo& invite) {
    if (!self) return;
    self->invite_ = invite;
    self->rebuild();
  };
  PageLoadOptions options;
  options.keepOnNull = true;
  // This page only borrows the invitation record: its failures, "auth" among
  // them, leave the page as it is and the sign-in alone.
  options.authIsOrdinary = true;
  (void)co_await m_.loadPage<InviteInfo>(PageKeys::invite(), CoreClient::invite(),
                                         Freshness::invite(), false, present, options);
}

// Only the account is asked for again, as its error is the one that brings up the retry card. The
// outcome reaches rebuild() through the model's signals.
void BalancePage::retry() {
  m_.loadAccount();
}

void BalancePage::rebuild() {
  WalletParts::clear(body_);
  // The old pointers belong to the widgets just cleared; the cards built below set only the
  // buttons they contain, and the others stay null.
  parts_ = Parts{};
  // A known account wins over an error, so a failed reload leaves the balance on screen. Without
  // an account the commission is not shown either, even when invite_ is set.
  if (m_.account()) {
    body_->addWidget(balanceCard());
    if (invite_) body_->addWidget(commissionCard(*invite_));
    return;
  }
  if (m_.accountError()) {
    auto* card = new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("加载失败"),
                               *m_.accountError(), L::translate("重试"), [this] { retry(); });
    parts_.retry = card->actionButton();
    body_->addWidget(card);
    return;
  }
  body_->addWidget(new EmptyCard(QStringLiteral("creditcard"), L::translate("正在加载…"), L::translate("请稍候。")));
}

QWidget* BalancePage::balanceCard() {
  // Needs an account, which rebuild() checks before the call. A missing balance is shown as zero.
  const qint64 balance = m_.account()->balance.value_or(0);
  auto* column = new QWidget;
  auto* stack = new QVBoxLayout(column);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  QWidget* figure =
      WalletParts::stack({line(L::translate("可用余额"), 12, QFont::Normal, Theme::secondary),
                          line(Format::money(balance), 34, QFont::DemiBold, Theme::text)},
                         4);
  // The amount is no control's: a reader moving by Tab meets it as a stop.
  Accessibility::setNote(figure, L::translate("可用余额"), Format::money(balance), false);
  stack->addWidget(figure);
  stack->addSpacing(4);
  stack->addWidget(
      WalletParts::paragraph(L::translate("提交套餐订单时自动抵扣，剩余金额再在线支付。"), 12, Theme::secondary));
  stack->addSpacing(16);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  // The button actions capture the model rather than the page, so they use nothing that belongs to
  // this widget.
  AppModel* model = &m_;
  const bool depositOffered = m_.info().deposit.value_or(false);
  auto toStore = [model] { model->navigate(Page::store); };
  if (depositOffered) {
    parts_.store = new StyledButton(L::translate("选购套餐"), ShopSecondaryStyle{40}, toStore);
    // The dialog gets the balance this card was built with; a changed account rebuilds the card
    // and with it the captured amount.
    parts_.deposit = new StyledButton(L::translate("充值余额"), PrimaryButtonStyle{true},
                                      [model, balance] { DepositDialog::open(*model, balance); });
    row->addWidget(parts_.store, 1);
    row->addWidget(parts_.deposit, 1);
  } else {
    // With no deposit on offer the store button stands alone and takes the primary style, which
    // otherwise goes to the deposit button.
    parts_.store = new StyledButton(L::translate("选购套餐"), PrimaryButtonStyle{true}, toStore);
    row->addWidget(parts_.store, 1);
  }
  stack->addLayout(row);
  return Card::shopCard(column, 22, 20);
}

// The record is only read while the card is built. No lambda keeps the reference, so a later load
// may replace invite_.
QWidget* BalancePage::commissionCard(const InviteInfo& invite) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  const QString available = Format::money(invite.available.value_or(0));
  QWidget* figure = WalletParts::stack(
      {line(L::translate("可用佣金"), 12, QFont::Normal, Theme::secondary),
       line(available, 22, QFont::DemiBold, Theme::text),
       line(L::translate("转入余额后可抵扣订单"), 12, QFont::Normal, Theme::secondary)},
      2);
  Accessibility::setNote(figure, L::translate("可用佣金"),
                         SpokenText::join({available, L::translate("转入余额后可抵扣订单")}),
                         false);
  row->addWidget(figure, 1);
  AppModel* model = &m_;
  // Nothing is transferred from here: the button pushes the invite page, and the factory creates
  // that page from the model.
  parts_.transfer = new StyledButton(L::translate("转入余额"), TextButtonStyle{Theme::link},
                                     [model] { model->push([model] { return new InvitePage(*model); }); });
  row->addWidget(parts_.transfer, 0, Qt::AlignVCenter);
  return Card::shopCard(content, 22, 16);
}
