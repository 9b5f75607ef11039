#include "support/NoticesPage.h"

#include "base/L.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "richtext/HTML.h"
#include "support/ActivityEmpty.h"
#include "support/NoticeCard.h"
#include "support/NoticeDialog.h"
#include "support/NoticeReads.h"
#include "support/SupportIconButton.h"
#include "support/UnreadNotices.h"
#include "ui/lists/ListFrame.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"

#include <QVBoxLayout>

#include <utility>

namespace {

const QString kKey = QStringLiteral("notices");

constexpr ListFrame::Panels kPanels{"bell",
                                    L::key("正在加载公告…"),
                                    L::key("公告加载失败"),
                                    L::key("暂无公告"),
                                    L::key("服务商发布公告后会显示在这里。"),
                                    L::key("公告过多"),
                                    L::key("公告列表太大，无法在这里显示。")};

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

NoticesPage::NoticesPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("NoticesPage"));
  auto* header =
      new SubPageHeader(m_, L::translate(QStringLiteral("公告")), new SupportIconButton(m_));
  buildList();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PageScaffold(std::nullopt, header, frame_));
  render();
}

void NoticesPage::buildList() {
  QPointer<NoticesPage> self(this);
  VirtualGridOf<NoticeCard, Notice>::Cells cells;
  cells.make = [self] {
    return new NoticeCard(Notice{}, false, [self](const Notice& notice) {
      if (self) self->open(notice);
    });
  };
  cells.fill = [this](NoticeCard& card, const Notice& notice, qsizetype) {
    card.setNotice(notice, isRead(notice));
  };
  cells.heightClass = heightClass;
  cells.activate = [this](const Notice& notice, qsizetype) { open(notice); };
  // Title, whether it is read, and date; the excerpt follows as the description.
  cells.spoken = [this](const Notice& notice, qsizetype) {
    VirtualGrid::Spoken spoken;
    spoken.name = NoticeCard::spokenName(notice, isRead(notice));
    spoken.description = HTML::plain(NoticeCard::excerptText(notice));
    return spoken;
  };
  VirtualGrid::Shape shape;
  shape.rowSpacing = 14;
  shape.cornerRadius = 16;
  grid_ = new VirtualGridOf<NoticeCard, Notice>(
      shape, [](const Notice& notice) { return notice.id; }, std::move(cells));
  grid_->setAccessibleName(L::translate(QStringLiteral("公告")));
  frame_ = new ListFrame(grid_, ListFrame::Count::line, [self](const ListFrame::Panel& panel) {
    return new ActivityEmpty(panel.icon, panel.title, panel.text, panel.action, [self] {
      if (self) Tasks::spawn(self->load());
    });
  });
}

ActivityEmpty* NoticesPage::panel() const {
  return qobject_cast<ActivityEmpty*>(frame_->panel());
}

TextLabel* NoticesPage::countLine() const {
  return frame_->countLine();
}

QList<NoticeCard*> NoticesPage::cards() const {
  if (!frame_->showsList()) return {};
  return grid_->shownCells();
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
  const bool tooLargeBefore = tooLarge_;
  tooLarge_ = outcome.tooLarge;
  if (tooLarge_) {
    // No rows are shown as the core's.
    error_.reset();
    releaseOffMain(std::exchange(notices_, std::nullopt));
  } else if (outcome.fresh || outcome.loaded) {
    error_.reset();
  } else if (outcome.error && !notices_) {
    error_ = outcome.error;
  }
  // Every list the load presented is drawn already; only a changed error
  // or size verdict changes what the page shows.
  if (error_ != before || tooLarge_ != tooLargeBefore) render();
}

void NoticesPage::showNotices(const QList<Notice>& notices) {
  notices_ = notices;
  render();
  // A list on screen counted its unread notices as it drew their marks.
  if (!frame_->showsList()) UnreadNotices::countUnread(m_, notices);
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
    // The cells filled now look their marks up in what is read here.
    marks_ = markKeys(NoticeReads::markSet(m_.defaults));
    grid_->setList(*notices_);
    showMarks();
    return;
  }
  grid_->setList({});
  frame_->showPanel(ListFrame::panelFor(kPanels, {notices_.has_value(), error_, tooLarge_}));
}

void NoticesPage::refreshMarks() {
  if (!notices_ || !frame_->showsList()) return;
  marks_ = markKeys(NoticeReads::markSet(m_.defaults));
  showMarks();
}

bool NoticesPage::isRead(const Notice& notice) const {
  return marks_.contains({notice.id, notice.updated_at.value_or(0)});
}

// Only a mark written as a notice's key is one: "<id>:<time>" in plain decimals.
QSet<std::pair<qint64, qint64>> NoticesPage::markKeys(const QSet<QString>& marks) {
  QSet<std::pair<qint64, qint64>> keys;
  keys.reserve(marks.size());
  for (const QString& mark : marks) {
    const qsizetype colon = mark.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    bool idOk = false;
    bool atOk = false;
    const qint64 id = QStringView(mark).left(colon).toLongLong(&idOk);
    const qint64 at = QStringView(mark).mid(colon + 1).toLongLong(&atOk);
    if (!idOk || !atOk) continue;
    Notice notice;
    notice.id = id;
    notice.updated_at = at;
    if (notice.readKey() == mark) keys.insert({id, at});
  }
  return keys;
}

// Every card in sight shows its mark as held in marks_, and the count line
// counts them all.
void NoticesPage::showMarks() {
  qsizetype unread = 0;
  for (const Notice& notice : std::as_const(*notices_)) {
    if (!isRead(notice)) ++unread;
  }
  frame_->showList(countText(notices_->size(), unread));
  UnreadNotices::setUnread(m_, int(unread));
  for (NoticeCard* card : cards()) card->setRead(isRead(card->notice()));
}
