// Scenes of the shared controls, layouts and dialog parts.
#include "Scene.h"
#include "SceneSupport.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "shop/ShopSubPage.h"
#include "ui/controls/Chip.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/LogoView.h"
#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ToastView.h"
#include "ui/controls/UsageMeter.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "ui/layout/FlowLayout.h"
#include "ui/layout/UniformCardGrid.h"
#include "ui/layout/WeightedColumns.h"
#include "ui/layout/WideOrNarrow.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/Headers.h"
#include "ui/page/PageScaffold.h"
#include "ui/paint/Card.h"
#include "ui/paint/Paint.h"
#include "ui/paint/UnevenRoundedRectangleCompat.h"
#include "ui/rows/Dividers.h"
#include "ui/rows/KeyValueRow.h"
#include "ui/rows/LookPickerRow.h"
#include "ui/rows/LookRow.h"
#include "ui/rows/LookSelect.h"
#include "ui/rows/LookSwitchRow.h"
#include "ui/text/TextLabel.h"
#include "ui/text/TextParts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using SceneSupport::model;
using SceneSupport::sized;

namespace {

// The Chinese source text is itself the key for the translation. Sample texts written with
// QStringLiteral skip this and look the same in each language.
QString tr(const char* text) { return L::translate(QString::fromUtf8(text)); }

// Shows the hover look, as if the pointer rested on the control.
template <class W>
W* hovered(W* w) {
  // sendEvent() delivers at once, so the event may live on the stack and the control has its hover
  // look on return. No leave event follows, so the look lasts until the picture is taken. The
  // control comes back so that the call can stand inside a list of widgets.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(w, &enter);
  return w;
}

// Stacks the widgets with no outer margin. There is no stretch at the end, so each child can take
// the full width, which is how the wide button styles are shown. The layout makes the children
// belong to the returned widget.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 12) {
  auto* w = new QWidget;
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget* child : widgets) box->addWidget(child);
  return w;
}

QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 10) {
  auto* w = new QWidget;
  auto* box = new QHBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget* child : widgets) box->addWidget(child);
  // The stretch takes up the spare width, so the controls keep their own size at the left and
  // aren't pulled apart.
  box->addStretch(1);
  return w;
}

// Returns the button so that it can be disabled in the middle of a list.
StyledButton* disabled(StyledButton* b) {
  b->setEnabled(false);
  return b;
}

// A plain block of a given height, for the layout scenes.
class Block : public QWidget {
 public:
  Block(int w, int h, QString label) : label_(std::move(label)) {
    setFixedSize(w, h);
  }
  Block(int h, QString label) : label_(std::move(label)) {
    // A plain QWidget has no size hint of its own, so the minimum height is what gives the block
    // its height. The width is left to the layout, which is the thing these scenes show.
    setMinimumHeight(h);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The surface goes first, because it would cover the outline and the label if it were painted
    // later.
    Card::paintSurface(p, rect(), 10);
    Card::paintOutline(p, rect(), 10);
    p.setPen(Theme::secondary());
    p.setFont(Paint::font(12));
    p.drawText(rect(), Qt::AlignCenter, label_);
  }

 private:
  QString label_;
};

class Bubbles : public QWidget {
 public:
  // The lower bubble starts at 70 and is 56 high, so it ends at 126 and fits.
  Bubbles() { setFixedHeight(130); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accentSoft());
    // The flag mirrors the shape: false for the bubble at the left edge, true for the one at the
    // right edge. The second is placed from width(), so at 480 it runs from 260 to 480.
    p.drawPath(UnevenRoundedRectangleCompat{false}.path(QRectF(0, 0, 220, 56)));
    p.setBrush(Theme::cta());
    p.drawPath(UnevenRoundedRectangleCompat{true}.path(QRectF(width() - 220, 70, 220, 56)));
    p.setBrush(Theme::danger());
    // The same shape at just 18 by 14, to show what its corners do when there is little room. It
    // sits between the two bubbles and touches neither.
    p.drawPath(UnevenRoundedRectangleCompat{true}.path(QRectF(240, 10, 18, 14)));
  }
};

// Where a style appears several times in a row, the order is normal, hovered, disabled. Buttons
// put straight into the column are those meant to fill the width; the ones in a row keep their own
// size. All carry short everyday labels, so differences in the picture come from the style.
SceneRegistration buttons{QStringLiteral("buttons"), [] {
  return sized(column({
      row({new StyledButton(tr("仍然连接"), PrimaryButtonStyle{}), hovered(new StyledButton(tr("仍然连接"), PrimaryButtonStyle{})),
           disabled(new StyledButton(tr("仍然连接"), PrimaryButtonStyle{}))}),
      new StyledButton(tr("仍然连接"), PrimaryButtonStyle{true}),
      row({new StyledButton(tr("取消"), GhostButtonStyle{}), hovered(new StyledButton(tr("取消"), GhostButtonStyle{})),
           disabled(new StyledButton(tr("取消"), GhostButtonStyle{})), new StyledButton(tr("取消"), GhostButtonStyle{true})}),
      row({new StyledButton(tr("复制"), SoftButtonStyle{}), hovered(new StyledButton(tr("复制"), SoftButtonStyle{})),
           new StyledButton(tr("复制"), TextButtonStyle{Theme::link}), hovered(new StyledButton(tr("复制"), TextButtonStyle{Theme::danger})),
           new StyledButton(tr("复制"), LinkButtonStyle{Theme::link})}),
      new StyledButton(tr("返回"), LookAuthPrimary{}),
      row({new StyledButton(tr("仍然连接"), LookDialogPrimary{}), new StyledButton(tr("取消"), LookDialogSecondary{}),
           disabled(new StyledButton(tr("取消"), LookDialogSecondary{}))}),
      new StyledButton(tr("关闭"), LookWideSecondary{}),
      row({new StyledButton(tr("仍然连接"), DialogPrimaryStyle{36, 120, false}), new StyledButton(tr("复制"), ShopSecondaryStyle{36})}),
  }), 480);
}};

SceneRegistration iconButtons{QStringLiteral("icon-circle-button"), [] {
  // Made apart from the others because it alone passes true for the mark on the button.
  auto* withDot = new IconCircleButton(QStringLiteral("bell"), tr("联系客服"), true, {});
  return sized(row({new IconCircleButton(QStringLiteral("chevron.left"), tr("返回"), false, {}),
                    hovered(new IconCircleButton(QStringLiteral("headphones"), tr("联系客服"), false, {})),
                    new IconCircleButton(QStringLiteral("xmark"), tr("关闭"), false, {}), withDot}),
               240);
}};

SceneRegistration segmented{QStringLiteral("segmented"), [] {
  const Segmented::Options modes{{QStringLiteral("rule"), tr("规则")}, {QStringLiteral("global"), tr("全局")},
                                 {QStringLiteral("direct"), tr("直连")}};
  // Three cases: a chosen option with the width left open, a width of 80 for the segments, and a
  // value that matches no option, where nothing can be marked as chosen.
  return sized(column({new Segmented(modes, QStringLiteral("global"), std::nullopt, {}),
                       new Segmented(modes, QStringLiteral("rule"), 80.0, {}),
                       new Segmented(modes, QStringLiteral("none"), std::nullopt, {})}),
               360);
}};

SceneRegistration toast{QStringLiteral("toast"), [] {
  auto* w = new QWidget;
  auto* box = new QHBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  // Stretches on both sides let the toast take its own width in the middle. Without them it would
  // be drawn as wide as the picture and its own shape would be lost.
  box->addStretch();
  box->addWidget(new ToastView(tr("登录已失效，请重新登录。可能在其他设备上修改了密码。")));
  box->addStretch();
  return sized(w, 460);
}};

SceneRegistration rows{QStringLiteral("look-rows"), [] {
  auto* card = new Card(16);
  // The rows sit in one card with dividers between them, as on a settings page, so their heights
  // and insets can be compared.
  card->body()->addWidget(new LookRow(QStringLiteral("chart.bar"), tr("流量"), QStringLiteral("每日上传与下载"), false, {}));
  card->body()->addWidget(new CardDivider);
  card->body()->addWidget(hovered(new LookRow(QStringLiteral("creditcard"), tr("套餐"), QString(), false, {})));
  card->body()->addWidget(new CardDivider);
  // Both texts are too long for the 420 of the picture, to show them cut short on one line. The
  // switch row below has a long text too, but there it should wrap and be shown in full.
  card->body()->addWidget(new LookRow(QStringLiteral("wallet.pass"), QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长的标题"),
                                      QStringLiteral("很长的说明也只显示一行，超出的部分用省略号代替，不会换行"), true, {}));
  card->body()->addWidget(new CardDivider);
  card->body()->addWidget(new LookSwitchRow(QStringLiteral("power"), tr("连接"),
                                            QStringLiteral("开机后自动连接。这一行的说明可以很长，会折成多行完整显示，不会被截断。"),
                                            true, true, {}));
  card->body()->addWidget(new CardDivider);
  // The counterpart of the switch row above: both flags false and no description, so the two ends
  // of its looks are seen together.
  card->body()->addWidget(new LookSwitchRow(QStringLiteral("globe"), tr("代理"), QString(), false, false, {}));
  card->body()->addWidget(new CardDivider);
  card->body()->addWidget(new LookPickerRow(QStringLiteral("globe"), QStringLiteral("语言"), QStringLiteral("en"),
                                            {{QStringLiteral("zh"), QStringLiteral("简体中文")},
                                             {QStringLiteral("en"), QStringLiteral("English")}},
                                            {}));
  // This button takes any widget as its content and has no row height of its own here, so it is
  // fixed at 36 to give the hover look an area to fill.
  auto* hover = new LookHoverButton({}, new TextLabel(tr("全局"), 13, QFont::Normal, Theme::text));
  hover->setFixedHeight(36);
  card->body()->addWidget(new CardDivider);
  card->body()->addWidget(hovered(hover));
  return sized(card, 420);
}};

SceneRegistration chips{QStringLiteral("chips-meters"), [] {
  // Two of the meters get values outside 0 to 1, namely 1.7 and -0.2, to show what the bar does
  // when usage passes the total or comes out negative. The last one is half as thick as the rest.
  return sized(column({row({new Chip(tr("套餐"), Theme::good), new Chip(tr("代理"), Theme::danger), new LookChip(tr("全局"), Theme::link)}, 6),
                       new UsageMeter(0.5, 8), new UsageMeter(1.7, 8), new UsageMeter(-0.2, 8), new UsageMeter(0.25, 4)}),
               320);
}};

SceneRegistration selects{QStringLiteral("look-select-fields"), [] {
  const LookSelect::Options options{{QStringLiteral("a"), tr("香港")}, {QStringLiteral("b"), tr("日本")}};
  auto* pw = new LookTextField(QStringLiteral("密码"), QStringLiteral("secret-123"), true);
  // The same password twice, hidden in one field and revealed in the other, so the two can be
  // checked side by side for size and baseline.
  auto* shown = new LookTextField(QStringLiteral("密码"), QStringLiteral("secret-123"), true);
  shown->setRevealed(true);
  // The second select is given "x", which is not among the options, so it shows the look without a
  // match. The empty fields show their placeholder and the filled ones their text.
  return sized(column({new LookSelect(options, QStringLiteral("b"), {}), hovered(new LookSelect(options, QStringLiteral("x"), {})),
                       new LookTextField(QStringLiteral("邮箱"), QString(), false), pw, shown,
                       new BoxField(QStringLiteral("兑换码"), QStringLiteral("ABCD-1234"), false),
                       new BoxField(QStringLiteral("密码"), QStringLiteral("secret"), true),
                       new PlainField(QStringLiteral("优惠码"), QString())}),
               360);
}};

SceneRegistration empties{QStringLiteral("empty-cards"), [] {
  // The first card has a button and a short text; the second has no button and a text long enough
  // to wrap, so that the card has to grow in height.
  return sized(column({new EmptyCard(QStringLiteral("doc.text"), QStringLiteral("还没有订单"), QStringLiteral("购买套餐后，订单会显示在这里。"),
                                     tr("返回"), [] {}),
                       new LookEmpty(QStringLiteral("bell"), QStringLiteral("暂无公告"),
                                     QStringLiteral("很长的说明会居中折行显示，卡片随之变高，但始终占满可用宽度。"))}),
               420);
}};

SceneRegistration pageHeaders{QStringLiteral("headers"), [] {
  // Headers need a model but no answers from a core, so the shared one will do and no world is
  // built for the scene.
  AppModel& m = model();
  // The spacing is 0 so that the picture shows the space each header brings along itself. The
  // variants go through with and without a trailing control, and with and without a subtitle,
  // where nullopt stands for none.
  return sized(column({new LookPageHeader(m, tr("套餐"), true, new Chip(tr("全局"), Theme::link)),
                       new LookPageHeader(m, tr("连接"), false),
                       new SubPageHeader(m, tr("流量"), new StyledButton(tr("复制"), SoftButtonStyle{})),
                       new LookSubHeader(m, tr("代理"), QStringLiteral("3 条自定义规则"), true),
                       new LookSubHeader(m, tr("流量"), std::nullopt, false)},
                      0),
               520);
}};

// The number of cards decides whether the page overflows: the plain scaffold scene uses 3, and the
// scrolled one uses 8 in a lower window so that there is something to scroll.
QWidget* pageContent(int cards) {
  auto* w = new QWidget;
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  box->addWidget(new SectionHeading(tr("套餐")));
  for (int i = 0; i < cards; ++i) {
    auto* card = new Card(16);
    card->body()->addWidget(new LookRow(QStringLiteral("doc.text"), tr("流量"), QString(), false, {}));
    box->addWidget(card);
  }
  return w;
}

SceneRegistration scaffold{QStringLiteral("page-scaffold"), [] {
  // Passes 480 for a page drawn 640 wide, so the content column is seen narrower than the page.
  // The scrolled scene passes nullopt instead and sets no such width.
  auto* page = new PageScaffold(480, new LookPageHeader(model(), tr("套餐"), true), pageContent(3));
  page->setFixedHeight(360);
  return sized(page, 640);
}};

SceneRegistration scaffoldScrolled{QStringLiteral("page-scaffold-scrolled"), [] {
  auto* page = new PageScaffold(std::nullopt, new LookPageHeader(model(), tr("套餐"), false), pageContent(8));
  page->setFixedHeight(300);
  page->resize(560, 300);
  page->show();
  page->setAttribute(Qt::WA_DontShowOnScreen);
  // The scroll bar gets its range when the layout has run. Before that the range is empty, and
  // setValue(40) would be cut back to 0 and leave the page unscrolled.
  QApplication::processEvents();
  page->scrollArea()->verticalScrollBar()->setValue(40);
  return sized(page, 560);
}};

SceneRegistration shopSubPage{QStringLiteral("shop-sub-page"), [] {
  auto* content = new QWidget;
  auto* box = new QVBoxLayout(content);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(12);
  auto* details = new QWidget;
  auto* dbox = new QVBoxLayout(details);
  dbox->setContentsMargins(0, 0, 0, 0);
  // No spacing here, since the rows and the divider bring their own gaps.
  dbox->setSpacing(0);
  // The order number has 34 digits, far more than the sample orders, to show how a row deals with
  // a value that competes with its key for width.
  dbox->addWidget(new KeyValueRow(QStringLiteral("订单号"), QStringLiteral("2026121605400012345678901234567890"), Theme::text, false, 13));
  dbox->addWidget(new KeyValueRow(tr("套餐"), QStringLiteral("¥29"), Theme::text, true, 15));
  dbox->addWidget(new ShopDivider(4, 12));
  dbox->addWidget(new KeyValueRow(QStringLiteral("状态"), QStringLiteral("待支付"), Theme::warning, false, 13));
  box->addWidget(Card::shopCard(details, 20, 18));
  auto* tiles = new QWidget;
  auto* tbox = new QHBoxLayout(tiles);
  tbox->setContentsMargins(0, 0, 0, 0);
  tbox->setSpacing(10);
  // One tile is selected and one is not, with the same size, so the selection mark is the
  // difference to look for.
  tbox->addWidget(new SelectTile(true, 120, {}, new TextLabel(QStringLiteral("月付 ¥29"), 13, QFont::DemiBold, Theme::text)));
  tbox->addWidget(new SelectTile(false, 120, {}, new TextLabel(QStringLiteral("年付 ¥290"), 13, QFont::DemiBold, Theme::text)));
  tbox->addStretch();
  box->addWidget(tiles);
  auto* page = new ShopSubPage(model(), QStringLiteral("订单详情"), QStringLiteral("2026-12-16 05:40"), new Chip(QStringLiteral("待支付"), Theme::warning), content);
  // The fixed height stands in for the window, since the sub page would otherwise be drawn at
  // whatever height it asks for.
  page->setFixedHeight(360);
  return sized(page, 600);
}};

SceneRegistration dialogTitle{QStringLiteral("dialog-parts"), [] {
  AppModel& m = model();
  auto* content = new QWidget;
  auto* box = new QVBoxLayout(content);
  box->setContentsMargins(24, 24, 24, 24);
  // The parts are stacked without spacing, so the gaps seen are their own, apart from the two of
  // 12 added by hand. A real dialog wouldn't hold both headers; they are here together to be
  // compared.
  box->setSpacing(0);
  box->addWidget(new DialogTitle(m, QStringLiteral("兑换礼品卡"), true));
  box->addSpacing(12);
  box->addWidget(new ShopDialogHeader(m, QStringLiteral("转入余额"), false));
  box->addWidget(new ShopFieldLabel(QStringLiteral("金额")));
  box->addWidget(new PlainField(QStringLiteral("0.00"), QString()));
  box->addSpacing(12);
  box->addWidget(new SectionHeading(QStringLiteral("说明")));
  box->addWidget(new ShopDialogBody(QStringLiteral("转入后可用于购买套餐。这段说明会按对话框的宽度折行，行间多留 3 点空隙。"), 18));
  box->addWidget(new ShopDialogButtons(m, QStringLiteral("确认转入"), false, {}));
  return SceneSupport::dialog(content, 440);
}};

// An action that succeeds at once. The co_return is what makes it a coroutine, as a function with
// this return type needs one to produce its task. In the plain confirm scene it is handed over but
// not run, because confirm() isn't called.
QCoro::Task<> nothing() { co_return; }

SceneRegistration confirm{QStringLiteral("confirm-dialog"), [] {
  AppModel& m = model();
  auto* d = new ShopConfirmDialog(m, tr("检测到其他代理软件"),
                                  QStringLiteral("其他程序正在使用系统代理。连接后由本软件接管，断开后自动还给它。"),
                                  tr("仍然连接"), &nothing);
  return SceneSupport::dialog(d, 460);
}};

// The dialog after a failed action: the error above the buttons.
QCoro::Task<> failing() { throw CoreError(QString(), QStringLiteral("核心没有响应，请稍后再试")); co_return; }

SceneRegistration confirmError{QStringLiteral("confirm-dialog-error"), [] {
  AppModel& m = model();
  auto* d = new ShopConfirmDialog(m, QStringLiteral("取消这笔订单？"), QStringLiteral("取消后需要重新下单。"),
                                  QStringLiteral("确认取消"), &failing);
  // Runs the failing action before the picture. The throw happens inside a coroutine, so the error
  // is kept in the task and reaches the dialog when it awaits it, rather than escaping from this
  // call. failing() has nothing to wait for, so no event loop is needed.
  d->confirm();
  return SceneSupport::dialog(d, 420);
}};

SceneRegistration flow{QStringLiteral("layout-flow"), [] {
  auto* w = new QWidget;
  // Twelve chips can't fit side by side in 280, so the picture shows how lines break and how the
  // gap of 8 looks.
  auto* flowLayout = new FlowLayout(8, w);
  for (const char* text : {"香港", "日本", "美国", "英国", "巴西", "韩国", "德国", "法国", "荷兰", "印度", "泰国", "越南"})
    flowLayout->addWidget(new Chip(tr(text), Theme::link));
  return sized(w, 280);
}};

QWidget* weightedColumns() {
  auto* w = new QWidget;
  // The labels of the blocks repeat the weight or the fixed width of their column, so a wrong
  // share can be read off the picture. The heights of 60, 80 and 40 differ to show how uneven
  // columns line up.
  auto* c = new WeightedColumns({1, 0, 2}, {0, 120}, 10, 400, w);
  c->addWidget(new Block(60, QStringLiteral("1")));
  c->addWidget(new Block(80, QStringLiteral("120")));
  c->addWidget(new Block(40, QStringLiteral("2")));
  return w;
}

// This scene and the next draw the same widget at 500 and at 300, on either side of the 400 where
// the columns give way to a stack.
SceneRegistration columns{QStringLiteral("layout-columns"), [] { return sized(weightedColumns(), 500); }};
SceneRegistration columnsStacked{QStringLiteral("layout-columns-stacked"), [] { return sized(weightedColumns(), 300); }};

SceneRegistration grid{QStringLiteral("layout-grid"), [] {
  auto* w = new QWidget;
  auto* g = new UniformCardGrid(200, 3, 12, w);
  // Three cards of 200 with two gaps of 12 need 624, which fits in 640, so five blocks leave a
  // second line that isn't full. The second block is taller, 90 against 60, to show what its
  // neighbours do.
  for (int i = 0; i < 5; ++i) g->addWidget(new Block(i == 1 ? 90 : 60, QString::number(i + 1)));
  return sized(w, 640);
}};

QWidget* wideOrNarrow() {
  // Both versions are handed over up front and the width picks between them. They differ in label
  // and height, so the picture tells which was chosen; the two scenes use 500 and 300 around the
  // limit of 400.
  return new WideOrNarrow(400, new Block(40, QStringLiteral("wide")), new Block(70, QStringLiteral("narrow")));
}

SceneRegistration wide{QStringLiteral("layout-wide-or-narrow-wide"), [] { return sized(wideOrNarrow(), 500); }};
SceneRegistration narrow{QStringLiteral("layout-wide-or-narrow-narrow"), [] { return sized(wideOrNarrow(), 300); }};

SceneRegistration bubbles{QStringLiteral("uneven-rounded-rectangle"), [] { return sized(new Bubbles, 480); }};

SceneRegistration logos{QStringLiteral("logo-flags"), [] {
  // Besides two real flags there are the cases without one: no country at all, and "zz", which is
  // not the code of a country. The sizes 24 by 18 and 36 by 27 have the same 4 to 3 shape.
  return sized(row({new LogoView(model(), 56), new LogoView(model(), 28), new FlagView(QStringLiteral("jp"), 24, 18),
                    new FlagView(QStringLiteral("us"), 24, 18), new FlagView(std::nullopt, 24, 18),
                    new FlagView(QStringLiteral("zz"), 36, 27), new WindowsSwitch(true), new WindowsSwitch(false),
                    new WindowsCheck(tr("全局"), true)}),
               420);
}};

}  // namespace
