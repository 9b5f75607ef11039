/*
 * Scripts the server's answers per method and path, makes an InvitePage over the fixture's model
 * and checks its parts, the model's state and the requests sent. Making a page is enough to start
 * its load, so the routes are set first; setting a route again changes the answer for later
 * requests. settle() lets the pending work finish, and checks placed before it see the state while
 * a request is still running. Dialogs opened from the page are built through the model and can
 * outlive the page.
 */
#include "WalletFixture.h"

#include "base/Format.h"
#include "base/L.h"
#include "harness/PaintCounter.h"
#include "shell/MainView.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/page/TabStops.h"
#include "ui/paint/FocusRing.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"
#include "wallet/InvitePage.h"
#include "wallet/TransferDialog.h"
#include "wallet/WithdrawDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace wallet_test {
namespace {

// Amounts are whole cents: 1234 appears as 12.34 in the transfer dialog. The rate is a percentage,
// 20 being read as 20%. The record has a code, a link and open withdrawal, so the transfer,
// withdraw and both copy buttons exist.
const char* const kInvite =
    R"({"code":"YV1","link":"https://example.com/r?code=YV1","registered":3,"rate":20,"pending":560,)"
    R"("available":1234,"withdraw_open":true,"withdraw_methods":["支付宝","USDT"],)"
    R"("logs":[{"order_amount":9900,"get_amount":1250,"created_at":0}]})";

class InviteTest : public WalletTest {
 protected:
  // The page comes back loaded but neither sized nor shown. Tests that measure layout, focus or
  // Tab order resize and show it, then settle again.
  std::unique_ptr<InvitePage> openPage() {
    auto page = std::make_unique<InvitePage>(*model);
    settle();
    return page;
  }
  // The two counts do not overlap: after one request of each kind, live() and stored() are both 1,
  // so the target is matched with its query.
  int live() const { return count(QStringLiteral("GET /v1/invite")); }
  int stored() const { return count(QStringLiteral("GET /v1/invite?cached=1")); }
};

TEST_F(InviteTest, CachedRecordIsFreshForFiveMinutesAndAStoredCopyNeverIs) {
  routes.json("GET /v1/invite?cached=1", R"({"code":"OLD"})");
  routes.json("GET /v1/invite", kInvite);
  auto page = openPage();
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(live(), 1);  // the stored copy does not stop the load
  EXPECT_EQ(page->info()->code, u("YV1"));

  // Times are in milliseconds. The limit is inclusive: at exactly 300 s the record is still used,
  // and one second more makes it stale.
  advance(300'000);
  page = openPage();
  EXPECT_EQ(live(), 1);  // 300 s old: fresh
  EXPECT_EQ(page->info()->code, u("YV1"));
  // Opening the page at 300 s did not renew the record's age. Had it done so, the record would be
  // 1 s old here and no second live request would go out.
  advance(1'000);
  page = openPage();
  EXPECT_EQ(live(), 2);
  // The later pages began from the record kept in the model, so even the stale one did not ask for
  // the stored copy again.
  EXPECT_EQ(stored(), 1);
}

// A page showing a record of n commission entries, as both the stored copy
// and the live answer.
class LongInviteTest : public InviteTest {
 protected:
  // The amounts rise by one cent and the times go back by an hour per entry, so no two entries are
  // alike. With n = 0 the loop adds nothing and the list is an empty array.
  std::unique_ptr<InvitePage> openWithLogs(int n) {
    QByteArray logs = "[";
    for (int i = 0; i < n; ++i) {
      if (i) logs += ',';
      logs += R"({"order_amount":9900,"get_amount":)" + QByteArray::number(100 + i) +
              R"(,"created_at":)" + QByteArray::number(1700000000 - i * 3600) + "}";
    }
    const QByteArray record = R"({"code":"YV1","available":1234,"logs":)" + logs + "]}";
    // Both routes answer with the same bytes, so any widget made anew during the load is due to
    // the page and not to a change in the data.
    routes.json("GET /v1/invite?cached=1", record);
    routes.json("GET /v1/invite", record);
    auto page = std::make_unique<InvitePage>(*model);
    // The size is set and the page shown before the work settles, because the list makes cells for
    // what is in sight. openPage() would settle first.
    page->resize(760, 900);
    page->show();
    settle();
    return page;
  }
};

TEST_F(LongInviteTest, ALoadMakesTheCardsOnceAndTheEntriesOnlyInSight) {
  auto page = openWithLogs(1000);
  EXPECT_EQ(stored(), 1);
  EXPECT_EQ(live(), 1);
  EXPECT_EQ(page->logList()->count(), 1000);
  // The bound is loose on purpose: the number of cells depends on row height, but must stay far
  // below the 1000 entries.
  EXPECT_LT(page->logList()->shownCells().size(), 30);

  // The stored copy, the live answer and the end of the load showed the same
  // record: the cards were made once, and a reload that brings it again keeps them.
  StyledButton* transfer = page->parts().transfer;
  ASSERT_TRUE(transfer);
  // The pointers are kept, not the texts: rows made anew with the same content would read alike
  // but fail the comparison below.
  const QList<QWidget*> rows = page->logList()->shownCells();
  // load(true) asks the server even though the record is fresh. No time has passed since the first
  // load, yet live() goes from 1 to 2.
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_EQ(live(), 2);
  EXPECT_EQ(page->parts().transfer, transfer);
  EXPECT_EQ(page->logList()->shownCells(), rows);
}

TEST_F(InviteTest, NullKeepsWhatIsShownAndAFailedReloadIsDroppedOnceDataShows) {
  // A stored answer of null means there is no copy, so with the live request failing the page has
  // nothing to show and puts up the error with a retry button.
  routes.json("GET /v1/invite?cached=1", "null");
  routes.error("GET /v1/invite", u("服务暂不可用"), QString());
  auto page = openPage();
  EXPECT_FALSE(page->info());
  EXPECT_EQ(page->error(), u("服务暂不可用"));
  ASSERT_TRUE(page->parts().retry);

  routes.json("GET /v1/invite", kInvite);
  page->parts().retry->click();
  settle();
  EXPECT_FALSE(page->error());
  ASSERT_TRUE(page->info());

  // A live null is not taken as an empty record: neither the page nor the model's memo loses the
  // earlier one, and 1234 stays available.
  routes.json("GET /v1/invite", "null");
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_EQ(page->info()->available, 1234);
  EXPECT_EQ(model->memo<InviteInfo>(QStringLiteral("invite"))->code, u("YV1"));

  // The same failure that filled the page at the start now leaves no error, since there is a
  // record to keep showing.
  routes.error("GET /v1/invite", u("服务暂不可用"), QString());
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_FALSE(page->error());
  EXPECT_TRUE(page->info());

  // The last argument is the kind of the error. With "auth" a failed load moves the model to
  // sign-in even while a record is shown; with an empty kind it does not.
  routes.error("GET /v1/invite", u("登录已过期"), QStringLiteral("auth"));
  Tasks::spawn(page->load(true));
  settle();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(InviteTest, GeneratingACodeReloadsAndCopyingPutsThePlainTextOnTheClipboard) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", R"({"link":"https://example.com/r"})");
  routes.json("POST /v1/invite/code", "{}");
  auto page = openPage();
  ASSERT_TRUE(page->parts().create);  // a link without a code still asks for a code
  EXPECT_FALSE(page->parts().copyLink);
  // The new answer is in place before the click, because the reload that follows the creation is
  // what brings the code to the page.
  routes.json("GET /v1/invite", R"({"code":"NEW1"})");
  page->parts().create->click();
  EXPECT_TRUE(page->creating());
  // The first request is still running, so this second click must send nothing; the count of 1
  // below proves it.
  page->parts().create->click();
  settle();
  EXPECT_EQ(count(QStringLiteral("POST /v1/invite/code")), 1);
  // The creation carries no body at all, not even an empty object.
  for (const RecordedRequest& request : recorded()) {
    if (request.target == QStringLiteral("/v1/invite/code")) EXPECT_TRUE(request.body.isEmpty());
  }
  EXPECT_FALSE(page->creating());
  ASSERT_TRUE(page->parts().copyCode);
  EXPECT_FALSE(page->parts().copyLink);  // a code without a link
  page->parts().copyCode->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u("NEW1"));
  EXPECT_EQ(model->toast(), u("邀请码已复制"));

  routes.error("POST /v1/invite/code", u("登录已过期"), QStringLiteral("auth"));
  // A record without a code brings the generate button back; after NEW1 the page would have none
  // to click.
  routes.json("GET /v1/invite", "{}");
  Tasks::spawn(page->load(true));
  settle();
  page->parts().create->click();
  settle();
  // A failed creation is a toast, whatever its kind.
  EXPECT_EQ(model->toast(), u("登录已过期"));
  // A failed load of kind "auth" leads to sign-in, but a failed creation of the same kind leaves
  // the user where they are.
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_FALSE(page->creating());
}

// What the page is about reaches a reader moving by Tab: the code and the
// link through the buttons that copy them, the commission as a stop of its
// own while a reader listens.
TEST_F(InviteTest, TheCodeTheLinkAndTheCommissionAreHeard) {
  // Both lines come before the page is made, so it is built with a reader already listening. The
  // reader lives until the test ends.
  Accessibility::install();
  AccessEvents reader;
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  auto page = openPage();
  ASSERT_TRUE(page->parts().copyCode);
  ASSERT_TRUE(page->parts().copyLink);
  // Reads what assistive software is told about a widget, which is separate from the text drawn on
  // it.
  const auto description = [](QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
  };
  EXPECT_TRUE(description(page->parts().copyCode).contains(u("YV1")));
  EXPECT_TRUE(description(page->parts().copyCode).startsWith(u("邀请码")));
  EXPECT_EQ(description(page->parts().copyLink), u("https://example.com/r?code=YV1"));
  QStringList stops;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    // This page is never shown, so isVisible() would be false for its children. isVisibleTo() asks
    // whether a widget would be visible once the page is.
    if (Accessibility::isNote(widget) && widget->isVisibleTo(page.get()) &&
        (widget->focusPolicy() & Qt::TabFocus))
      stops << QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
  }
  // Exactly one note may take Tab. On failure the message lists the names found, joined by bars.
  ASSERT_EQ(stops.size(), 1) << stops.join(u'|').toStdString();
  for (const QString& part : {u("可用佣金"), Format::money(1234), u("已邀请 3"), u("佣金比例 20%"),
                              u("待确认 ") + Format::money(560)})
    EXPECT_TRUE(stops[0].contains(part)) << part.toStdString() << " in " << stops[0].toStdString();
}

TEST_F(InviteTest, TheGenerateButtonTakesASecondLineRatherThanLoseItsEnd) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", R"({"link":"https://example.com/r"})");
  L::apply(QStringLiteral("en"));
  auto page = openPage();
  StyledButton* create = page->parts().create;
  ASSERT_TRUE(create);
  // The width that holds the whole label on one line. The button must accept less than this, and
  // at 40 pixels less it must grow taller.
  const int oneLine = create->sizeHint().width();
  EXPECT_TRUE(create->hasHeightForWidth());
  EXPECT_LT(create->minimumSizeHint().width(), oneLine);
  EXPECT_GT(create->heightForWidth(oneLine - 40), create->heightForWidth(oneLine));
  // The language is set for the whole process and would outlast this test, while other tests
  // compare Chinese texts.
  L::apply(QStringLiteral("zh"));
}

// In the narrowest window (the page 595 wide) and a wide one, in every
// language: the label "邀请码" is whole in its frame, the code too, and the
// focus ring of "复制" stays clear of the code.
TEST_F(InviteTest, TheCodeRowKeepsItsLabelWholeAndTheCopyRingOffTheCode) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", R"({"code":"YV7K2Q","link":"https://example.com/r?code=YV7K2Q"})");
  // How far the ring reaches beyond the button's edge: the gap plus the line's own width. It may
  // be fractional, hence the QRectF arithmetic below.
  const double ring = FocusRing::kGap + FocusRing::kWidth;
  for (const char* language : {"zh", "en", "ja"}) {
    for (const int width : {595, 900}) {
      SCOPED_TRACE(testing::Message() << language << " at " << width);
      // The language is applied before the page is made, so its texts and first layout are already
      // in that language.
      L::apply(QString::fromLatin1(language));
      auto page = openPage();
      page->resize(width, 900);
      page->show();
      settle();
      QWidget* copy = page->parts().copyCode;
      ASSERT_TRUE(copy);
      // The label and the code are looked up inside the copy button's parent, so a like text
      // elsewhere on the page cannot be taken for them.
      QWidget* frame = copy->parentWidget();
      TextLabel* label = nullptr;
      for (TextLabel* text : frame->findChildren<TextLabel*>()) {
        // The label is recognised by its translation in the current language, the code below by
        // its literal text, which no language changes.
        if (text->text() == L::translate("邀请码")) label = text;
      }
      ASSERT_TRUE(label);
      QWidget* code = nullptr;
      for (SelectableText* text : frame->findChildren<SelectableText*>()) {
        if (text->text() == u("YV7K2Q")) code = text;
      }
      ASSERT_TRUE(code);
      // The widgets may sit at different depths, so their rectangles are brought into the frame's
      // coordinates before they are compared.
      const auto inFrame = [frame](QWidget* w) {
        return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
      };
      const QRect inside = frame->rect();
      // Nothing around them cuts them off.
      EXPECT_TRUE(inside.contains(inFrame(label))) << "label cut by the frame";
      EXPECT_TRUE(inside.contains(inFrame(code))) << "code cut by the frame";
      // The visible region is what remains after the ancestors have clipped the widget. If it
      // equals the full rectangle, nothing was cut at any level.
      EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << "label cut";
      EXPECT_EQ(code->visibleRegion().boundingRect(), code->rect()) << "code cut";
      // A label can fit its rectangle and still show a shortened text, so the shown text is
      // compared with the full one as well.
      EXPECT_EQ(label->shownText(), label->text()) << "label cut short";
      // A label that wraps needs the height of its lines at the width it was given; one that does
      // not needs its plain size hint.
      const int labelNeeds = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                        : label->sizeHint().height();
      EXPECT_GE(label->height(), labelNeeds) << "label lines cut off";
      EXPECT_GE(code->width(), code->sizeHint().width()) << "code cut short";
      // The button's rectangle grown by the ring's reach on all four sides. It may touch neither
      // text and must stay inside the frame.
      const QRectF ringAround = QRectF(inFrame(copy)).adjusted(-ring, -ring, ring, ring);
      EXPECT_FALSE(ringAround.intersects(QRectF(inFrame(code)))) << "the ring covers the code";
      EXPECT_FALSE(ringAround.intersects(QRectF(inFrame(label)))) << "the ring covers the label";
      EXPECT_TRUE(QRectF(inside).contains(ringAround)) << "the ring leaves the frame";
    }
  }
  L::apply(QStringLiteral("zh"));
}

TEST_F(InviteTest, CommissionButtonsNeedACentAndWithdrawalItsSwitch) {
  // "enabled" is the expected state of transfer and, where it exists, of withdraw. "withdraw" says
  // whether that button exists at all: a closed switch removes it and does not just disable it. A
  // missing amount counts as 0, a missing switch as closed.
  struct Case {
    const char* record;
    bool enabled;
    bool withdraw;
  } cases[] = {
      {R"({"available":1,"withdraw_open":true})", true, true},
      {R"({"available":0,"withdraw_open":true})", false, true},
      {R"({"withdraw_open":true})", false, true},
      {R"({"available":100})", true, false},
      {R"({"available":100,"withdraw_open":false})", true, false},
  };
  for (const Case& c : cases) {
    // All cases run within the five minutes of freshness. Without this, later pages would show the
    // first case's record and never ask for their own.
    model->forget({QStringLiteral("invite")});
    routes.json("GET /v1/invite?cached=1", "null");
    routes.json("GET /v1/invite", c.record);
    auto page = openPage();
    ASSERT_TRUE(page->parts().transfer) << c.record;
    EXPECT_EQ(page->parts().transfer->isEnabled(), c.enabled) << c.record;
    EXPECT_EQ(page->parts().withdraw != nullptr, c.withdraw) << c.record;
    if (page->parts().withdraw) EXPECT_EQ(page->parts().withdraw->isEnabled(), c.enabled) << c.record;
  }
}

TEST_F(InviteTest, TransferSendsCentsClosesReloadsAndKeepsRefusalsInline) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  routes.json("POST /v1/invite/transfer", "{}");
  auto page = openPage();
  page->parts().transfer->click();
  EXPECT_EQ(model->dialogWidth(), 420);
  // The click hands the dialog to the model; this gives the widget to work with. The field starts
  // with the whole commission available.
  TransferDialog* dialog = buildDialog<TransferDialog>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->amountField()->text(), u("12.34"));

  // One cent more than the 1234 available. The dialog refuses it itself, and no request leaves.
  dialog->amountField()->setText(u("12.35"));
  dialog->buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(dialog->error(), u("超过可用佣金"));
  EXPECT_EQ(count(QStringLiteral("POST /v1/invite/transfer")), 0);

  routes.error("POST /v1/invite/transfer", u("登录已过期"), QStringLiteral("auth"));
  // The spaces around the amount do no harm: the text parses to 1234 cents and the request is
  // sent. It stays in the field for the second try below.
  dialog->amountField()->setText(u(" 12.34 "));
  dialog->buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(dialog->error(), u("登录已过期"));  // every kind stays in the dialog
  EXPECT_EQ(model->phase(), AppModel::Phase::main);

  routes.json("POST /v1/invite/transfer", "{}");
  // The counts are taken just before the successful transfer, so the checks below measure what
  // this one adds, whatever ran before.
  const int accounts = count(QStringLiteral("GET /v1/account"));
  const int invites = live();
  dialog->buttons()->confirmButton()->click();
  dialog->buttons()->confirmButton()->click();  // busy: ignored
  EXPECT_TRUE(dialog->busy());
  settle();
  // One request was refused and one succeeded. The amount of 1235 and the click while busy sent
  // none.
  EXPECT_EQ(count(QStringLiteral("POST /v1/invite/transfer")), 2);
  // The amount travels as a number of cents, not as the text of the field.
  EXPECT_EQ(lastBody(QStringLiteral("/v1/invite/transfer")).value("amount").toInteger(), 1234);
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(model->toast(), u("佣金已转入余额"));
  EXPECT_EQ(count(QStringLiteral("GET /v1/account")), accounts + 1);
  EXPECT_EQ(live(), invites + 1);
}

// Tab reads the page as the eye does: the commission and invitation actions
// at the top, then the reward list under them, though the cards were made
// after the list.
TEST_F(InviteTest, TabFollowsTheReadingOrderOfThePage) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  auto page = openPage();
  page->resize(760, 900);
  page->show();
  settle();
  const InvitePage::Parts& parts = page->parts();
  const QList<QWidget*> stops = TabStops::under(page.get());
  const QList<QWidget*> expected{parts.transfer, parts.withdraw, parts.copyCode, parts.copyLink,
                                 page->logList()};
  // Stops outside the five expected ones are passed over, but the walked order is kept. A missing
  // or misplaced control still makes the lists differ.
  QList<QWidget*> walked;
  for (QWidget* stop : stops) {
    if (expected.contains(stop)) walked.append(stop);
  }
  EXPECT_EQ(walked, expected);
}

// A transfer changes what the cards show, and they are made anew: the
// control that had the focus hands it to the one now in its place, or, with
// nothing left to move, to the next control that takes it, not to the
// window's first control.
TEST_F(InviteTest, CardsMadeAnewGiveTheFocusToTheControlInThePlaceOfTheFocusedOne) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  // Keyboard focus belongs to the active window, so this test needs a real, activated window
  // around the page and not a page alone.
  MainView window(*model);
  window.resize(980, 900);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QPointer<InvitePage> page;
  model->push([this, &page] { return page = new InvitePage(*model); });
  settle();
  ASSERT_TRUE(page);
  // A QPointer turns null when its button is destroyed. A plain pointer could equal the new button
  // if that were made at the same address.
  QPointer<StyledButton> before = page->parts().transfer;
  before->setFocus(Qt::TabFocusReason);

  // The cards are made anew when the record differs, so a changed amount is needed here. Transfer
  // stays enabled at 1000 cents and takes the focus again.
  QByteArray less = kInvite;
  less.replace(R"("available":1234)", R"("available":1000)");
  routes.json("GET /v1/invite", less);
  Tasks::spawn(page->load(true));
  settle();
  ASSERT_NE(page->parts().transfer, before.data()) << "the cards were made anew";
  EXPECT_EQ(QApplication::focusWidget(), page->parts().transfer);

  // This replaces the 1000 put in above. With 0 cents both commission buttons are disabled and
  // cannot hold the focus, so it passes to the next control, the button that copies the code.
  less.replace(R"("available":1000)", R"("available":0)");
  routes.json("GET /v1/invite", less);
  Tasks::spawn(page->load(true));
  settle();
  ASSERT_FALSE(page->parts().transfer->isEnabled());
  ASSERT_FALSE(page->parts().withdraw->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), page->parts().copyCode);
}

TEST_F(InviteTest, WithdrawalSendsMethodAndAccountAsTheyStand) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  routes.json("POST /v1/invite/withdraw", "{}");
  auto page = openPage();
  page->parts().withdraw->click();
  WithdrawDialog* dialog = buildDialog<WithdrawDialog>();
  ASSERT_TRUE(dialog);
  // The first method of the record is chosen from the start.
  EXPECT_EQ(dialog->method(), u("支付宝"));
  EXPECT_EQ(dialog->methodSelect()->options().size(), 2);
  QMenu* menu = dialog->methodSelect()->buildMenu();  // owned by the select
  for (QAction* action : menu->actions()) {
    // Triggering the action is the same path as a user's pick from the menu, and it must change
    // the selection.
    if (action->text() == u("USDT")) action->trigger();
  }
  EXPECT_EQ(dialog->methodSelect()->selection(), u("USDT"));
  dialog->accountField()->setText(u(" T-addr "));
  const int accounts = count(QStringLiteral("GET /v1/account"));
  const int invites = live();
  dialog->buttons()->confirmButton()->click();
  settle();
  const QJsonObject body = lastBody(QStringLiteral("/v1/invite/withdraw"));
  EXPECT_EQ(body.value("method").toString(), u("USDT"));
  // The account goes out with its spaces, unlike the transfer's amount, where they are dropped.
  EXPECT_EQ(body.value("account").toString(), u(" T-addr "));
  // No amount is sent: the request names just where the money should go.
  EXPECT_FALSE(body.contains("amount"));
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(model->toast(), u("提现申请已提交"));
  EXPECT_EQ(count(QStringLiteral("GET /v1/account")), accounts);  // no account reload
  EXPECT_EQ(live(), invites + 1);

  // No methods at all: an empty choice, sent as an empty text.
  WithdrawDialog::open(*model, {}, {});
  // The first dialog closed after its success, so the pointer is set to the newly opened one
  // before it is used again.
  dialog = buildDialog<WithdrawDialog>();
  routes.error("POST /v1/invite/withdraw", u("提现方式无效"), QString());
  dialog->buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(lastBody(QStringLiteral("/v1/invite/withdraw")).value("method").toString(), QString());
  EXPECT_EQ(dialog->error(), u("提现方式无效"));
}

TEST_F(InviteTest, ATransferRefreshesTheInvitationCacheAlsoWhenItsPageIsGone) {
  routes.json("GET /v1/invite?cached=1", "null");
  routes.json("GET /v1/invite", kInvite);
  routes.json("POST /v1/invite/transfer", "{}");
  auto page = openPage();
  page->parts().transfer->click();
  TransferDialog* dialog = buildDialog<TransferDialog>();
  ASSERT_TRUE(dialog);
  page.reset();  // the user went back; the dialog stays
  // The answer changes from 1234 to 0 after the page has gone, so a 0 in the memo can come only
  // from a request made after the transfer.
  routes.json("GET /v1/invite", R"({"code":"YV1","available":0})");
  const int invites = live();
  dialog->buttons()->confirmButton()->click();
  settle();
  EXPECT_EQ(live(), invites + 1);
  // Read from the model, since no page is left to ask. A page opened later would begin from this
  // record.
  const std::optional<InviteInfo> cached = model->memo<InviteInfo>(QStringLiteral("invite"));
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->available, 0);
}

TEST_F(InviteTest, ALateTransferSuccessClosesOnlyItsOwnDialog) {
  routes.json("POST /v1/invite/transfer", "{}");
  TransferDialog::open(*model, 500, {});
  TransferDialog* dialog = buildDialog<TransferDialog>();
  // Nothing settles after this click, so the transfer is still running when the next dialog takes
  // its place.
  dialog->buttons()->confirmButton()->click();
  // The user dismisses it and opens another dialog while the request runs.
  model->showDialog([] { return new QWidget; }, 420, false);
  // The dialogs are told apart by id. Merely finding a dialog open at the end would not show that
  // it is this one.
  const QUuid other = model->dialog()->id;
  settle();
  ASSERT_TRUE(model->dialog());
  EXPECT_EQ(model->dialog()->id, other);
  EXPECT_EQ(model->toast(), u("佣金已转入余额"));
}

// The focus ring of the current entry runs along the inside of its row,
// clear of the row's lines, as a card's ring does.
TEST_F(LongInviteTest, TheRingOfTheCurrentEntryRunsClearOfItsLines) {
  auto page = openWithLogs(3);
  VirtualGrid* list = page->logList();
  QWidget* row = list->cellAt(0);
  ASSERT_NE(row, nullptr);
  // The ring's reach, now measured inwards from the row's edge. The lines must lie within the
  // row's rectangle less this margin.
  const int ring = int(FocusRing::kWidth + FocusRing::kGap);
  const QRect clear = row->rect().adjusted(ring, ring, -ring, -ring);
  const QList<TextLabel*> lines = row->findChildren<TextLabel*>();
  // Fixing the count keeps the loop from passing with no lines to look at.
  ASSERT_EQ(lines.size(), 3);
  for (TextLabel* line : lines) {
    const QRect at(line->mapTo(row, QPoint(0, 0)), line->size());
    EXPECT_TRUE(clear.contains(at)) << line->text().toStdString();
  }
}

TEST_F(LongInviteTest, AReloadThatBringsTheSameRecordPaintsNothing) {
  auto page = openWithLogs(1000);
  // Paints left over from showing the page are delivered before the counter starts, or they would
  // be charged to the reload.
  QApplication::processEvents();
  PaintCounter paints(page.get());
  Tasks::spawn(page->load(true));
  settle();
  // Widgets repaint when events are processed, so a repaint asked for by the reload would show up
  // here. The second live request proves that the reload did run.
  QApplication::processEvents();
  EXPECT_EQ(live(), 2);
  EXPECT_EQ(paints.painted, QStringList());
}

}  // namespace
}  // namespace wallet_test
