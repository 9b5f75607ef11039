/*
 * Shows the application's name, slogan, version, provider links and an update check, all kept in
 * step with the model. The constructor lays out the fixed parts once, connects AppModel::changed
 * to rebuild() and calls it, so the changing text is filled in one place. rebuild() compares a
 * signature of the rows with the last one, then either retitles the check row or makes the rows
 * anew. Pressing the check row spawns check(), which raises checking_, awaits the core's answer
 * and, if the dialog is still there, lowers it, calling rebuild() after both changes.
 */
#include "shell/AboutDialog.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/DialogCall.h"
#include "shell/ShellWidgets.h"
#include "shell/UpdateDialog.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/paint/FocusRing.h"
#include "ui/rows/Dividers.h"
#include "ui/text/TextLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>

namespace {

// One row of the card: icon tile, title and subtitle, chevron; hovering tints it.
class LinkRow : public QAbstractButton {
 public:
  LinkRow(QString icon, QString title, QString sub, std::function<void()> action, QWidget* parent)
      : QAbstractButton(parent), icon_(std::move(icon)), title_(std::move(title)), sub_(std::move(sub)) {
    // Padding, tile, padding: 56 in all. paintEvent places the tile with the same 12 and 32, so
    // these change together.
    setFixedHeight(12 + 32 + 12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(this, 10);
    connect(this, &QAbstractButton::clicked, this, std::move(action));
    // The texts are painted by hand and never given to setText(), so the accessible name and
    // description must be set here.
    setAccessibleName(title_);
    setAccessibleDescription(sub_);
  }
  QString title() const { return title_; }
  // Keeps the painted and the spoken title equal; an unchanged title costs no repaint.
  void setTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    setAccessibleName(title_);
    update();
  }

 protected:
  void enterEvent(QEnterEvent*) override {
    hover_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = false;
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (hover_) p.fillRect(rect(), Theme::accentSoft());
    const QRectF tile(16, 12, 32, 32);
    Paint::fill(p, tile, 8, Theme::bg());
    Paint::icon(p, tile, icon_, 14, Theme::text());
    const double x = tile.right() + 12;
    const double chevron = Paint::iconSide(12);
    // What is left for the text between tile and chevron. In a row 400 wide x is 60, and with a
    // chevron of 12 the text gets 400 - 60 - 16 - 12 - 12 = 300. The floor of 0 keeps a very
    // narrow row from asking for a negative width.
    const double w = std::max(0.0, width() - x - 16 - chevron - 12);
    const QFont titleFont = Paint::font(14, QFont::DemiBold);
    const QFont subFont = Paint::font(12);
    const QFontMetricsF tm(titleFont), sm(subFont);
    // Centres both lines and their gap of 2 as one block: with line heights 17 and 15, (56 - 17 -
    // 2 - 15) / 2 puts the top at 11.
    const double top = (height() - tm.height() - 2 - sm.height()) / 2;
    p.setFont(titleFont);
    p.setPen(Theme::text());
    p.drawText(QRectF(x, top, w, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, w));
    p.setFont(subFont);
    p.setPen(Theme::secondary());
    p.drawText(QRectF(x, top + tm.height() + 2, w, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(sub_, Qt::ElideRight, w));
    Paint::icon(p, QRectF(width() - 16 - chevron, 0, chevron, height()),
                QStringLiteral("chevron.right"), 12, Theme::secondary());
  }

 private:
  QString icon_;
  QString title_;
  QString sub_;
  bool hover_ = false;
};

// The card around the rows: clipped corners and a hairline outline; the rows
// sit inside the outline.
class LinkCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint::stroke(p, rect(), 12, Theme::border());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // A mask clips child widgets as well, so a hovered row's square tint can't spill over the
    // round corners. It is tied to the size and must be made again on every resize.
    setMask(QRegion(Paint::rounded(QRectF(rect()), 12).toFillPolygon().toPolygon()));
  }
};

}  // namespace

// The name in info wins whenever it is present, even if empty; hello is asked next, and with
// neither the result is an empty string.
QString AboutDialog::version(const Info& info, const std::optional<Hello>& hello) {
  if (info.version_name) return *info.version_name;
  if (hello && hello->version) return *hello->version;
  return {};
}

QString AboutDialog::versionLine(const Info& info, const std::optional<Hello>& hello) {
  // A code below 1 counts as none: name 2.1 with code 37 gives "版本 2.1（37）", with code 0 just "版本
  // 2.1".
  if (info.version_code && *info.version_code >= 1) {
    return L::format("版本 %s（%d）", version(info, hello), *info.version_code);
  }
  return L::format("版本 %s", version(info, hello));
}

QList<AboutDialog::Link> AboutDialog::links(const Info& info) {
  QList<Link> out;
  auto add = [&](const std::optional<QString>& address, const char* icon, const char* title,
                 const char* sub) {
    // An absent or empty address yields no row, so the list holds from zero to three links, in the
    // order of the calls below.
    if (!address || address->isEmpty()) return;
    out.append({QString::fromUtf8(icon), L::translate(QString::fromUtf8(title)),
                L::translate(QString::fromUtf8(sub)), *address});
  };
  add(info.website, "globe", L::key("官方网站"), L::key("在浏览器中打开服务商官网"));
  add(info.privacy_url, "checkmark.shield", L::key("隐私政策"), L::key("了解个人信息如何被收集和使用"));
  add(info.terms_url, "doc.text", L::key("用户条款"), L::key("使用服务前请阅读"));
  return out;
}

std::optional<QString> AboutDialog::slogan(const std::optional<Hello>& hello) {
  if (!hello || !hello->slogan) return std::nullopt;
  // Trimming serves the test only; the slogan is returned with its blanks as they came.
  if (Format::trimBlanks(*hello->slogan).isEmpty()) return std::nullopt;
  return hello->slogan;
}

ViewFactory AboutDialog::factory(AppModel& m) {
  // The factory may be called after the model is gone; it then answers with an empty widget, not
  // null.
  QPointer<AppModel> model(&m);
  return [model]() -> QWidget* { return model ? new AboutDialog(*model) : new QWidget; };
}

AboutDialog::AboutDialog(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("AboutDialog"));
  // Remembers which dialog this is, so that closing and the update check name this one and not a
  // dialog opened later.
  if (m_.dialog()) id_ = m_.dialog()->id;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);

  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(new IconCircleButton(QStringLiteral("xmark"), L::translate("关闭"), false,
                                           [this] { m_.closeDialog(id_); }, this));
  column->addLayout(closeRow);
  // Negative spacing pulls the logo up by 14, into the height of the close button's row.
  column->addSpacing(-14);
  column->addWidget(new LogoTile(m_, 72, this), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  name_ = Accessibility::heading(new TextLine(22, QFont::DemiBold, Theme::text, this));
  column->addWidget(name_, 0, Qt::AlignHCenter);
  slogan_ = new TextLabel(QString(), 13, QFont::Normal, Theme::secondary, this);
  slogan_->setMode(TextLabel::Mode::wrap);
  slogan_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The box carries the gap of 8 above the slogan, so hiding it removes the gap along with the
  // text.
  sloganBox_ = new QWidget(this);
  auto* sloganLayout = new QVBoxLayout(sloganBox_);
  sloganLayout->setContentsMargins(0, 8, 0, 0);
  sloganLayout->addWidget(slogan_);
  column->addWidget(sloganBox_);
  version_ = new TextLine(12, QFont::Normal, Theme::secondary, this);
  version_->setContentsMargins(0, 14, 0, 20);
  column->addWidget(version_, 0, Qt::AlignHCenter);

  card_ = new LinkCard(this);
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(1, 1, 1, 1);
  cardLayout_->setSpacing(0);
  column->addWidget(card_);
  connect(&m_, &AppModel::changed, this, &AboutDialog::rebuild);
  rebuild();
}

void AboutDialog::rebuild() {
  name_->setText(m_.appName());
  const std::optional<QString> line = slogan(m_.hello());
  sloganBox_->setVisible(line.has_value());
  slogan_->setText(line.value_or(QString()));
  version_->setText(versionLine(m_.info(), m_.hello()));
  Accessibility::describe(this, SpokenText::join({line.value_or(QString()), version_->text()}));

  const QList<Link> list = links(m_.info());
  // The rows are built again only when what they show changed, so the hover
  // survives the model's frequent announcements. The check row only says
  // "正在检查…" while it checks: it stays, with the focus a press gave it.
  QString signature = version(m_.info(), m_.hello()) + u'|' + L::translate("检查更新");
  // With version 2.1 and only a website this reads "2.1|检查更新|官方网站|" and the address. The
  // translated titles make a language change rebuild the rows; checkTitle() is left out so that a
  // running check does not.
  for (const Link& link : list) signature += u'|' + link.title + u'|' + link.address;
  if (signature == rowsSignature_ && !rows_.isEmpty()) {
    // The cast is sound because rows_ takes LinkRows only, and the check row is appended last.
    static_cast<LinkRow*>(rows_.last())->setTitle(checkTitle());
    return;
  }
  rowsSignature_ = signature;
  rows_.clear();
  // The row being clicked may be among them: let it finish its signal first.
  while (QLayoutItem* item = cardLayout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // deleteLater() waits for the event loop; hiding now keeps the old row from showing among
      // the new ones.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt() hands over the layout item, which is separate from its widget and has to be freed
    // here.
    delete item;
  }
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i > 0) cardLayout_->addWidget(new CardDivider(card_));
    // The click comes long after the local list is gone, so the lambda holds its own copy of the
    // address.
    const QString address = list[i].address;
    auto* row = new LinkRow(list[i].icon, list[i].title, list[i].sub,
                            [this, address] { m_.open(address); }, card_);
    cardLayout_->addWidget(row);
    rows_.append(row);
  }
  // Dividers stand only between rows: three links give two in the loop and this one, no links give
  // none.
  if (!list.isEmpty()) cardLayout_->addWidget(new CardDivider(card_));
  auto* checkRow = new LinkRow(QStringLiteral("arrow.clockwise"), checkTitle(),
                               L::format("当前版本 %s", version(m_.info(), m_.hello())),
                               [this] { Tasks::spawn(check()); }, card_);
  cardLayout_->addWidget(checkRow);
  rows_.append(checkRow);
}

QString AboutDialog::checkTitle() const {
  return checking_ ? L::translate("正在检查…") : L::translate("检查更新");
}

QCoro::Task<> AboutDialog::check() {
  // One check at a time: a press while an answer is awaited does nothing.
  if (checking_) co_return;
  checking_ = true;
  rebuild();
  // Failures go as a page's do: "auth" ends the sign-in, anything else is a toast.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn,
                                            .shown = DialogCall::Shown::toast};
  const DialogCall::Reply<AboutDialog, UpdateInfo> reply =
      co_await DialogCall::run(m_, this, id_, m_.core.update(true), kRules);
  AppModel* model = reply.model();
  // An answer that leaves out available counts as no update and gets the toast below; without a
  // value neither branch runs.
  if (model && reply.value && reply.value->available.value_or(false)) {
    // The update takes the about dialog's place. Once the user has closed
    // the about dialog, the update opens only into an empty slot: a dialog
    // opened since stays.
    if (reply.open() || !model->dialog()) {
      reply.close();
      UpdateDialog::present(*model, *reply.value);
    }
  } else if (model && reply.value) {
    model->show(L::translate("已是最新版本"));
  }
  // The dialog may have been destroyed during the wait or by the close above, so its members are
  // touched only once the reply still has a view.
  if (!reply.view()) co_return;
  checking_ = false;
  rebuild();
}
