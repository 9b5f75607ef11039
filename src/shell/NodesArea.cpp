#include "shell/NodesArea.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shell/ShellWidgets.h"
#include "ui/Icon.h"
#include "ui/SymbolView.h"
#include "ui/StyledButton.h"
#include "ui/TextLabel.h"
#include "ui/ThinScrollBar.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QColor kBrandFallback(45, 57, 70);

QString msText(qint64 ms) { return QString::number(ms) + QStringLiteral(" ms"); }

}  // namespace

NodeRow::NodeRow(AppModel& m, Data data, QWidget* parent)
    : QAbstractButton(parent), m_(m), data_(std::move(data)) {
  setFixedHeight(60);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(data_.title.toHtmlEscaped());
  connect(this, &QAbstractButton::clicked, this, &NodeRow::tapped);
}

void NodeRow::setData(Data data) {
  if (data == data_) {
    // The choice mark may have moved to or from this cell.
    const bool isChosen = chosen();
    if (isChosen != paintedChosen_) update();
    return;
  }
  data_ = std::move(data);
  setToolTip(data_.title.toHtmlEscaped());
  update();
}

bool NodeRow::chosen() const { return data_.tag == m_.chosenNode(); }

QColor NodeRow::latencyColour(const QString& latency) {
  if (latency == L::translate("超时")) return Theme::danger();
  if (latency == L::translate("测试中")) return Theme::faint();
  return Theme::good();
}

void NodeRow::tapped() {
  if (chosen()) return;
  Tasks::spawn(m_.applyChoice(data_.tag, m_.mode()));
}

void NodeRow::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void NodeRow::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void NodeRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  const bool isChosen = chosen();
  paintedChosen_ = isChosen;
  const QRectF box = QRectF(rect());
  if (isChosen || hover_) p.fillRect(box, Theme::accentSoft());

  double x = 16;
  const double cy = box.height() / 2;
  if (data_.region) {
    FlagTile::paintFlag(p, QRectF(x, cy - 9, 24, 18), data_.region);
    x += 24 + 12;
  } else {
    const QRectF tile(x, cy - 13.5, 25, 27);
    Paint::fill(p, tile, 8, Theme::accentSoft());
    Paint::icon(p, tile, QStringLiteral("bolt"), 13, Theme::link());
    x += 25 + 12;
  }

  // Mark and latency from the trailing edge.
  const double markRight = box.width() - 16;
  const QRectF mark(markRight - 18, cy - 9, 18, 18);
  if (isChosen) {
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::brand().value_or(kBrandFallback));
    p.drawEllipse(mark);
    Paint::icon(p, mark, QStringLiteral("checkmark"), 9, Theme::onCta());
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::markBorder(), 1));
    p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QFont latencyFont = Paint::font(12, QFont::Medium);
  const double latencyWidth = Paint::tabularWidth(latencyFont, data_.latency);
  const double latencyRight = mark.left() - 12;
  p.setFont(latencyFont);
  p.setPen(latencyColour(data_.latency));
  Paint::drawTabular(p, QRectF(latencyRight - latencyWidth, 0, latencyWidth, box.height()),
                     Qt::AlignLeft, data_.latency);

  const double textRight = latencyRight - latencyWidth - 8;
  const double textWidth = std::max(0.0, textRight - x);
  const QFont titleFont =
      Paint::font(14, isChosen || !data_.region ? QFont::DemiBold : QFont::Medium);
  const QFont subFont = Paint::font(12);
  const QFontMetricsF tm(titleFont);
  const QFontMetricsF sm(subFont);
  const double blockHeight = tm.height() + 2 + sm.height();
  const double top = cy - blockHeight / 2;
  p.setFont(titleFont);
  p.setPen(Theme::text());
  p.drawText(QRectF(x, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText(data_.title, Qt::ElideRight, textWidth));
  p.setFont(subFont);
  p.setPen(Theme::secondary());
  p.drawText(QRectF(x, top + tm.height() + 2, textWidth, sm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(data_.sub, Qt::ElideRight, textWidth));

  if (isChosen) p.fillRect(QRectF(0, cy - 12, 2, 24), Theme::link());
  p.fillRect(QRectF(0, box.height() - 1, box.width(), 1), Theme::border());
  if (data_.column == 0) p.fillRect(QRectF(box.width() - 1, 0, 1, box.height()), Theme::border());
}

std::optional<NodesArea::Empty> NodesArea::empty(bool connected, const QString& accountState,
                                                 const NodeList& list, bool nodesLoaded) {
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

QList<NodeRow::Data> NodesArea::cells(const NodeList& list,
                                      const std::optional<NodeMeta>& autoPick) {
  QList<NodeRow::Data> out;
  out.append({QString(), L::translate("自动选择"), autoSubtitle(autoPick, list), std::nullopt,
              autoLatency(autoPick, list), 0});
  const QList<NodeMeta> nodes = list.nodes.value_or(QList<NodeMeta>{});
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const NodeMeta& node = nodes[i];
    out.append({node.tag, Format::displayName(node.tag), sub(node),
                node.region.value_or(QString()), latencyLabel(node.tag, list), int((i + 1) % 2)});
  }
  return out;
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

  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ThinScrollBar::install(scroll_);
  // The card paints the background; everything inside stays see-through.
  scroll_->setAttribute(Qt::WA_TranslucentBackground);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  grid_ = new QWidget;
  grid_->setAutoFillBackground(false);
  grid_->setAttribute(Qt::WA_TranslucentBackground);
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(0);
  gridLayout_->setColumnStretch(0, 1);
  gridLayout_->setColumnStretch(1, 1);
  gridLayout_->setColumnMinimumWidth(0, 10);
  gridLayout_->setColumnMinimumWidth(1, 10);
  scroll_->setWidget(grid_);
  scroll_->viewport()->installEventFilter(this);
  stack->addWidget(scroll_);

  connect(&m_, &AppModel::changed, this, &NodesArea::refresh);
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
  const NodeList& list = m_.nodes();
  shownEmpty_ = empty(m_.connected(), m_.accountState(), list, m_.nodesLoaded());
  emptyView_->setVisible(shownEmpty_.has_value());
  scroll_->setVisible(!shownEmpty_.has_value());
  if (shownEmpty_) {
    emptyTitle_->setText(shownEmpty_->title);
    emptyText_->setText(shownEmpty_->text);
    emptyButton_->setVisible(shownEmpty_->action.has_value());
    emptyButton_->setText(shownEmpty_->action.value_or(QString()));
    return;
  }
  rebuildGrid(cells(list, m_.autoPick()));
}

void NodesArea::rebuildGrid(const QList<NodeRow::Data>& data) {
  // Rows stay while the tags stay in place, so a latency update repaints
  // instead of rebuilding the grid.
  bool same = rows_.size() == data.size();
  for (qsizetype i = 0; same && i < data.size(); ++i) same = rows_[i]->data().tag == data[i].tag;
  if (same) {
    for (qsizetype i = 0; i < data.size(); ++i) rows_[i]->setData(data[i]);
    return;
  }
  qDeleteAll(rows_);
  rows_.clear();
  for (qsizetype i = 0; i < data.size(); ++i) {
    auto* row = new NodeRow(m_, data[i], grid_);
    gridLayout_->addWidget(row, int(i / 2), int(i % 2));
    rows_.append(row);
  }
  gridLayout_->setRowStretch(int((data.size() + 1) / 2), 1);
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
