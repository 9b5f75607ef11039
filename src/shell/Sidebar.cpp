/*
 * Builds the column of page entries once and then keeps it in step with the model. A click only
 * asks the model to navigate; the highlight follows when refresh() reads the model's page.
 * refresh() compares name, version and connection with what was last shown and rewrites just the
 * texts that differ, so repeated status signals cost little and are not read out again. The titles
 * are translated during construction, so a change of language needs a new sidebar.
 */
#include "shell/Sidebar.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/page/ShownRefresh.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Icon.h"
#include "ui/paint/Paint.h"
#include "ui/text/FittedText.h"
#include "ui/text/TextFit.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QPainter>

SidebarItem::SidebarItem(bool selected, QString icon, QString title, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), icon_(std::move(icon)), title_(std::move(title)) {
  setFixedHeight(44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Tab reaches the pages; a click does not take the focus from a field.
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, 10);
}

void SidebarItem::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
  // Names the flag that changed, not its new value, so it is true for a deselected item as well.
  // The value itself is read from the item's interface, which is why selected_ is set first.
  QAccessible::State changed;
  changed.selected = true;
  Accessibility::stateChanged(this, changed);
}

void SidebarItem::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SidebarItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF box = QRectF(rect());
  if (selected_ || hover_) Paint::fill(p, box, 10, Theme::accentSoft());
  const QColor colour = selected_ ? Theme::link() : Theme::secondary();
  Paint::icon(p, QRectF(14, 0, 18, box.height()), icon_, 15, colour);
  // The text starts at 44, after the margin, the icon and the gap. In the sidebar an item is 140
  // wide (164 less 12 on each side), which leaves 140 - 44 - 14 = 82 for the title. The lower
  // bound keeps the width positive in a very narrow item.
  const double x = 14 + 18 + 12;
  const double available = std::max(1.0, box.width() - x - 14);
  const QFont::Weight weight = selected_ ? QFont::DemiBold : QFont::Medium;
  // One line that shrinks to 80 % before it is cut.
  const TextFit::Result fit = TextFit::fit(title_, available, 14, weight, 1, 0.8);
  // Uses the size and the weight the fit was measured with; another weight could make the title
  // wider than its space.
  p.setFont(Paint::font(fit.pt, weight));
  p.setPen(colour);
  // value(0) gives an empty string if the fit has no line, where plain indexing would read past
  // the end.
  p.drawText(QRectF(x, 0, available, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
             fit.lines.value(0));
}

// The size the name starts from before it is fitted: a count of 4 gives 22, 5 or 6 give 18, and 7
// or more give 15.
double Sidebar::nameSize(const QString& name) {
  const qsizetype length = Format::characterCount(name, 7);
  if (length < 5) return 22;
  if (length <= 6) return 18;
  return 15;
}

namespace {

// The name in the info wins whenever it is present, even if empty; the version from the hello is
// used only without it, and an empty string when neither is there.
QString versionOf(const Info& info, const std::optional<Hello>& hello) {
  if (info.version_name) return *info.version_name;
  if (hello && hello->version) return *hello->version;
  return QString();
}

}  // namespace

QString Sidebar::footerText(const QString& appName, const Info& info,
                            const std::optional<Hello>& hello) {
  return appName + QStringLiteral(" · ") + versionOf(info, hello);
}

QString Sidebar::storeSymbol() {
  return Icon::exists(QStringLiteral("storefront")) ? QStringLiteral("storefront")
                                                    : QStringLiteral("bag");
}

Sidebar::Sidebar(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setFixedWidth(164);
  setObjectName(QStringLiteral("Sidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 0, 12, 14);
  column->setSpacing(0);
  column->addSpacing(34);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(10, 22, 0, 28);
  header->setSpacing(10);
  header->addWidget(new LogoTile(m_, 32, this), 0, Qt::AlignVCenter);
  // Two lines at most, shrinking to 80 % before the end is cut.
  name_ = new FittedText(22, QFont::DemiBold, Theme::text, 2, 0.8, this);
  header->addWidget(name_, 1, Qt::AlignVCenter);
  column->addLayout(header);

  struct Entry {
    Page page;
    QString icon;
    const char* title;
  };
  // The order here is the order on screen. The loop below places the divider by position, so an
  // entry added or removed among the first three also means changing its index.
  const Entry entries[] = {
      {Page::connect, QStringLiteral("house"), L::key("连接")},
      {Page::store, storeSymbol(), L::key("商店")},
      {Page::account, QStringLiteral("person"), L::key("我的账户")},
      {Page::activity, QStringLiteral("waveform.path.ecg"), L::key("连接活动")},
      {Page::settings, QStringLiteral("slider.horizontal.3"), L::key("软件设置")},
  };
  int index = 0;
  for (const Entry& entry : entries) {
    if (index == 3) {
      auto* rule = new FillRect(Theme::border, this);
      rule->setFixedHeight(1);
      divider_ = rule;
      // The item above keeps its own 6 below; the divider adds 10 of its own.
      column->addSpacing(10);
      auto* ruleRow = new QHBoxLayout;
      ruleRow->setContentsMargins(10, 0, 10, 0);
      ruleRow->addWidget(rule);
      column->addLayout(ruleRow);
      column->addSpacing(16);
    }
    auto* item = new SidebarItem(m_.page() == entry.page, entry.icon,
                                 L::translate(QString::fromUtf8(entry.title)), this);
    // The click handler outlives this array, so it captures a copy of the page and not the entry.
    const Page page = entry.page;
    connect(item, &QAbstractButton::clicked, this, [this, page] { m_.navigate(page); });
    column->addWidget(item);
    column->addSpacing(6);
    // items_ and pages_ run in parallel: refresh() pairs them by index, so both must grow together
    // and in the same order.
    items_.append(item);
    pages_.append(page);
    ++index;
  }
  // Takes up the spare height and so holds the footer at the bottom.
  column->addStretch(1);

  footerBox_ = new QWidget(this);
  auto* footer = new QVBoxLayout(footerBox_);
  footer->setContentsMargins(6, 12, 0, 0);
  footer->setSpacing(8);
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(6);
  // The colour is looked up in the model at each paint. A new connection state therefore needs
  // only a repaint of the dot, not a new colour.
  dot_ = new FillRect([this] { return m_.connected() ? Theme::online() : Theme::faint(); }, this, 4);
  dot_->setFixedSize(8, 8);
  state_ = new TextLine(12, QFont::Normal, Theme::secondary, this);
  // The state the tunnel reached is read out, whatever page is shown and
  // however it was reached (the power button, Ctrl+K, the tray, the core).
  Accessibility::setLive(state_);
  stateRow->addWidget(dot_, 0, Qt::AlignVCenter);
  stateRow->addWidget(state_, 1, Qt::AlignVCenter);
  footer->addLayout(stateRow);
  footer_ = new TextLine(10, QFont::Normal, Theme::secondary, this);
  footer->addWidget(footer_);
  column->addWidget(footerBox_);

  // What the sidebar shows: the name, version, page and connection.
  (new ShownRefresh(this, [this] { refresh(); }))
      ->on(&m_, &AppModel::helloChanged)
      ->on(&m_, &AppModel::infoChanged)
      ->on(&m_, &AppModel::pageChanged)
      ->on(&m_, &AppModel::statusChanged);
  // Fills in the texts, which are still empty at this point, without waiting for a signal.
  refresh();
}

void Sidebar::refresh() {
  const QString name = m_.appName();
  const QString version = versionOf(m_.info(), m_.hello());
  const bool renamed = shownName_ != name;
  if (renamed) {
    shownName_ = name;
    name_->setPointSize(nameSize(name));
    name_->setText(name);
  }
  // The footer holds both the name and the version, so a change of either one rewrites it.
  if (renamed || version != shownVersion_) {
    shownVersion_ = version;
    footer_->setText(footerText(name, m_.info(), m_.hello()));
  }
  // Runs on every refresh, as setSelected() ignores an unchanged value: only the item left and the
  // item reached repaint.
  for (qsizetype i = 0; i < items_.size(); ++i) items_[i]->setSelected(m_.page() == pages_[i]);
  // Every poll announces the status again: the dot repaints only for a new state.
  const bool connected = m_.connected();
  // The lines below run only for the first state and for a change of it. Work needed on every
  // refresh has to stand above this return.
  if (connected == shownConnected_) return;
  // Read before the next line fills the value. It is false on the first refresh, so the state a
  // new sidebar starts with is shown but not announced; going from disconnected to connected later
  // is.
  const bool changed = shownConnected_.has_value();
  shownConnected_ = connected;
  state_->setText(connected ? L::translate("已连接") : L::translate("未连接"));
  dot_->update();
  // Comes after setText(), so that the announcement carries the new state and not the old one.
  if (changed) Accessibility::announce(state_);
}

QString Sidebar::shownFooter() const { return footer_->text(); }
QString Sidebar::shownState() const { return state_->text(); }

void Sidebar::paintEvent(QPaintEvent*) {
  // The sidebar material: a tint of the window background, the closest a
  // widget comes to the platform's translucent sidebar. In the light
  // appearance it is lighter than the page, not darker: on a darker tint the
  // grey texts fell below 4.5:1.
  QPainter p(this);
  QColor material = Theme::bg();
  // lighter() takes a percentage and scales the brightness: at 112 a dark grey of 50 becomes 56,
  // at 102 a light grey of 240 becomes about 245.
  material = Theme::isDark() ? material.lighter(112) : material.lighter(102);
  p.fillRect(rect(), material);
  // The footer box is a direct child, so its geometry is already in the sidebar's coordinates. It
  // is a plain widget that paints no background, so the rule drawn here shows through along its
  // top edge, within its top margin of 12.
  const QRect footer = footerBox_->geometry();
  p.fillRect(QRect(footer.left(), footer.top(), footer.width(), 1), Theme::border());
}
