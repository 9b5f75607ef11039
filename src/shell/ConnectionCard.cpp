#include "shell/ConnectionCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shell/PlanBox.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/SymbolView.h"
#include "ui/page/ShownRefresh.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Icon.h"
#include "ui/paint/Paint.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextLabel.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kButton = 76;
// Room around the circle for its shadow and its hover scale.
constexpr int kHalo = 7;
const QColor kBrandFallback(45, 57, 70);

QColor brandOrFallback() { return Theme::brand().value_or(kBrandFallback); }

}  // namespace

PowerButton::PowerButton(AppModel& m, QWidget* parent) : QAbstractButton(parent), m_(m) {
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, kButton / 2, QMargins(kHalo, kHalo, kHalo, kHalo));
  connect(this, &QAbstractButton::clicked, this, [this] { Tasks::spawn(m_.toggleConnect()); });
  refresh();
}

bool PowerButton::enabledFor(bool busy, bool connected, bool hasNodes) {
  if (busy) return false;
  if (connected) return true;
  return hasNodes;
}

QSize PowerButton::sizeHint() const { return {int(kButton) + 2 * kHalo, int(kButton) + 2 * kHalo}; }

void PowerButton::refresh() {
  const bool connected = m_.connected();
  // While the model is busy the button keeps the focus and ignores presses;
  // without a node to connect through it cannot be used at all.
  Busy::set(this, m_.busy());
  setEnabled(enabledFor(false, connected, m_.hasNodes()));
  setToolTip(toggleConnectTitle(connected));
  if (connected != paintedConnected_) update();
  if (toldConnected_ && *toldConnected_ != connected) {
    QAccessible::State changed;
    changed.checked = true;
    changed.pressed = true;
    Accessibility::stateChanged(this, changed);
    Accessibility::nameChanged(this);
  }
  toldConnected_ = connected;
}

bool PowerButton::on() const { return m_.connected(); }

QString PowerButton::title() const { return toggleConnectTitle(m_.connected()); }

bool PowerButton::hitButton(const QPoint& pos) const {
  const QPointF c = QRectF(rect()).center();
  const QPointF d = QPointF(pos) - c;
  return d.x() * d.x() + d.y() * d.y() <= (kButton / 2) * (kButton / 2);
}

void PowerButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PowerButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void PowerButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const bool connected = m_.connected();
  paintedConnected_ = connected;
  const bool enabled = Busy::pressable(this);
  const bool hot = hover_ && enabled;
  p.setOpacity(enabled ? 1.0 : 0.5);
  const QPointF c = QRectF(rect()).center();
  p.translate(c);
  if (connected && hot) p.scale(1.07, 1.07);
  const QRectF circle(-kButton / 2, -kButton / 2, kButton, kButton);

  // A soft shadow 4 below the circle: stacked discs of falling alpha.
  p.setPen(Qt::NoPen);
  for (int i = 6; i >= 1; --i) {
    QColor shade = QColor::fromRgbF(0.16f, 0.22f, 0.28f, float(0.06 / 6 * (7 - i) / 2));
    p.setBrush(shade);
    const double grow = i * 1.2;
    p.drawEllipse(circle.translated(0, 4).adjusted(-grow, -grow, grow, grow));
  }
  p.setBrush(connected ? brandOrFallback() : Theme::bg());
  p.drawEllipse(circle);

  if (!connected) {
    p.setBrush(Qt::NoBrush);
    if (hot) {
      p.setPen(QPen(Theme::powerRing(), 1.5));
      p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    } else {
      p.setPen(QPen(Theme::border(), 1));
      p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setPen(QPen(Theme::surface(), 5));
    p.drawEllipse(circle.adjusted(3.5 + 2.5, 3.5 + 2.5, -3.5 - 2.5, -3.5 - 2.5));
  }
  Paint::icon(p, circle, QStringLiteral("power"), 27, connected ? Theme::onCta() : Theme::secondary());
}

QString ConnectionCard::statusLine(bool connected, const QString& accountState) {
  if (connected) return L::translate("连接正常");
  if (accountState == QLatin1String("none")) return L::translate("尚未开通套餐");
  if (accountState == QLatin1String("expired")) return L::translate("套餐已到期");
  if (accountState == QLatin1String("exhausted")) return L::translate("流量已用尽");
  return L::translate("准备就绪");
}

QString ConnectionCard::stateText(bool busy, bool connected) {
  if (busy) return connected ? L::translate("正在切换…") : L::translate("正在连接…");
  return connected ? L::translate("已连接") : L::translate("未连接");
}

ConnectionCard::NodeLine ConnectionCard::nodeLine(bool connected, const QString& accountState,
                                                  const NodeList& nodes, const QString& chosen,
                                                  const std::optional<NodeMeta>& autoShown) {
  if (!connected && accountState != QLatin1String("ok")) {
    return {accountState == QLatin1String("none") ? L::translate("开通有效套餐并同步节点后即可连接")
                                                  : L::translate("续费或重置流量后即可恢复连接"),
            std::nullopt};
  }
  std::optional<NodeMeta> selected;
  // Read in place: a copy of the list made here would be detached, node by node.
  if (nodes.nodes && !chosen.isEmpty()) {
    for (const NodeMeta& node : *nodes.nodes) {
      if (node.tag == chosen) {
        selected = node;
        break;
      }
    }
  }
  std::optional<QString> region;
  if (selected && selected->region) {
    region = selected->region;
  } else if (autoShown && autoShown->region) {
    region = autoShown->region;
  }
  // A list too large to show has no region to give for it.
  if (!chosen.isEmpty()) return {Format::displayName(chosen), region};
  if (autoShown) {
    return {L::translate("自动选择") + QStringLiteral(" · ") + Format::displayName(autoShown->tag),
            region};
  }
  return {L::translate("自动选择 · 优先使用低延迟节点"), region};
}

ConnectionCard::Rate ConnectionCard::rate(double bytesPerSecond, bool download) {
  const auto [number, unit] = Format::rate(bytesPerSecond);
  return {number, download ? L::format("%s 下载", unit) : L::format("%s 上传", unit)};
}

ConnectionCard::ConnectionCard(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Upper section: power button, texts, rule, plan box.
  auto* upper = new QHBoxLayout;
  upper->setContentsMargins(22 - kHalo, 18 - kHalo, 22 - kHalo, 18 - kHalo);
  upper->setSpacing(0);
  auto* left = new QHBoxLayout;
  left->setSpacing(18 - kHalo);
  power_ = new PowerButton(m_, this);
  left->addWidget(power_, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(6);
  dot_ = new FillRect([this] { return m_.connected() ? Theme::online() : Theme::faint(); }, this, 4);
  dot_->setFixedSize(8, 8);
  status_ = new TextLine(12, QFont::Medium, [this] {
    return m_.connected() ? Theme::good() : Theme::secondary();
  }, this);
  statusRow->addWidget(dot_, 0, Qt::AlignVCenter);
  statusRow->addWidget(status_, 0, Qt::AlignVCenter);
  statusRow->addStretch(1);
  // The left half's width is fixed by the card, not by the word: a long word
  // (in some languages) shrinks on its one line rather than growing the card.
  // In the narrowest window the English words ("Not connected",
  // "Connecting…") need about half the size: shrunk they still read, cut they
  // do not.
  state_ = new FittedText(30, QFont::DemiBold, Theme::text, 1, 0.5, this);
  state_->setMinimumHeight(int(std::ceil(QFontMetricsF(Paint::font(30, QFont::DemiBold)).height())));
  auto* nodeRow = new QHBoxLayout;
  nodeRow->setSpacing(7);
  flag_ = new FlagTile(QSize(18, 13), this);
  // At most 260 wide, and in the narrowest window its half leaves about half
  // that: the line that does not fit goes on under itself rather than lose
  // its end ("Auto · Prefers low-la…"). Two lines stand as tall as the power
  // button's room, so the card keeps its height for them.
  node_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary, this);
  node_->setMode(TextLabel::Mode::wrap);
  node_->setMaximumLines(kNodeLines);
  node_->setMaximumWidth(260);
  // The flag beside the first line, however many lines follow.
  auto* flagColumn = new QVBoxLayout;
  flagColumn->setContentsMargins(0, 0, 0, 0);
  flagColumn->addSpacing(std::max(
      0, int(std::lround((QFontMetricsF(Paint::font(12, QFont::Normal)).height() - 13) / 2))));
  flagColumn->addWidget(flag_);
  flagColumn->addStretch(1);
  nodeRow->addLayout(flagColumn);
  nodeRow->addWidget(node_, 1);
  texts->addLayout(statusRow);
  texts->addWidget(state_);
  texts->addLayout(nodeRow);
  left->addLayout(texts, 0);
  left->addStretch(1);

  leftBox_ = new QWidget(this);
  leftBox_->setLayout(left);
  left->setContentsMargins(0, 0, 0, 0);
  upper->addWidget(leftBox_, 1);
  upper->addSpacing(24);
  auto* rule = new FillRect(Theme::border, this);
  rule->setFixedWidth(1);
  upper->addWidget(rule);
  upper->addSpacing(24);
  plan_ = new PlanBox(m_, this);
  // The halo room of the power button on the left is matched on the right.
  plan_->setContentsMargins(0, kHalo, kHalo, kHalo);
  upper->addWidget(plan_, 1);
  // The two halves share the width equally, whatever their texts ask for: a
  // longer state word or plan name never moves the rule or the plan box.
  for (QWidget* half : {leftBox_, static_cast<QWidget*>(plan_)}) {
    QSizePolicy policy = half->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    half->setSizePolicy(policy);
  }
  column->addLayout(upper);

  // Lower bar: rates and the mode picker on the tinted band. While the tunnel
  // runs a rate takes another width every second or so. The band is no item
  // of the column: the card places it at a fixed size, so that such a change
  // lays out the band alone, where as an item it would lay out the window
  // again from the card up (the state word fitted anew, every row asked its
  // height). The column keeps its place with a slot as tall as the band.
  bar_ = new QWidget(this);
  bar_->setFixedSize(0, kBarHeight);
  auto* bar = new QHBoxLayout(bar_);
  bar->setContentsMargins(22, 0, 18, 0);
  bar->setSpacing(0);
  auto addRate = [&](bool download, TextLine*& number, TextLine*& label) {
    auto* arrow = new SymbolView(download ? QStringLiteral("arrow.down") : QStringLiteral("arrow.up"), 12,
                                 Theme::secondary, Icon::Weight::Regular, bar_);
    number = new TextLine(13, QFont::DemiBold, Theme::text, bar_);
    number->setTabularDigits(true);
    label = new TextLine(11, QFont::Normal, Theme::secondary, bar_);
    // On the band's tint, which the card paints: a new rate repaints only its texts.
    number->setBackground(Theme::surfaceTint);
    label->setBackground(Theme::surfaceTint);
    // A rate changes every second while the tunnel runs: a reader reads it
    // when asked, and is not told of each change (each would cost it a trip
    // back over the bus to read the new one).
    Accessibility::setQuiet(number);
    Accessibility::setQuiet(label);
    if (!download) bar->addSpacing(40);
    bar->addWidget(arrow, 0, Qt::AlignVCenter);
    bar->addSpacing(6);
    bar->addWidget(number, 0, Qt::AlignVCenter);
    bar->addSpacing(4);
    bar->addWidget(label, 0, Qt::AlignVCenter);
  };
  addRate(true, downNumber_, downLabel_);
  addRate(false, upNumber_, upLabel_);
  bar->addStretch(1);
  modes_ = new ModePicker({}, 74, [this](const QString& key) {
    Tasks::spawn(m_.applyChoice(m_.nodes().selected.value_or(QString()), key));
  }, bar_);
  modes_->setAccessibleName(L::translate("模式"));
  bar->addWidget(modes_, 0, Qt::AlignVCenter);
  barSlot_ = new QSpacerItem(0, kBarHeight, QSizePolicy::Minimum, QSizePolicy::Fixed);
  column->addItem(barSlot_);

  // Each poll announces the status and the rates again, every other one the
  // node list: the card redraws for what changed, and only while it is seen.
  (new ShownRefresh(this, [this] { refresh(); }))
      ->on(&m_, &AppModel::statusChanged)
      ->on(&m_, &AppModel::accountChanged)
      ->on(&m_, &AppModel::nodesChanged)
      ->on(&m_, &AppModel::busyChanged);
  (new ShownRefresh(this, [this] { refreshRates(); }))
      ->on(&m_, &AppModel::ratesChanged)
      ->on(&m_, &AppModel::statusChanged);
  refresh();
  reserveBarSlot();
}

void ConnectionCard::refresh() {
  Shown shown{m_.connected(), m_.accountState(), m_.busy(), m_.nodes(), m_.nodesTooLarge()};
  if (shown == shown_) return;
  const bool connected = shown.connected;
  const QString& accountState = shown.accountState;
  status_->setText(statusLine(connected, accountState));
  state_->setText(stateText(shown.busy, connected));
  const NodeLine line =
      nodeLine(connected, accountState, shown.nodes, m_.chosenNode(), m_.autoShown());
  node_->setText(line.text);
  flag_->setRegion(line.region);
  flag_->setVisible(line.region.has_value());
  // What a sighted user reads beside the power button, heard after its name.
  Accessibility::describe(
      power_, QStringList{state_->text(), line.text, status_->text()}.join(QStringLiteral(" · ")));
  modes_->setOptions({{QStringLiteral("rule"), L::translate("规则")},
                      {QStringLiteral("global"), L::translate("全局")}});
  modes_->setSelection(m_.mode());
  Busy::set(modes_, shown.busy);
  power_->refresh();
  // Only what changed repaints: the card behind it stays as it is. The dot
  // and the status line take their colours from the connection.
  if (!shown_ || connected != shown_->connected) {
    dot_->update();
    status_->update();
  }
  shown_ = std::move(shown);
  refreshRates();
}

void ConnectionCard::refreshRates() {
  const bool connected = m_.connected();
  const std::pair<double, double> rates{connected ? m_.downRate() : 0, connected ? m_.upRate() : 0};
  if (rates == shownRates_) return;
  shownRates_ = rates;
  const Rate down = rate(rates.first, true);
  const Rate up = rate(rates.second, false);
  downNumber_->setText(down.number);
  downLabel_->setText(down.label);
  upNumber_->setText(up.number);
  upLabel_->setText(up.label);
}

void ConnectionCard::reserveBarSlot() {
  // The card is never narrower than the band needs at least, whatever rates
  // it shows: each rate text counts at its widest least width, once, so that
  // no rate ever reaches the card's layout.
  int needed = bar_->layout()->minimumSize().width();
  for (const TextLine* text : {downNumber_, downLabel_, upNumber_, upLabel_})
    needed += text->widestMinimumWidth() - text->minimumSizeHint().width();
  barSlot_->changeSize(needed, kBarHeight, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void ConnectionCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The slot is the column's last item, under no margin: the band covers the
  // card's bottom at its full width.
  const QRect band(0, height() - kBarHeight, width(), kBarHeight);
  if (bar_->size() != band.size()) bar_->setFixedSize(band.size());
  bar_->move(band.topLeft());
}

QWidget* ConnectionCard::planBox() const { return plan_; }
QString ConnectionCard::shownStatus() const { return status_->text(); }
QString ConnectionCard::shownState() const { return state_->text(); }
QString ConnectionCard::shownNode() const { return node_->text(); }
void ConnectionCard::showEvent(QShowEvent* event) {
  // The pending-order banner under the card reads the cached order list.
  QWidget::showEvent(event);
  if (m_.features.refreshPendingOrder) m_.features.refreshPendingOrder(false);
}

void ConnectionCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  const QPainterPath shape = Paint::rounded(box, 16);
  p.fillPath(shape, Theme::surface());
  p.save();
  p.setClipPath(shape);
  const QRectF band(0, bar_->y(), width(), bar_->height());
  p.fillRect(band, Theme::surfaceTint());
  p.fillRect(QRectF(0, bar_->y(), width(), 1), Theme::border());
  p.restore();
  Paint::stroke(p, box, 16, Theme::cardBorder());
}
