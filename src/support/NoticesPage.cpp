#include "support/NoticesPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "support/ActivityEmpty.h"
#include "support/NoticeCard.h"
#include "support/NoticeDialog.h"
#include "support/NoticeReads.h"
#include "support/SupportIconButton.h"
#include "support/UnreadNotices.h"
#include "ui/layout/ContentSlot.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

namespace {

const QString kKey = QStringLiteral("notices");

QString countText(qsizetype total, qsizetype unread) {
  if (unread == 0) return L::format(QStringLiteral("%d 条公告 · 全部已读"), total);
  return L::format(QStringLiteral("%d 条公告 · %d 条未读"), total, unread);
}

// What a card's height depends on: the excerpt's length, on no line, one or
// two. The cards in sight are measured anyway.
VirtualGrid::HeightClass heightClass(const Notice& notice) {
  constexpr qsizetype kShortExcerpt = 24;
  qsizetype length = 0;
  if (notice.lines) {
    for (const QString& line : *notice.lines) length += line.size() + 1;
  }
  return {length == 0 ? 0 : (length <= kShortExcerpt ? 1 : 2), false};
}

}  // namespace

NoticesPage::NoticesPage(AppModel& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      shown_([](const Notice& notice) { return QString::number(notice.id); }) {
  setObjectName(QStringLiteral("NoticesPage"));
  auto* header =
      new SubPageHeader(m_, L::translate(QStringLiteral("公告")), new SupportIconButton(m_));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  content_ = new ContentSlot;
  column->addWidget(content_);
  column->addWidget(buildList());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageScaffold(std::nullopt, header, content));
  render();
}

QWidget* NoticesPage::buildList() {
  list_ = new QWidget;
  auto* column = new QVBoxLayout(list_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  count_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  column->addWidget(Forms::padded(count_, {2, 0, 0, 12}));

  QPointer<NoticesPage> self(this);
  VirtualGrid::Cells cells;
  cells.make = [self]() -> QWidget* {
    return new NoticeCard(Notice{}, false, [self](const Notice& notice) {
      if (self) self->open(notice);
    });
  };
  cells.fill = [this](QWidget* cell, qsizetype index) {
    const Notice& notice = shown_.at(index);
    static_cast<NoticeCard*>(cell)->setNotice(notice, marks_.contains(notice.readKey()));
  };
  cells.heightClass = [this](qsizetype index) { return heightClass(shown_.at(index)); };
  cells.activate = [this](qsizetype index) { open(shown_.at(index)); };
  VirtualGrid::Shape shape;
  shape.rowSpacing = 14;
  shape.cornerRadius = 16;
  grid_ = new VirtualGrid(shape, std::move(cells));
  column->addWidget(grid_);
  list_->hide();
  return list_;
}

QList<NoticeCard*> NoticesPage::cards() const {
  QList<NoticeCard*> out;
  if (panel_) return out;
  for (QWidget* cell : grid_->shownCells()) out.append(static_cast<NoticeCard*>(cell));
  return out;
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
  render();
  // A list on screen counted its unread notices as it drew their marks.
  if (panel_) UnreadNotices::countUnread(m_, notices);
}

void NoticesPage::open(const Notice& notice) {
  NoticeReads::markRead(m_.defaults, notice);
  ++tick_;
  refreshMarks();
  AppModel* model = &m_;
  m_.showDialog([model, notice] { return new NoticeDialog(*model, notice); }, 520, false);
}

void NoticesPage::render() {
  if (notices_ && !notices_->isEmpty()) {
    if (panel_) {
      panel_ = nullptr;
      panelKind_.reset();
      content_->setView(nullptr);
      list_->show();
    }
    // The cells filled now look their marks up in what is read here.
    marks_ = NoticeReads::markSet(m_.defaults);
    grid_->setRecords(shown_.replace(*notices_));
    showMarks();
    return;
  }
  QString title, text;
  std::optional<QString> action;
  QString symbol = QStringLiteral("bell");
  if (!notices_ && error_) {
    symbol = QStringLiteral("exclamationmark.triangle");
    title = L::translate(QStringLiteral("公告加载失败"));
    text = *error_;
    action = L::translate(QStringLiteral("重试"));
  } else if (!notices_) {
    title = L::translate(QStringLiteral("正在加载公告…"));
    text = L::translate(QStringLiteral("请稍候。"));
  } else {
    title = L::translate(QStringLiteral("暂无公告"));
    text = L::translate(QStringLiteral("服务商发布公告后会显示在这里。"));
  }
  const QString kind = title + QLatin1Char('\n') + text;
  if (panel_ && panelKind_ == kind) return;
  panelKind_ = kind;
  list_->hide();
  grid_->setRecords(shown_.replace({}));
  QPointer<NoticesPage> self(this);
  if (action) {
    panel_ = new ActivityEmpty(symbol, title, text, *action, [self] {
      if (self) Tasks::spawn(self->load());
    });
  } else {
    panel_ = new ActivityEmpty(symbol, title, text);
  }
  content_->setView(panel_);
}

void NoticesPage::refreshMarks() {
  if (!notices_ || panel_) return;
  marks_ = NoticeReads::markSet(m_.defaults);
  showMarks();
}

// Every card in sight shows its mark as held in marks_, and the count line
// counts them all.
void NoticesPage::showMarks() {
  qsizetype unread = 0;
  for (const Notice& notice : std::as_const(*notices_)) {
    if (!marks_.contains(notice.readKey())) ++unread;
  }
  count_->setText(countText(notices_->size(), unread));
  UnreadNotices::setUnread(m_, int(unread));
  for (NoticeCard* card : cards()) card->setRead(marks_.contains(card->notice().readKey()));
}
