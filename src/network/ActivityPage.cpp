#include "network/ActivityPage.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/ListRead.h"
#include "core/OffMain.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "network/ConnListModel.h"
#include "network/ConnListView.h"
#include "network/ConnRow.h"
#include "network/LiveRefresh.h"
#include "support/ActivityEmpty.h"
#include "ui/controls/ChoiceMenu.h"
#include "ui/controls/ClosureMenuItem.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThemedMenu.h"
#include "ui/layout/Replace.h"
#include "ui/page/Headers.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The rows a list of connections gives: the live ones, and of those the ones
// the search finds, with the patch from the rows shown.
struct Rows {
  QList<ConnItem> live;
  ConnListModel::Patch patch;
};

QList<ConnItem> liveOnly(const QList<ConnItem>& answer) {
  QList<ConnItem> live;
  live.reserve(answer.size());
  for (const ConnItem& item : answer) {
    if (item.live == true) live.append(item);
  }
  return live;
}

}  // namespace

ActivityPage::ActivityPage(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("ActivityPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(0);
  column->addWidget(new LookPageHeader(m_, L::translate("连接活动"), true));

  auto* tools = new QHBoxLayout;
  tools->setContentsMargins(0, 0, 0, 14);
  tools->setSpacing(0);
  searchField_ = new BoxField(L::translate("搜索域名、IP、应用或节点"), QString(), false);
  connect(searchField_, &FieldBox::textChanged, this, &ActivityPage::setSearch);
  tools->addWidget(searchField_, 1);
  tools->addSpacing(14);
  count_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  tools->addWidget(count_, 0, Qt::AlignVCenter);
  tools->addSpacing(14);
  closeAll_ = StyledButton::framed(L::translate("关闭全部连接"), GhostButtonStyle{false}, 36,
                                   [this] { Tasks::spawn(closeAll()); });
  tools->addWidget(closeAll_, 0, Qt::AlignVCenter);
  column->addLayout(tools);

  auto* content = new QWidget;
  stack_ = new QStackedLayout(content);
  model_ = new ConnListModel(this);
  view_ = new ConnListView;
  view_->setAccessibleName(L::translate("连接活动"));
  view_->setConnModel(model_);
  AppModel* model = &m_;
  view_->setClock([model] { return double(model->now()) / 1000.0; });
  connect(view_, &ConnListView::closeRequested, this, [this](int row) {
    Tasks::spawn(close(model_->item(row).id));
  });
  connect(view_, &ConnListView::menuRequested, this,
          [this](int row) { ChoiceMenu::popUp(rowMenu(row), nullptr); });
  stack_->addWidget(view_);
  // The empty panel stands at the top of the list's place.
  emptyHost_ = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyHost_);
  emptyColumn->setContentsMargins(0, 0, 0, 0);
  emptyBox_ = new QVBoxLayout;
  emptyColumn->addLayout(emptyBox_);
  emptyColumn->addStretch(1);
  stack_->addWidget(emptyHost_);
  column->addWidget(content, 1);

  column->addWidget(new PageFootnote(L::translate("关闭后代理保持开启，应用可能自动重新建立连接。"), 12));

  // The empty states follow the tunnel at once; the list waits for the next load.
  connect(&m_, &AppModel::statusChanged, this, &ActivityPage::refresh);
  refresh_ = new LiveRefresh(m_.clock(), kRefreshMs, [this] { return load(); }, this);
  refresh();
}

bool ActivityPage::refreshing() const { return refresh_->running(); }

ActivityPage::~ActivityPage() {
  // The model's signals must not reach the page while its children go.
  disconnect(&m_, nullptr, this, nullptr);
  // Thousands of connections are freed off the main thread.
  releaseOffMain(std::move(items_));
}

QList<ConnItem> ActivityPage::shown(const QList<ConnItem>& items, const QString& search) {
  const QString query = Format::trimBlanks(search).toLower();
  if (query.isEmpty()) return items;
  QList<ConnItem> found;
  for (const ConnItem& item : items) {
    const QString text = item.host.value_or(QString()) + QLatin1Char(' ') + item.process.value_or(QString()) +
                         QLatin1Char(' ') + item.route.value_or(QString());
    if (text.toLower().contains(query)) found.append(item);
  }
  return found;
}

QString ActivityPage::countText() const { return count_->text(); }

void ActivityPage::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  if (searchField_->text() != text) searchField_->setText(text);
  Tasks::spawn(showRows());
}

void ActivityPage::showEmpty(const QString& title, const QString& text, bool action,
                             const QString& symbol) {
  const QString key = symbol + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
  if (key != emptyKey_ || !empty_) {
    emptyKey_ = key;
    AppModel* model = &m_;
    QWidget* shown = empty_;
    empty_ = action ? new ActivityEmpty(symbol, title, text, L::translate("返回首页"),
                                        [model] { model->navigate(Page::connect); })
                    : new ActivityEmpty(symbol, title, text);
    replaceShown(emptyBox_, shown, empty_);
  }
  stack_->setCurrentWidget(emptyHost_);
}

void ActivityPage::refresh() {
  // Too many connections to read have no count to show, and can still all be closed.
  count_->setText(tooLarge_ ? QString() : L::format(QStringLiteral("连接中 %d"), items_.size()));
  const bool connected = m_.connected();
  closeAll_->setEnabled(connected && (!items_.isEmpty() || tooLarge_));
  if (!connected) {
    showEmpty(L::translate("尚未连接"), L::translate("连接后可在这里查看实时连接。"), true);
  } else if (tooLarge_) {
    showEmpty(L::translate("连接过多"), L::translate("连接列表太大，无法在这里显示。"), false,
              QStringLiteral("exclamationmark.triangle"));
  } else if (model_->rowCount() == 0 && !Format::trimBlanks(search_).isEmpty()) {
    showEmpty(L::translate("没有匹配的连接"), L::translate("换个关键词试试。"), false);
  } else if (model_->rowCount() == 0) {
    showEmpty(L::translate("暂无连接"), L::translate("打开网页或应用后，连接会显示在这里。"), false);
  } else {
    stack_->setCurrentWidget(view_);
  }
}

QCoro::Task<> ActivityPage::load() {
  if (!m_.connected()) {
    tooLarge_ = false;
    refresh_->answered(false);
    co_await present({});
    co_return;
  }
  QPointer<ActivityPage> self(this);
  std::optional<ListRead<std::optional<QList<ConnItem>>>> read =
      co_await readList(m_.core.connections());
  if (!read) co_return;
  // An answer for a page already gone is freed where it was decoded.
  if (!self) {
    releaseOffMain(std::move(read->answer));
    co_return;
  }
  // A list refused for its size is not an empty list: the page says so
  // instead of "暂无连接" or rows that are no longer the core's.
  tooLarge_ = read->tooLarge;
  refresh_->answered(tooLarge_);
  co_await present(std::move(read->answer).value_or(QList<ConnItem>()));
}

QCoro::Task<> ActivityPage::present(QList<ConnItem> answer) {
  // Picking the live entries, searching them and comparing them with the
  // rows shown run off the main thread; the view then changes a few rows.
  QPointer<ActivityPage> self(this);
  const quint64 version = model_->version();
  const QString search = search_;
  // The lists go into the work, which takes them out of its captures as it
  // runs: the worker frees them, where the work itself is destroyed on this
  // thread once it has resumed the page.
  Rows rows =
      co_await offMain([answer = std::move(answer), base = model_->items(), search]() mutable {
        const QList<ConnItem> read = std::move(answer);
        const QList<ConnItem> shownBefore = std::move(base);
        Rows made;
        made.live = liveOnly(read);
        made.patch = ConnListModel::Patch::between(shownBefore, shown(made.live, search));
        return made;
      });
  if (!self) {
    releaseOffMain(std::move(rows));
    co_return;
  }
  if (model_->rowCount() == 0 && !rows.patch.next.isEmpty()) {
    // The first rows on an empty list are painted with cold caches: every
    // text in sight shaped, fonts found for its characters, glyphs made. The
    // rows in sight are painted aside first, a few between turns of the loop,
    // so that no turn carries them all; the view's paint then only draws.
    // The list will take the place of what the stack shows now.
    const QSize size = stack_->currentWidget()->size();
    const int width = view_->rowWidthAt(size, int(rows.patch.next.size()));
    const int inSight = view_->rowsInSightAt(size);
    for (int from = 0; from < inSight && from < rows.patch.next.size(); from += kRowsPerTurn) {
      view_->prepareRows(rows.patch.next, from, kRowsPerTurn, width);
      // A trip through the core link's hand-back: the rest runs in a later
      // turn, and whatever waits for the link to come to rest waits for it.
      co_await offMain([] { return true; });
      if (!self) {
        releaseOffMain(std::move(rows));
        co_return;
      }
    }
  }
  releaseOffMain(std::exchange(items_, std::move(rows.live)));
  ++itemsVersion_;
  if (model_->version() == version && search_ == search) {
    model_->apply(rows.patch);
    refresh();
    co_return;
  }
  // Another answer or a search changed the rows meanwhile: the patch is
  // stale, and the comparison with what is shown now runs off this thread
  // too, for ten thousand rows take a frame's time to compare.
  releaseOffMain(std::move(rows.patch));
  co_await showRows();
}

QCoro::Task<> ActivityPage::showRows() {
  QPointer<ActivityPage> self(this);
  const quint64 round = ++showRound_;
  // Compares again while answers or searches come in during the comparison;
  // a newer call takes over, and only the latest one applies its patch.
  while (round == showRound_) {
    const quint64 version = model_->version();
    const quint64 itemsVersion = itemsVersion_;
    const QString search = search_;
    ConnListModel::Patch patch = co_await offMain([base = model_->items(), items = items_, search] {
      return ConnListModel::Patch::between(base, shown(items, search));
    });
    if (!self) {
      releaseOffMain(std::move(patch));
      co_return;
    }
    const bool current =
        model_->version() == version && search_ == search && itemsVersion_ == itemsVersion;
    if (current && round == showRound_) {
      model_->apply(patch);
      refresh();
    }
    releaseOffMain(std::move(patch));
    if (current) co_return;
  }
}

QCoro::Task<> ActivityPage::close(QString id) {
  // The empty id would close every connection: a row without one closes nothing.
  if (id.isEmpty()) co_return;
  co_await refresh_->afterAction(m_.core.closeConnection(id));
}

QCoro::Task<> ActivityPage::closeAll() { co_await refresh_->afterAction(m_.core.closeConnection(QString())); }

QMenu* ActivityPage::rowMenu(int row) {
  // On the list, whose current row it is for: a reader finds it under the row.
  auto* menu = new ThemedMenu(view_);
  if (row < 0 || row >= model_->rowCount()) return menu;
  const ConnItem item = model_->item(row);
  auto* closeItem = new ClosureMenuItem(L::translate("关闭连接"), [this, id = item.id] { Tasks::spawn(close(id)); }, menu);
  closeItem->setEnabled(ConnRow::closable(item));
  menu->addAction(closeItem);
  menu->addAction(new ClosureMenuItem(L::translate("复制域名"), [host = item.host.value_or(QString())] {
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(host);
  }, menu));
  return menu;
}

void ActivityPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}
