#include "support/NoticesPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/ActivityEmpty.h"
#include "support/NoticeCard.h"
#include "support/NoticeDialog.h"
#include "support/NoticeReads.h"
#include "support/SupportIconButton.h"
#include "support/UnreadNotices.h"
#include "ui/ContentSlot.h"
#include "ui/Forms.h"
#include "ui/Headers.h"
#include "ui/PageScaffold.h"
#include "ui/TextLabel.h"

#include <QVBoxLayout>

namespace {

const QString kKey = QStringLiteral("notices");

QString countText(int total, int unread) {
  if (unread == 0) return L::format(QStringLiteral("%d 条公告 · 全部已读"), total);
  return L::format(QStringLiteral("%d 条公告 · %d 条未读"), total, unread);
}

}  // namespace

NoticesPage::NoticesPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("NoticesPage"));
  auto* header =
      new SubPageHeader(m_, L::translate(QStringLiteral("公告")), new SupportIconButton(m_));
  content_ = new ContentSlot;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageScaffold(std::nullopt, header, content_));
  render();
}

void NoticesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once per visit: the page has no timer, and coming back to the window is
  // no new visit.
  if (loadedOnce_) return;
  loadedOnce_ = true;
  Tasks::spawn(load());
}

QCoro::Task<> NoticesPage::load() {
  QPointer<NoticesPage> self(this);
  std::function<void(const QList<Notice>&)> present = [self](const QList<Notice>& notices) {
    if (self) self->showNotices(notices);
  };
  const PageLoad outcome = co_await m_.loadPage<QList<Notice>>(
      kKey, CoreClient::notices(), Freshness::notices(), false, present);
  if (!self) co_return;
  const std::optional<QString> before = error_;
  if (outcome.fresh || outcome.loaded) {
    error_.reset();
  } else if (outcome.error && !notices_) {
    error_ = outcome.error;
  }
  // Every list the load presented is drawn already; only a changed error
  // changes what the page shows.
  if (error_ != before) render();
}

void NoticesPage::showNotices(const QList<Notice>& notices) {
  notices_ = notices;
  UnreadNotices::countUnread(m_, notices);
  render();
}

void NoticesPage::open(const Notice& notice) {
  NoticeReads::markRead(m_.defaults, notice);
  if (notices_) UnreadNotices::countUnread(m_, *notices_);
  ++tick_;
  refreshMarks();
  AppModel* model = &m_;
  m_.showDialog([model, notice] { return new NoticeDialog(*model, notice); }, 520, false);
}

void NoticesPage::render() {
  QWidget* next = nullptr;
  panel_ = nullptr;
  count_ = nullptr;
  cards_.clear();
  QPointer<NoticesPage> self(this);
  if (!notices_ && error_) {
    next = panel_ = new ActivityEmpty(QStringLiteral("exclamationmark.triangle"),
                                      L::translate(QStringLiteral("公告加载失败")), *error_,
                                      L::translate(QStringLiteral("重试")), [self] {
                                        if (self) Tasks::spawn(self->load());
                                      });
  } else if (!notices_) {
    next = panel_ =
        new ActivityEmpty(QStringLiteral("bell"), L::translate(QStringLiteral("正在加载公告…")),
                          L::translate(QStringLiteral("请稍候。")));
  } else if (notices_->isEmpty()) {
    next = panel_ =
        new ActivityEmpty(QStringLiteral("bell"), L::translate(QStringLiteral("暂无公告")),
                          L::translate(QStringLiteral("服务商发布公告后会显示在这里。")));
  } else {
    next = listView(*notices_);
  }
  content_->setView(next);
}

QWidget* NoticesPage::listView(const QList<Notice>& notices) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  count_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  column->addWidget(Forms::padded(count_, {2, 0, 0, 12}));

  auto* cards = new QVBoxLayout;
  cards->setSpacing(14);
  const QStringList marks = NoticeReads::marks(m_.defaults);
  QPointer<NoticesPage> self(this);
  for (const Notice& notice : notices) {
    auto* card = new NoticeCard(notice, NoticeReads::isRead(marks, notice), [self, notice] {
      if (self) self->open(notice);
    });
    cards->addWidget(card);
    cards_.append(card);
  }
  column->addLayout(cards);
  column->addStretch(1);
  refreshMarks();
  return list;
}

void NoticesPage::refreshMarks() {
  if (!notices_ || !count_) return;
  const QStringList marks = NoticeReads::marks(m_.defaults);
  int unread = 0;
  for (NoticeCard* card : std::as_const(cards_)) {
    const bool read = NoticeReads::isRead(marks, card->notice());
    card->setRead(read);
    if (!read) ++unread;
  }
  count_->setText(countText(int(notices_->size()), unread));
}
