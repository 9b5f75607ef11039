/*
 * Shows the account's plan in one box: name, dates, traffic meter, a note, and buttons to renew or
 * reset. PlanBox::refresh() reads the account from the model, has static functions such as
 * planName() and dateParts() turn it into text, and hands the results to child widgets that keep
 * their own copies and don't look at the model. Account signals run the whole refresh, the broader
 * changed signal runs refreshReset(), and hovering runs refreshName(). Descriptions for screen
 * readers are built from the children's text, so they come after it is set.
 */
#include "shell/PlanBox.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "core/HTMLText.h"
#include "model/AppModel.h"
#include "richtext/HTMLInlineText.h"
#include "shell/PlaceholderPage.h"
#include "shell/ShellWidgets.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleText.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/ShownRefresh.h"
#include "ui/paint/FocusRing.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The traffic line ("已用 12.3 GB … 共 100 GB") and the meter under it.
class UsageBlock : public QWidget {
  Q_OBJECT

 public:
  explicit UsageBlock(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sum is 10 + 22 + 8 + 6 = 46: top margin, text line, gap and track. paintEvent() places
    // the track with the same numbers, so change both together.
    setFixedHeight(kTop + kLine + 8 + 6);
  }

  void set(QString used, QString total, double ratio) {
    // A refresh that brings the same values ends here, without a repaint or an announcement.
    if (used == used_ && total == total_ && ratio == ratio_) return;
    // Must be worked out before the moves below replace the old text. A new ratio alone moves the
    // bar but is not announced, since spoken() doesn't contain it.
    const bool reworded = used != used_ || total != total_;
    used_ = std::move(used);
    total_ = std::move(total);
    ratio_ = ratio;
    update();
    if (reworded) Accessibility::nameChanged(this);
  }
  // The line as a reader reads it: what is drawn, in order.
  QString spoken() const { return L::translate("已用 ") + used_ + QStringLiteral(" GB  ") + total_; }
  // The bar's share of the track.
  double barShare() const { return std::isfinite(ratio_) ? std::clamp(ratio_, 0.0, 1.0) : 0.0; }
  // Reads the ratio before clamping: 120 used of 100 gives 1.2, which barShare() cuts to a whole
  // track while this picks the danger colour.
  bool full() const { return ratio_ >= 1; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Every run of the line sits on one baseline, that of the large number.
    const QFont small = Paint::font(12);
    const QFont number = Paint::font(16, QFont::DemiBold);
    const QFont unit = Paint::font(12, QFont::Medium);
    const double baseline = kTop + QFontMetricsF(number).ascent() + 1;
    double x = 0;
    // Draws one piece and moves x on by its advance, so the order of the calls is the order on
    // screen. spoken() has to follow the same order.
    auto run = [&](const QString& text, const QFont& font, const QColor& colour) {
      p.setFont(font);
      p.setPen(colour);
      p.drawText(QPointF(x, baseline), text);
      x += QFontMetricsF(font).horizontalAdvance(text);
    };
    run(L::translate("已用 "), small, Theme::secondary());
    run(used_, number, Theme::text());
    run(QStringLiteral(" GB"), unit, Theme::text());
    p.setFont(small);
    p.setPen(Theme::secondary());
    // The total is aligned right by measuring it: in a width of 300, a text 80 wide starts at 220.
    const double totalWidth = QFontMetricsF(small).horizontalAdvance(total_);
    p.drawText(QPointF(width() - totalWidth, baseline), total_);

    const QRectF track(0, kTop + kLine + 8, width(), 6);
    Paint::fill(p, track, 3, Theme::bg());
    const double w = track.width() * barShare();
    if (w > 0) {
      Paint::fill(p, QRectF(track.x(), track.y(), w, track.height()), 3,
                  full() ? Theme::danger() : Theme::meter());
    }
  }

 private:
  static constexpr int kTop = 10;
  static constexpr int kLine = 22;
  QString used_;
  QString total_;
  double ratio_ = 0;
};

// Both forms, plain line and rich text, live in one layout, and rebuild() shows one of them at a
// time. richShown_ starts empty, so the first rebuild() sets the visibility whichever form is
// chosen.
PlanNameText::PlanNameText(std::optional<Account> account, QString fallback, double size,
                           bool underline, QWidget* parent)
    : QWidget(parent),
      account_(std::move(account)),
      fallback_(std::move(fallback)),
      size_(size),
      underline_(underline) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  line_ = new TextLine(size_, QFont::DemiBold, Theme::text, this);
  layout->addWidget(line_);
  rich_ = new HTMLInlineText(std::nullopt, size_, QFont::DemiBold, Theme::text, 1, this);
  // Mouse events pass through the rich text to this widget, whose mouseReleaseEvent() emits
  // clicked().
  rich_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(rich_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  FocusRing::attach(this, 4);
  rebuild();
}

void PlanNameText::setLinkTarget(const QString& target) {
  // An unset link_ differs even from an empty target, so a first call with an empty string still
  // goes through and makes isLink() true. PlanBox relies on this in its constructor.
  if (link_ == target) return;
  link_ = target;
  setFocusPolicy(target.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
  Accessibility::nameChanged(this);
}

void PlanNameText::set(std::optional<Account> account, QString fallback, bool underline) {
  account_ = std::move(account);
  fallback_ = std::move(fallback);
  underline_ = underline;
  rebuild();
}

bool PlanNameText::usesRich(const std::optional<Account>& account) {
  return usesRich(account,
                  HTMLText::plain(account ? account->plan_name.value_or(QString()) : QString()));
}

bool PlanNameText::usesRich(const std::optional<Account>& account, const QString& plain) {
  // The plain text decides, not the raw name: a name made of markup with nothing visible in it
  // would show as a blank line, so it takes the fallback.
  return account && account->state.value_or(QString()) != QLatin1String("none") &&
         account->plan_name && !plain.isEmpty();
}

const QString& PlanNameText::plainName(const std::optional<Account>& account) const {
  const QString name = account ? account->plan_name.value_or(QString()) : QString();
  // A cache of one entry, keyed by the raw name. plainOf_ starts unset, which differs even from an
  // empty name, so the first call converts. The returned reference is to plain_, so a later call
  // with another name changes what it refers to.
  if (name != plainOf_) {
    plainOf_ = name;
    plain_ = HTMLText::plain(name);
  }
  return plain_;
}

void PlanNameText::rebuild() {
  const bool rich = usesRich(account_, plainName(account_));
  if (rich) {
    const std::optional<QString> html = account_->plan_name;
    // Hovering and each refresh come through here, so the markup is set again only when it
    // differs. richHtml_ is kept while the fallback shows, and the same plan can return without
    // new work.
    if (html != richHtml_) {
      richHtml_ = html;
      rich_->setHtml(html);
    }
  } else {
    line_->setText(fallback_);
    line_->setUnderline(underline_);
  }
  // The children ask for new geometry themselves when their text changes.
  if (richShown_ == rich) return;
  richShown_ = rich;
  rich_->setVisible(rich);
  line_->setVisible(!rich);
  // The size hints follow whichever form is shown, so a switch between them has to tell the
  // layout.
  updateGeometry();
}

QString PlanNameText::shownText() const {
  return richShown_.value_or(false) ? plainName(account_) : line_->text();
}
QSize PlanNameText::sizeHint() const {
  return richShown_.value_or(false) ? rich_->sizeHint() : line_->sizeHint();
}
QSize PlanNameText::minimumSizeHint() const {
  return richShown_.value_or(false) ? rich_->minimumSizeHint() : line_->minimumSizeHint();
}

void PlanNameText::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the widget cancels the click. The signal is sent even without a link
  // target; PlanBox::nameClicked() checks for an account itself.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

// Return, Enter and Space follow the link, as a click does.
void PlanNameText::keyPressEvent(QKeyEvent* event) {
  const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                     event->key() == Qt::Key_Space;
  // The keypad flag is masked out so that Enter on the number pad counts. With Ctrl, Shift or
  // another modifier the key goes on to QWidget.
  if (linkTarget().isEmpty() || !press ||
      (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A held key follows the link once; its repeats are swallowed here and not passed on.
  if (!event->isAutoRepeat()) emit clicked();
}

void PlanNameText::enterEvent(QEnterEvent*) { emit hoverChanged(true); }
void PlanNameText::leaveEvent(QEvent*) { emit hoverChanged(false); }

QString PlanBox::planName(const std::optional<Account>& account,
                          const std::optional<QString>& accountError) {
  return planName(account, accountError,
                  HTMLText::plain(account ? account->plan_name.value_or(QString()) : QString()));
}

QString PlanBox::planName(const std::optional<Account>& account,
                          const std::optional<QString>& accountError, const QString& plain) {
  // The order of the tests matters. Without an account, an error takes the place of the loading
  // text; after that, the state "none" wins over a plan name that is still present.
  if (!account) return accountError ? L::translate("套餐信息暂不可用") : L::translate("正在获取套餐…");
  if (account->state == QStringLiteral("none")) return L::translate("尚未开通套餐");
  if (!plain.isEmpty()) return plain;
  return L::translate("我的套餐");
}

QString PlanBox::renewTitle(const Account& account) {
  if (account.state == QStringLiteral("none")) return L::translate("选购套餐");
  // Only the wording differs: renewClicked() takes such a plan through renew() like any other.
  if (account.no_renew.value_or(false)) return L::translate("更换套餐");
  return L::translate("续费套餐");
}

namespace {

// Used for the joined text and, through gap(), for the drawn space, so the two keep the same
// distance.
const QString kDatesGap = QStringLiteral("    ");

}  // namespace

std::pair<QString, QString> PlanBox::dateParts(const std::optional<Account>& account,
                                               const std::optional<QString>& accountError) {
  // The first part is empty here while there is neither an account nor an error.
  if (!account) return {accountError.value_or(QString()), QString()};
  if (account->state == QStringLiteral("none")) return {L::translate("选购后即可连接全部节点"), QString()};
  QString expiry;
  // An absent, zero or negative time means the plan has no end date.
  if (account->expired_at && *account->expired_at > 0) {
    expiry = L::format("到期  %s", Format::date(*account->expired_at));
  } else {
    expiry = L::translate("长期有效");
  }
  QString resetDay;
  // Counts days from today: 0 reads as today and 5 as in five days. An absent or negative value
  // leaves the part empty, and DatesLine then hides its second text.
  if (account->reset_day && *account->reset_day >= 0) {
    const QString when = *account->reset_day == 0 ? L::translate("今天")
                                                   : L::format("%d 天后", *account->reset_day);
    resetDay = L::format("重置  %s", when);
  }
  return {expiry, resetDay};
}

QString PlanBox::dates(const std::optional<Account>& account,
                       const std::optional<QString>& accountError) {
  const auto [expiry, resetDay] = dateParts(account, accountError);
  return resetDay.isEmpty() ? expiry : expiry + kDatesGap + resetDay;
}

DatesLine::DatesLine(QWidget* parent)
    : QWidget(parent),
      expiry_(new TextLine(12, QFont::Normal, Theme::secondary, this)),
      resetDay_(new TextLine(12, QFont::Normal, Theme::secondary, this)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The height depends on the width, because the reset day may drop to a second line.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  resetDay_->hide();
}

void DatesLine::set(const QString& expiry, const QString& resetDay) {
  expiry_->setText(expiry);
  resetDay_->setText(resetDay);
  resetDay_->setVisible(!resetDay.isEmpty());
  updateGeometry();
  // A new text at an unchanged size brings no resizeEvent(), so the children are placed here as
  // well. updateGeometry() only asks the layout to look at the height again.
  place();
}

QString DatesLine::text() const {
  return resetDay_->text().isEmpty() ? expiry_->text() : expiry_->text() + kDatesGap + resetDay_->text();
}

// Measured in the size and weight both texts are made with; a change there has to be made here
// too.
int DatesLine::gap() const { return QFontMetrics(Paint::font(12, QFont::Normal)).horizontalAdvance(kDatesGap); }

bool DatesLine::stackedAt(int width) const {
  if (resetDay_->text().isEmpty()) return false;
  // The width is the one inside the margins, which callers take off first. With 120 for the
  // expiry, 12 for the gap and 90 for the reset day, 222 still holds one line and 221 stacks them.
  return expiry_->sizeHint().width() + gap() + resetDay_->sizeHint().width() > width;
}

// Asks for the one-line form even while stacked, so that the line can open out again when there is
// room.
QSize DatesLine::sizeHint() const {
  const QMargins m = contentsMargins();
  int w = expiry_->sizeHint().width();
  if (!resetDay_->text().isEmpty()) w += gap() + resetDay_->sizeHint().width();
  return {w + m.left() + m.right(), expiry_->sizeHint().height() + m.top() + m.bottom()};
}

QSize DatesLine::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  // No text width is demanded, so long dates can't force the box wider; they stack or are cut
  // instead.
  return {m.left() + m.right(), expiry_->sizeHint().height() + m.top() + m.bottom()};
}

int DatesLine::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int line = expiry_->sizeHint().height();
  // With a line height of 15, stacking takes 2 * 15 + 2 = 32 before margins. place() puts the
  // second line at the same offset of line + 2.
  const int lines = stackedAt(width - m.left() - m.right()) ? 2 * line + 2 : line;
  return lines + m.top() + m.bottom();
}

void DatesLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void DatesLine::place() {
  const QRect box = contentsRect();
  const int line = expiry_->sizeHint().height();
  const int expiryWidth = std::min(expiry_->sizeHint().width(), box.width());
  expiry_->setGeometry(box.left(), box.top(), expiryWidth, line);
  // isHidden() reads the widget's own flag. isVisible() would also be false while the window is
  // not yet shown, and the reset day would be left unplaced.
  if (resetDay_->isHidden()) return;
  const int resetWidth = resetDay_->sizeHint().width();
  if (stackedAt(box.width())) {
    resetDay_->setGeometry(box.left(), box.top() + line + 2, std::min(resetWidth, box.width()), line);
  } else {
    // Reached only when both fit whole, so neither width needs cutting here.
    resetDay_->setGeometry(box.left() + expiryWidth + gap(), box.top(), resetWidth, line);
  }
}

double PlanBox::usedRatio(const std::optional<Account>& account) {
  // An unknown or non-positive allowance gives 0, which also keeps zero out of the division.
  if (!account || !account->total || *account->total <= 0) return 0;
  // Not limited to 1, because UsageBlock needs to tell when the allowance is reached or passed.
  return double(account->used.value_or(0)) / double(*account->total);
}

PlanBox::PlanBox(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* title = new QHBoxLayout;
  title->setSpacing(8);
  name_ = new PlanNameText(std::nullopt, QString(), 17, false, this);
  // A shortcut to the plan's details: a link once the account is known.
  name_->setLinkTarget(QString());
  name_->setToolTip(L::translate("查看套餐详情"));
  connect(name_, &PlanNameText::clicked, this, &PlanBox::nameClicked);
  connect(name_, &PlanNameText::hoverChanged, this, [this](bool hover) {
    // Kept in a member so that a refresh during the hover doesn't drop the underline.
    hoverName_ = hover;
    refreshName();
  });
  title->addWidget(name_, 1);
  title->addSpacing(0);
  reset_ = new StyledButton(L::translate("重置流量"), SoftButtonStyle{}, this);
  connect(reset_, &QAbstractButton::clicked, this, [this] { resetTraffic(); });
  renew_ = new StyledButton(QString(), SoftButtonStyle{}, this);
  connect(renew_, &QAbstractButton::clicked, this, &PlanBox::renewClicked);
  title->addWidget(reset_);
  title->addWidget(renew_);
  column->addLayout(title);

  dates_ = new DatesLine(this);
  dates_->setContentsMargins(0, 8, 0, 0);
  column->addWidget(dates_);
  usage_ = new UsageBlock(this);
  column->addWidget(usage_);
  note_ = new TextLine(12, QFont::Normal, Theme::link, this);
  note_->setContentsMargins(0, 6, 0, 0);
  column->addWidget(note_);
  column->addStretch(1);

  // The box shows the account; whether a reset is offered also depends on
  // the plans the store has loaded, which the page cache announces.
  (new ShownRefresh(this, [this] { refresh(); }))
      ->on(&m_, &AppModel::accountChanged)
      ->on(&m_, &AppModel::accountErrorChanged);
  (new ShownRefresh(this, [this] { refreshReset(); }))->on(&m_, &AppModel::changed);
  refresh();
}

void PlanBox::refreshName() {
  const std::optional<Account>& account = m_.account();
  // plainName() fills its cache here, and the rebuild() inside set() then finds the same name
  // already converted.
  name_->set(account, planName(account, m_.accountError(), name_->plainName(account)),
             hoverName_ && account.has_value());
  name_->setCursor(account ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Named for where it leads (see nameClicked); without an account it leads nowhere.
  QString link;
  if (account) {
    link =
        account->state == QStringLiteral("none") ? L::translate("商店") : L::translate("流量用量");
  }
  name_->setLinkTarget(link);
  // A link named for its target says what it shows after its name.
  Accessibility::describe(name_, link.isEmpty() ? QString() : spoken(name_->shownText()));
}

void PlanBox::refreshReset() {
  const bool offered = canResetTraffic();
  // The two are equal just when the button is wrong: hidden though offered, or shown though not.
  // Otherwise the frequent changed signal leaves it alone.
  if (reset_->isHidden() == offered) reset_->setVisible(offered);
}

void PlanBox::refresh() {
  const std::optional<Account>& account = m_.account();
  const std::optional<QString>& error = m_.accountError();
  refreshName();
  refreshReset();
  renew_->setVisible(account.has_value());
  if (account) renew_->setText(renewTitle(*account));
  const auto [expiry, resetDay] = dateParts(account, error);
  dates_->set(expiry, resetDay);

  // An account without a plan has no traffic to show, and the note below depends on this as well.
  const bool usage = account && account->state.value_or(QString()) != QLatin1String("none");
  usage_->setVisible(usage);
  if (usage) {
    usage_->set(Format::gb(account->used.value_or(0)),
                L::format("共 %s GB", Format::gb(account->total.value_or(0))), usedRatio(account));
  }
  // The note goes by the account's state and not by usedRatio(), so it doesn't have to appear
  // together with a full bar.
  const bool noted = usage && account->state != QStringLiteral("ok");
  note_->setVisible(noted);
  if (noted) {
    note_->setText(account->state == QStringLiteral("expired") ? L::translate("已过期")
                                                               : L::translate("本周期流量已用尽"));
  }
  // The box's lines, heard after the renew button's name: what a sighted
  // user reads before pressing it.
  QStringList lines{name_->shownText(), dates_->text()};
  // These tests matter because a hidden child keeps its last text: after a plan ends in state
  // "none", the old traffic would still be read out.
  if (usage) lines << usage_->spoken();
  if (noted) lines << note_->text();
  // An empty date line, as while the account loads, would leave a separator with nothing after it.
  lines.removeAll(QString());
  Accessibility::describe(renew_, spoken(lines.join(QStringLiteral(" · "))));
}

// isVisibleTo() leaves out whether the box itself is on screen, so the answer also holds before
// the window is shown.
QString PlanBox::shownNote() const { return note_->isVisibleTo(this) ? note_->text() : QString(); }
bool PlanBox::usageShown() const { return usage_->isVisibleTo(this); }

void PlanBox::nameClicked() {
  const std::optional<Account>& account = m_.account();
  if (!account) return;
  if (account->state == QStringLiteral("none")) {
    m_.navigate(Page::store);
    return;
  }
  // Without a traffic page of its own the build shows a placeholder under the same title, so the
  // link still leads where its name says.
  m_.push(m_.features.trafficPage ? m_.features.trafficPage
                                   : PlaceholderPage::factory(L::key("流量用量")));
}

void PlanBox::renewClicked() {
  const std::optional<Account>& account = m_.account();
  if (!account) return;
  if (account->state == QStringLiteral("none")) {
    m_.navigate(Page::store);
  } else {
    renew();
  }
}

// Without the shop in the build the box offers no reset, and renewing leads
// to the store, where the renewal ends up whenever no plan can be renewed.
bool PlanBox::canResetTraffic() const {
  // An unset hook counts as no; a set one is asked again on each refreshReset().
  return m_.features.canResetTraffic && m_.features.canResetTraffic();
}
void PlanBox::resetTraffic() {
  if (m_.features.resetTraffic) m_.features.resetTraffic();
}
void PlanBox::renew() {
  if (m_.features.renew) {
    m_.features.renew();
  } else {
    m_.navigate(Page::store);
  }
}

namespace {

// The plan name as a link: named for where it leads, described by the name
// it shows, followed by the press action. While it leads nowhere it reads as
// what it shows. Its text views are not read again inside it.
class AccessibleLink : public QAccessibleWidget {
 public:
  explicit AccessibleLink(PlanNameText* text) : QAccessibleWidget(text, QAccessible::Link) {}

  QString text(QAccessible::Text kind) const override {
    // A name set on the widget itself takes precedence over the link target.
    if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      const QString target = link()->linkTarget();
      return target.isEmpty() ? PlanBox::spoken(link()->shownText()) : target;
    }
    return QAccessibleWidget::text(kind);
  }
  // This and the next two overrides have to agree: no children, none to fetch, and no index for
  // any.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QStringList actionNames() const override {
    const QStringList own = QAccessibleWidget::actionNames();
    // The press action comes and goes with the target, although the link role stays.
    return link()->linkTarget().isEmpty() ? own : QStringList{pressAction()} + own;
  }
  void doAction(const QString& action) override {
    // Sends the same signal as a mouse click, so one handler serves both. The target is checked
    // again because it may have been emptied since the actions were listed.
    if (action == pressAction() && !link()->linkTarget().isEmpty()) {
      emit link()->clicked();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // The cast holds because the constructor accepts nothing but a PlanNameText.
  PlanNameText* link() const { return static_cast<PlanNameText*>(widget()); }
};

}  // namespace

// A plan name or a line built from it can be as long as the core sends it.
QString PlanBox::spoken(QString text) {
  return SpokenText::bounded(std::move(text));
}

void PlanBox::installAccessibility() {
  // UsageBlock paints its words itself and has no label inside for a reader to find, so spoken()
  // supplies them.
  Accessibility::add<UsageBlock>([](QObject* object) -> QAccessibleInterface* {
    return new AccessibleText(static_cast<QWidget*>(object), [](const QWidget* w) {
      return static_cast<const UsageBlock*>(w)->spoken();
    });
  });
  // Elsewhere (the account page) a plan name is a plain text.
  Accessibility::add<PlanNameText>([](QObject* object) -> QAccessibleInterface* {
    auto* text = static_cast<PlanNameText*>(object);
    // The role is settled when the interface is made. PlanBox sets a target, if an empty one, in
    // its constructor, so its name is already a link by then.
    return text->isLink() ? new AccessibleLink(text) : nullptr;
  });
}

#include "PlanBox.moc"
