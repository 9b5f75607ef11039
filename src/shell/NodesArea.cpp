#include "shell/NodesArea.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shell/NodeGrid.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/page/ShownRefresh.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Icon.h"
#include "ui/text/TextLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QString msText(qint64 ms) { return QString::number(ms) + QStringLiteral(" ms"); }

}  // namespace

std::optional<NodesArea::Empty> NodesArea::empty(bool connected, const QString& accountState,
                                                 const NodeList& list, bool nodesLoaded,
                                                 bool tooLarge) {
  if (!connected && accountState == QLatin1String("none")) {
    return Empty{L::translate("尚未开通套餐"), L::translate("购买套餐后即可同步节点，节点会显示在这里。"),
                 L::translate("前往购买")};
  }
  if (!connected && accountState == QLatin1String("expired")) {
    return Empty{L::translate("套餐已到期"), L::translate("续费后即可恢复连接。"),
                 L::translate("续费套餐")};
  }
  if (!connected && accountState == QLatin1String("exhausted")) {
    return Empty{L::translate("本周期流量已用尽"), L::translate("重置流量或升级套餐后即可继续使用。"),
                 L::translate("续费套餐")};
  }
  if (list.nodes && !list.nodes->isEmpty()) return std::nullopt;
  const Empty loading{L::translate("正在同步节点…"), L::translate("稍等片刻。"), std::nullopt};
  if (list.updating.value_or(false)) return loading;
  // The core holds more nodes than the link takes in one answer: neither a
  // failed sync nor an empty list, and syncing again on the spot would only
  // bring the same answer back.
  if (tooLarge) {
    return Empty{L::translate("节点过多"), L::translate("节点列表太大，无法在这里显示。"),
                 std::nullopt};
  }
  if (nodesLoaded) {
    const QString error = list.last_error.value_or(QString());
    return Empty{L::translate("节点同步失败"),
                 error.isEmpty() ? L::translate("还没有节点，请更新节点。") : L::translate(error),
                 L::translate("重新同步")};
  }
  return loading;
}

QString NodesArea::autoSubtitle(const std::optional<NodeMeta>& autoPick, const NodeList& list) {
  if (autoPick) return L::format("最低延迟：%s", Format::displayName(autoPick->tag));
  if (list.auto_testing.value_or(false)) return L::translate("测试中");
  return L::translate("自动连接低延迟节点");
}

QString NodesArea::autoLatency(const std::optional<NodeMeta>& autoPick, const NodeList& list) {
  if (!autoPick || !list.latency) return {};
  const auto it = list.latency->constFind(autoPick->tag);
  if (it == list.latency->constEnd() || *it <= 0) return {};
  return msText(*it);
}

QString NodesArea::latencyLabel(const QString& tag, const NodeList& list) {
  if (list.latency) {
    const auto it = list.latency->constFind(tag);
    if (it != list.latency->constEnd()) return *it <= 0 ? L::translate("超时") : msText(*it);
  }
  return list.testing.value_or(false) ? L::translate("测试中") : QString();
}

QString NodesArea::sub(const NodeMeta& node) { return Format::proto(node.type); }

QList<NodeMeta> NodesArea::cells(const NodeList& list) {
  QList<NodeMeta> cells;
  cells.reserve(1 + (list.nodes ? list.nodes->size() : 0));
  cells.append(NodeMeta{});
  if (list.nodes) cells.append(*list.nodes);
  return cells;
}

NodeRow::Data NodesArea::cell(const NodeList& list, const std::optional<NodeMeta>& autoPick,
                              const QString& chosen, const NodeMeta& node, qsizetype index) {
  if (index == 0) {
    return {QString(), L::translate("自动选择"), autoSubtitle(autoPick, list), std::nullopt,
            autoLatency(autoPick, list), 0, chosen.isEmpty()};
  }
  return {node.tag, Format::displayName(node.tag), sub(node), node.region.value_or(QString()),
          latencyLabel(node.tag, list), int(index % 2), node.tag == chosen};
}

NodesArea::NodesArea(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* stack = new QVBoxLayout(this);
  // Inside the card's outline, so that cells never paint over it.
  stack->setContentsMargins(1, 1, 1, 1);

  emptyView_ = new QWidget(this);
  auto* column = new QVBoxLayout(emptyView_);
  column->setContentsMargins(20, 40, 20, 20);
  column->setSpacing(0);
  auto* cloud = new SymbolView(QStringLiteral("cloud"), 28, Theme::secondary, Icon::Weight::Regular, emptyView_);
  column->addWidget(cloud, 0, Qt::AlignHCenter);
  emptyTitle_ = new TextLine(16, QFont::DemiBold, Theme::text, emptyView_);
  emptyTitle_->setContentsMargins(0, 12, 0, 6);
  emptyTitle_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  column->addWidget(emptyTitle_, 0, Qt::AlignHCenter);
  emptyText_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary, emptyView_);
  emptyText_->setMode(TextLabel::Mode::wrap);
  emptyText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(emptyText_);
  column->addSpacing(20);
  emptyButton_ = new StyledButton(QString(), PrimaryButtonStyle{}, emptyView_);
  connect(emptyButton_, &QAbstractButton::clicked, this,
          [this] { Tasks::spawn(emptyAction(emptyButton_->text())); });
  column->addWidget(emptyButton_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  stack->addWidget(emptyView_);
  FocusRing::attach(emptyView_, 12);
  // A note from the start: a reader's first look decides how it reads.
  Accessibility::setNote(emptyView_, QString(), QString(), true);

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The grid is the list's one Tab stop.
  scroll_->setFocusPolicy(Qt::NoFocus);
  ThinScrollBar::install(scroll_);
  // The card paints its outline; inside it the list lies on the window's
  // colour: setWidget fills the grid with it under its rows, and the view
  // fills the same below the last row, where the grid, only as tall as its
  // rows, ends.
  grid_ = new NodeGrid(m_);
  // The section's title above it; the reader counts the nodes.
  grid_->setAccessibleName(L::translate("节点"));
  scroll_->setWidget(grid_);
  scroll_->viewport()->setBackgroundRole(QPalette::Window);
  scroll_->viewport()->setAutoFillBackground(true);
  scroll_->viewport()->installEventFilter(this);
  stack->addWidget(scroll_);

  // The grid follows the node list; the empty states also the connection
  // and the account.
  (new ShownRefresh(this, [this] { refresh(); }))
      ->on(&m_, &AppModel::nodesChanged)
      ->on(&m_, &AppModel::nodesLoadedChanged)
      ->on(&m_, &AppModel::statusChanged)
      ->on(&m_, &AppModel::accountChanged);
  refresh();
}

QCoro::Task<> NodesArea::emptyAction(QString title) {
  if (title == L::translate("重新同步")) {
    co_await m_.updateNodes();
    co_return;
  }
  if (title == L::translate("前往购买")) {
    m_.navigate(Page::store);
  } else {
    m_.navigate(Page::account);
  }
}

void NodesArea::refresh() {
  // Every poll announces an unchanged list again; its data is the same then.
  Shown shown{m_.connected(), m_.accountState(), m_.nodesLoaded(), m_.nodesTooLarge(), m_.nodes()};
  if (shown == shown_) return;
  shown_ = std::move(shown);
  const NodeList& list = m_.nodes();
  shownEmpty_ =
      empty(m_.connected(), m_.accountState(), list, m_.nodesLoaded(), m_.nodesTooLarge());
  // Shown before the empty state hides: an empty state that held the focus
  // passes it on to the grid, the next stop after it.
  scroll_->setVisible(!shownEmpty_.has_value());
  emptyView_->setVisible(shownEmpty_.has_value());
  if (shownEmpty_) {
    emptyTitle_->setText(shownEmpty_->title);
    emptyText_->setText(shownEmpty_->text);
    emptyButton_->setVisible(shownEmpty_->action.has_value());
    emptyButton_->setText(shownEmpty_->action.value_or(QString()));
    // Without its button, the state itself is where the keyboard and a
    // reader meet what it says.
    Accessibility::setNote(emptyView_, shownEmpty_->title, shownEmpty_->text, shownEmpty_->action.has_value());
    return;
  }
  // The grid fills only the cells in sight, from this copy of what they read.
  const QString chosen = m_.chosenNode();
  const std::optional<NodeMeta> autoPick = m_.autoPick();
  grid_->setCells(cells(list), [list, autoPick, chosen](const NodeMeta& node, qsizetype index) {
    return cell(list, autoPick, chosen, node, index);
  });
}

QList<NodeRow*> NodesArea::rows() const {
  return grid_->shownCells();
}

void NodesArea::maskViewport() {
  const QPainterPath shape = Paint::rounded(QRectF(scroll_->viewport()->rect()), 15);
  scroll_->viewport()->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool NodesArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) maskViewport();
  return QWidget::eventFilter(watched, event);
}

void NodesArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF box = QRectF(rect());
  Paint::fill(p, box, 16, Theme::surface());
  Paint::stroke(p, box, 16, Theme::cardBorder());
}
