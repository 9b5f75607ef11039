/*
 * Shows the plan list, or one card that says why there is none. load() asks the model for the
 * page; a list that arrives goes through showPlans() into plans_, while a refusal for size or a
 * failure is recorded after the wait. Each of these ends in refresh(), which rebuilds the whole
 * content from plans_, error_ and tooLarge_. A change of the model leads to checkDropped(), which
 * starts load() again once the cached entry is gone.
 */
#include "shop/StorePage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shop/OrdersPage.h"
#include "shop/PlanCard.h"
#include "shop/ShopKeys.h"
#include "shop/ShopParts.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/StyledButton.h"
#include "ui/layout/UniformCardGrid.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

StorePage::StorePage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* content = new QWidget;
  content_ = ShopParts::stack(content);
  auto* frame = ShopParts::stack(this);
  frame->addWidget(new PageScaffold(std::nullopt, header(), content));

  connect(&m_, &AppModel::changed, this, [this] {
    // One check is queued at a time: ten change signals in a row give a single call of
    // checkDropped() from the event loop.
    if (checkQueued_) return;
    checkQueued_ = true;
    QTimer::singleShot(0, this, &StorePage::checkDropped);
  });
  // Drawn before the first load, so the page has its loading card while the request is under way.
  refresh();
  Tasks::spawn(load());
}

QWidget* StorePage::header() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 14);
  row->setSpacing(0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(Accessibility::heading(ShopParts::text(L::translate("商店"), 24, QFont::DemiBold, Theme::text)));
  titles->addWidget(ShopParts::text(L::translate("选好套餐，下一步即可下单"), 12, QFont::Normal,
                                    Theme::secondary));
  row->addLayout(titles, 1);
  row->addSpacing(12);
  AppModel* model = &m_;
  row->addWidget(new StyledButton(L::translate("我的订单"), GhostButtonStyle{true},
                                  [model] { model->push(OrdersPage::factory(*model)); }),
                 0, Qt::AlignVCenter);
  row->addSpacing(8);
  row->addWidget(new ShopSupportButton(m_), 0, Qt::AlignVCenter);
  return header;
}

// --- Loading ------------------------------------------------------------------------------------

QCoro::Task<> StorePage::load() {
  loading_ = true;
  // The page can be destroyed while the load is suspended. Both the callback and the code after
  // the wait test this pointer before they touch a member.
  QPointer<StorePage> self(this);
  std::function<void(const QList<StorePlan>&)> present = [self](const QList<StorePlan>& plans) {
    if (self) self->showPlans(plans);
  };
  // The plans themselves come only through the callback; the returned value is read for the size
  // refusal and the error.
  const PageLoad load = co_await m_.loadPage<QList<StorePlan>>(
      ShopKeys::plans(), CoreClient::plans(), Freshness::plans(), false, present);
  if (!self) co_return;
  if (load.tooLarge) {
    // No plan is shown as the core's.
    tooLarge_ = true;
    error_.reset();
    // plans_ is emptied before refresh(), because the card for a list that is too large appears
    // only when no list is held.
    releaseOffMain(std::exchange(plans_, std::nullopt));
    refresh();
  } else if (load.error && !plans_) {
    // A failure shows only while no list has arrived; it never becomes a toast.
    error_ = load.error;
    refresh();
  }
  loading_ = false;
}

void StorePage::showPlans(const QList<StorePlan>& plans) {
  plans_ = plans;
  tooLarge_ = false;
  error_.reset();
  refresh();
}

void StorePage::checkDropped() {
  checkQueued_ = false;
  // Loads only when the entry is gone, no load is running and a list is held. After a first load
  // that failed there is no list, so only the retry button asks again.
  if (m_.hasMemo(ShopKeys::plans()) || loading_ || !plans_) return;
  Tasks::spawn(load());
}

// --- Presentation -------------------------------------------------------------------------------

void StorePage::refresh() {
  // empty_ and cards_ point to widgets of the content being cleared, so they are reset together
  // with it.
  ShopParts::clear(content_);
  empty_ = nullptr;
  cards_.clear();
  if (tooLarge_ && !plans_) {
    // Asking again brings the same: no retry.
    empty_ = new EmptyCard(QStringLiteral("exclamationmark.triangle"), L::translate("套餐过多"),
                           L::translate("套餐列表太大，无法在这里显示。"));
  } else if (error_ && !plans_) {
    // A retry keeps error_ until its result is in, so this card stays up meanwhile instead of the
    // loading card.
    empty_ = ShopParts::failedCard(L::translate("套餐加载失败"), *error_,
                                   [this] { Tasks::spawn(load()); });
  } else if (plans_ && plans_->isEmpty()) {
    empty_ = new EmptyCard(QStringLiteral("bag"), L::translate("暂无可购买的套餐"),
                           L::translate("服务商还没有上架套餐。"));
  } else if (!plans_) {
    empty_ = new EmptyCard(QStringLiteral("bag"), L::translate("正在加载套餐…"),
                           L::translate("请稍候。"));
  }
  // Past this point plans_ holds at least one plan: the branches above made a card for a missing
  // list and for an empty one.
  if (empty_) {
    content_->addWidget(empty_);
    content_->addStretch(1);
    return;
  }
  auto* grid = new QWidget;
  auto* layout = new UniformCardGrid(330, 2, 14, grid);
  for (const StorePlan& plan : *plans_) {
    auto* card = new PlanCard(m_, plan);
    layout->addWidget(card);
    cards_.append(card);
  }
  content_->addWidget(grid);
  content_->addStretch(1);
}
