#include "SupportFixture.h"

#include "base/L.h"
#include "harness/ActiveWindow.h"
#include "harness/AwaitTask.h"
#include "harness/OverTheCap.h"
#include "harness/PaintCounter.h"
#include "shell/DialogHost.h"
#include "shell/RootView.h"
#include "support/NewTicketDialog.h"
#include "support/TicketBubble.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/lists/VirtualGrid.h"
#include "ui/paint/FocusRing.h"

#include "ui/controls/Segmented.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/text/SelectableParagraph.h"
#include "ui/text/TextLabel.h"
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace support_test {
namespace {

ScriptedReply slow(const QByteArray& body, int ms = 300) {
  ScriptedReply reply = ScriptedReply::json(body);
  reply.delay = std::chrono::milliseconds(ms);
  return reply;
}

// --- New ticket -----------------------------------------------------------------------

class NewTicket : public SupportTest {
 protected:
  NewTicketDialog& open() {
    model->showDialog([this] { return new NewTicketDialog(*model, [this] { ++done_; }); }, 480,
                      false);
    dialog_ = buildDialog<NewTicketDialog>();
    return *dialog_;
  }

  NewTicketDialog* dialog_ = nullptr;
  int done_ = 0;
};

TEST_F(NewTicket, OpensEmptyWithMediumPriority) {
  NewTicketDialog& dialog = open();
  EXPECT_EQ(dialog.parts().subject->text(), QString());
  EXPECT_EQ(dialog.parts().message->text(), QString());
  EXPECT_EQ(dialog.parts().level->selection(), u("1"));
  EXPECT_FALSE(dialog.parts().error->parentWidget()->isVisibleTo(&dialog));
}

TEST_F(NewTicket, PrioritySegmentsNameTheLevelAloneUnderTheirLabel) {
  const struct {
    const char* language;
    const char* low;
    const char* medium;
    const char* high;
  } cases[] = {{"zh", "低优先级", "中优先级", "高优先级"},
               {"en", "Low", "Medium", "High"},
               {"ja", "低", "中", "高"}};
  for (const auto& c : cases) {
    L::apply(QString::fromLatin1(c.language));
    NewTicketDialog dialog(*model, {});
    const Segmented::Options& options = dialog.parts().level->options();
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].second, u(c.low)) << c.language;
    EXPECT_EQ(options[1].second, u(c.medium)) << c.language;
    EXPECT_EQ(options[2].second, u(c.high)) << c.language;
  }
  L::apply(QStringLiteral("zh"));
}

TEST_F(NewTicket, SendsWhatWasTypedUntrimmedAndClosesItselfOnSuccess) {
  NewTicketDialog& dialog = open();
  const QString subject = u("  无法连接 ") + QString::number(42) + u("\t");
  const QString message = u("\n第一行\n  第二行  \n");
  dialog.parts().subject->setText(subject);
  dialog.parts().message->setText(message);
  dialog.resize(480, dialog.sizeHint().height());
  dialog.show();
  QApplication::processEvents();
  QMouseEvent press(
      QEvent::MouseButtonRelease, dialog.parts().level->segmentRect(2).center(),
      dialog.parts().level->mapToGlobal(dialog.parts().level->segmentRect(2).center()),
      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog.parts().level, &press);
  EXPECT_EQ(dialog.level(), 2);

  dialog.parts().submit->click();
  settle();
  const QJsonObject body = lastBody(u("POST /v1/tickets/create"));
  EXPECT_EQ(body.value(u("subject")).toString(), subject);
  EXPECT_EQ(body.value(u("message")).toString(), message);
  EXPECT_EQ(body.value(u("level")).toInteger(), 2);
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(model->toast(), u("工单已提交"));
  EXPECT_EQ(done_, 1);
}

TEST_F(NewTicket, ARefusalStaysInTheErrorLineWithEverythingTyped) {
  routes.error(u("POST /v1/tickets/create"), u("请填写主题和内容"), QString());
  NewTicketDialog& dialog = open();
  dialog.parts().submit->click();
  settle();
  EXPECT_EQ(lastBody(u("POST /v1/tickets/create")).value(u("level")).toInteger(), 1);
  EXPECT_EQ(lastBody(u("POST /v1/tickets/create")).value(u("subject")).toString(), QString());
  EXPECT_TRUE(model->dialog().has_value());
  EXPECT_EQ(dialog.error(), u("请填写主题和内容"));
  EXPECT_EQ(dialog.parts().error->text(), u("请填写主题和内容"));
  EXPECT_TRUE(dialog.parts().submit->isEnabled());
  EXPECT_EQ(done_, 0);

  // Then a success: closed, confirmed, reloaded.
  routes.json("POST /v1/tickets/create", "{}");
  dialog.parts().subject->setText(u("主题"));
  dialog.parts().submit->click();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(done_, 1);
}

TEST_F(NewTicket, ASecondPressWhileSendingDoesNothing) {
  routes.set(u("POST /v1/tickets/create"), slow("{}"));
  NewTicketDialog& dialog = open();
  dialog.parts().submit->click();
  EXPECT_TRUE(dialog.busy());
  EXPECT_FALSE(Busy::pressable(dialog.parts().submit));
  Tasks::spawn(dialog.submit());
  settle();
  EXPECT_EQ(count(u("POST /v1/tickets/create")), 1);
}

TEST_F(NewTicket, ExpiredSignInClosesTheFormWithoutAToast) {
  routes.error(u("POST /v1/tickets/create"), u("登录已失效"), u("auth"), 401);
  NewTicketDialog& dialog = open();
  dialog.parts().submit->click();
  settle();
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(model->toast().has_value());
}

TEST_F(NewTicket, ALateSuccessClosesOnlyItsOwnDialog) {
  routes.set(u("POST /v1/tickets/create"), slow("{}"));
  NewTicketDialog& dialog = open();
  dialog.parts().submit->click();
  const QUuid other = model->showDialog([] { return new QWidget; }, 420, false);
  settle();
  ASSERT_TRUE(model->dialog().has_value());
  EXPECT_EQ(model->dialog()->id, other);
  EXPECT_EQ(model->toast(), u("工单已提交"));
  EXPECT_EQ(done_, 1);
}

TEST_F(NewTicket, CancelClosesAtOnce) {
  NewTicketDialog& dialog = open();
  dialog.parts().cancel->click();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_FALSE(model->dialogLocked());
}

// --- Conversation -------------------------------------------------------------------------

const QByteArray kOpen =
    R"({"id":7,"subject":" <b>断线</b> ","level":1,"replied":true,"messages":[)"
    R"({"message":"<i>我的</i> 问题","is_me":true,"created_at":1700000000},)"
    R"({"message":"客服的回答"}]})";

class Conversation : public SupportTest {
 protected:
  // The open ticket of kOpen, closed.
  static QByteArray closedTicket() {
    QByteArray closed = kOpen;
    return closed.replace(R"("replied":true)", R"("replied":true,"closed":true)");
  }
  TicketChat& open(qint64 id = 7) {
    model->showDialog([this, id] { return new TicketChat(*model, id, [this] { ++closed_; }); }, 600,
                      false);
    chat_ = buildDialog<TicketChat>();
    chat_->resize(600, 700);
    chat_->show();
    return *chat_;
  }

  TicketChat* chat_ = nullptr;
  int closed_ = 0;
};

TEST_F(Conversation, LoadingThenTheTicketWithBubblesOnTheirSides) {
  routes.set(u("POST /v1/tickets/get"), slow(kOpen));
  TicketChat& chat = open();
  EXPECT_EQ(chat.parts().title->text(), u("工单详情"));
  EXPECT_FALSE(chat.parts().meta->isVisibleTo(&chat));
  EXPECT_TRUE(chat.parts().placeholder->isVisibleTo(&chat));
  EXPECT_EQ(chat.parts().placeholder->text(), u("正在加载…"));
  EXPECT_FALSE(chat.parts().replyArea->isVisibleTo(&chat));
  settle();

  EXPECT_EQ(lastBody(u("POST /v1/tickets/get")).value(u("id")).toInteger(), 7);
  EXPECT_EQ(chat.parts().title->text(), u("断线"));
  EXPECT_EQ(chat.parts().meta->text(), u("中优先级 · 已回复"));
  EXPECT_FALSE(chat.parts().placeholder->isVisibleTo(&chat));
  const QList<TicketBubble*> bubbles = chat.bubbles();
  ASSERT_EQ(bubbles.size(), 2);
  EXPECT_TRUE(bubbles[0]->mine());
  EXPECT_TRUE(bubbles[0]->label()->text().startsWith(u("我 · ")));
  EXPECT_EQ(bubbles[0]->text()->text(), u("<i>我的</i> 问题"));  // markup as typed
  EXPECT_FALSE(bubbles[1]->mine());                              // is_me absent: support's
  EXPECT_EQ(bubbles[1]->label()->text(), u("客服 · "));
  QApplication::processEvents();
  EXPECT_LT(bubbles[0]->bubble()->geometry().center().x(),
            bubbles[1]->bubble()->geometry().center().x());
  EXPECT_LE(bubbles[0]->bubble()->width(), 400);
  EXPECT_GT(bubbles[1]->bubble()->width(), 60);  // as wide as its text, not a sliver
  EXPECT_TRUE(model->memo<Ticket>(u("ticket.7")).has_value());
}

// Ticket 7 with 1,000 messages, support's and the user's in turn, each
// record ending in more; with extraLines every third one has two more lines.
QByteArray thousandMessages(bool extraLines, const QByteArray& more = {}) {
  QByteArray messages = "[";
  for (int i = 0; i < 1000; ++i) {
    if (i) messages += ',';
    messages += R"({"message":"消息 )" + QByteArray::number(i) +
                (extraLines && i % 3 == 1 ? R"(\n第二行\n第三行)" : "") + R"(","is_me":)" +
                (i % 2 ? "true" : "false") + more + "}";
  }
  return R"({"id":7,"replied":true,"messages":)" + messages + "]}";
}

TEST_F(Conversation, ALongConversationMakesBubblesOnlyInSightAndOpensAtItsEnd) {
  routes.json("POST /v1/tickets/get", thousandMessages(true));
  TicketChat& chat = open();
  settle();
  QApplication::processEvents();
  const QList<TicketBubble*> bubbles = chat.bubbles();
  ASSERT_FALSE(bubbles.isEmpty());
  EXPECT_LT(bubbles.size(), 30);
  EXPECT_EQ(bubbles.last()->text()->text(), u("消息 999"));
  // The newest message is in sight.
  const QRect last = bubbles.last()->geometry().translated(
      bubbles.last()->parentWidget()->mapTo(chat.parts().messages->viewport(), QPoint()));
  EXPECT_TRUE(chat.parts().messages->viewport()->rect().contains(last)) << last.y();
}

TEST_F(Conversation, TheRegularRefreshWithTheSameMessagesRepaintsNoBubble) {
  routes.json("POST /v1/tickets/get", thousandMessages(false, R"(,"created_at":1700000000)"));
  TicketChat& chat = open();
  settle();
  QApplication::processEvents();
  const int asked = count(u("POST /v1/tickets/get"));
  PaintCounter paints(chat.messageList());
  advance(30'000);
  QApplication::processEvents();
  EXPECT_GT(count(u("POST /v1/tickets/get")), asked);
  EXPECT_EQ(paints.painted, QStringList());
}

TEST_F(Conversation, TheCachedCopyShowsAtOnceAndTheCoreIsStillAsked) {
  Ticket cached;
  cached.id = 7;
  cached.subject = u("缓存");
  cached.replied = true;
  model->setMemo(u("ticket.7"), cached);
  routes.set(u("POST /v1/tickets/get"), slow(kOpen));
  TicketChat& chat = open();
  QApplication::processEvents();
  EXPECT_EQ(chat.parts().title->text(), u("缓存"));
  EXPECT_TRUE(chat.parts().replyArea->isVisibleTo(&chat));
  settle();
  EXPECT_EQ(chat.parts().title->text(), u("断线"));
  EXPECT_EQ(count(u("POST /v1/tickets/get")), 1);
}

TEST_F(Conversation, WaitingForSupportLocksTheEditor) {
  routes.json("POST /v1/tickets/get", R"({"id":7,"messages":[]})");
  TicketChat& chat = open();
  settle();
  EXPECT_TRUE(chat.bubbles().isEmpty());
  EXPECT_EQ(chat.key(), u("0|0|false"));
  EXPECT_TRUE(chat.parts().replyArea->isVisibleTo(&chat));
  EXPECT_FALSE(chat.parts().editor->isEnabled());
  EXPECT_FALSE(chat.parts().send->isEnabled());
  EXPECT_EQ(chat.placeholder(), u("请等待技术支持回复"));
  EXPECT_EQ(chat.parts().editor->placeholder(), u("请等待技术支持回复"));
}

TEST_F(Conversation, SendsTheReplyAsTypedAndEmptiesTheEditor) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  settle();
  EXPECT_EQ(chat.placeholder(), L::translate(u("输入补充说明，Ctrl + Enter 发送")));
  chat.setReply(u(" \n  "));
  EXPECT_FALSE(chat.parts().send->isEnabled());
  const QString reply = u("  补充：") + QString::number(3) + u(" 次\n");
  chat.setReply(reply);
  ASSERT_TRUE(chat.parts().send->isEnabled());
  chat.parts().send->click();
  EXPECT_TRUE(chat.sending());
  EXPECT_FALSE(Busy::pressable(chat.parts().send));
  settle();
  EXPECT_EQ(lastBody(u("POST /v1/tickets/reply")).value(u("message")).toString(), reply);
  EXPECT_EQ(lastBody(u("POST /v1/tickets/reply")).value(u("id")).toInteger(), 7);
  EXPECT_EQ(chat.reply(), QString());
  EXPECT_EQ(chat.parts().editor->text(), QString());
  EXPECT_FALSE(chat.sending());
  EXPECT_EQ(count(u("POST /v1/tickets/get")), 2);
}

TEST_F(Conversation, CtrlReturnSendsOnlyWhileSendingIsPossible) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  settle();
  chat.activateWindow();
  chat.parts().editor->editor()->setFocus();
  ASSERT_TRUE(
      waitUntil([&] { return QApplication::focusWidget() == chat.parts().editor->editor(); }));
  const auto press = [&] {
    QTest::keyClick(chat.parts().editor->editor(), Qt::Key_Return, Qt::ControlModifier);
    settle();
  };
  press();
  EXPECT_EQ(count(u("POST /v1/tickets/reply")), 0);
  chat.setReply(u("好的"));
  press();
  EXPECT_EQ(count(u("POST /v1/tickets/reply")), 1);
  EXPECT_FALSE(chat.parts().editor->text().contains(QLatin1Char('\n')));
}

TEST_F(Conversation, FailuresOfSendAndCloseStayInTheErrorLineWhateverTheirKind) {
  routes.json("POST /v1/tickets/get", kOpen);
  routes.error(u("POST /v1/tickets/reply"), u("登录已失效"), u("auth"), 401);
  TicketChat& chat = open();
  settle();
  chat.setReply(u("补充"));
  Tasks::spawn(chat.send());
  settle();
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_EQ(chat.error(), u("登录已失效"));
  EXPECT_TRUE(chat.parts().error->parentWidget()->isVisibleTo(&chat));
  EXPECT_EQ(chat.reply(), u("补充"));
  EXPECT_FALSE(chat.sending());

  routes.error(u("POST /v1/tickets/close"), u("工单不存在"), QString(), 404);
  Tasks::spawn(chat.closeTicket());
  settle();
  EXPECT_EQ(chat.error(), u("工单不存在"));
  EXPECT_FALSE(chat.closing());

  advance(30'000);  // a good load clears the line
  EXPECT_FALSE(chat.error());
}

TEST_F(Conversation, ClosingTheTicketKeepsTheDialogAndStopsTheRefresh) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  settle();
  EXPECT_TRUE(chat.refreshing());
  routes.json("POST /v1/tickets/get", closedTicket());
  chat.parts().closeTicket->click();
  EXPECT_FALSE(Busy::pressable(chat.parts().closeTicket));
  settle();
  EXPECT_EQ(lastBody(u("POST /v1/tickets/close")).value(u("id")).toInteger(), 7);
  EXPECT_EQ(model->toast(), u("工单已关闭"));
  EXPECT_TRUE(model->dialog().has_value());
  EXPECT_FALSE(chat.parts().replyArea->isVisibleTo(&chat));
  EXPECT_TRUE(chat.parts().closedNotice->isVisibleTo(&chat));
  EXPECT_FALSE(chat.refreshing());
  const int asked = count(u("POST /v1/tickets/get"));
  advance(90'000);
  EXPECT_EQ(count(u("POST /v1/tickets/get")), asked);
}

// The user came to write: the editor takes the focus once the first load has
// opened it, and only then; a refresh later leaves the focus where the user
// put it.
TEST_F(Conversation, TheEditorTakesTheFocusOnceTheFirstLoadOpensIt) {
  routes.set(u("POST /v1/tickets/get"), slow(kOpen));
  TicketChat& chat = open();
  QApplication::setActiveWindow(&chat);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));
  QPlainTextEdit* editor = chat.parts().editor->editor();
  EXPECT_NE(QApplication::focusWidget(), editor);
  settle();
  ASSERT_TRUE(chat.parts().editor->isEnabled());
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));

  chat.parts().close->setFocus(Qt::TabFocusReason);
  advance(30'000);
  EXPECT_EQ(QApplication::focusWidget(), chat.parts().close);
}

// Closing the ticket takes its button away with the reply area: the focus
// goes to the dialog's close button, never into a message's text.
TEST_F(Conversation, AfterClosingTheTicketTheFocusIsOnTheCloseButton) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  QApplication::setActiveWindow(&chat);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));
  settle();
  routes.json("POST /v1/tickets/get", closedTicket());
  chat.parts().closeTicket->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == chat.parts().closeTicket; }));
  QTest::keyClick(chat.parts().closeTicket, Qt::Key_Space);
  settle();
  ASSERT_FALSE(chat.parts().replyArea->isVisibleTo(&chat));
  EXPECT_EQ(QApplication::focusWidget(), chat.parts().close);
}

// In the smallest window the message list gives way, down to its floor,
// before the dialog itself scrolls: "发送" stays in view. A tall window gives
// the list its full height again.
TEST_F(Conversation, TheSmallestWindowKeepsSendInViewWithoutScrollingTheDialog) {
  routes.json("POST /v1/tickets/get", kOpen);
  RootView root(*model);
  root.resize(760, 560);
  root.show();
  model->showDialog([this] { return new TicketChat(*model, 7, [] {}); }, 600, false);
  settle();
  DialogHost& host = *root.dialogHost();
  auto* chat = qobject_cast<TicketChat*>(host.dialogView());
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->parts().replyArea->isVisible());
  QScrollBar* outer = host.scrollArea()->verticalScrollBar();
  EXPECT_EQ(outer->maximum(), 0);
  const QWidget* viewport = host.scrollArea()->viewport();
  const QRect send(chat->parts().send->mapTo(viewport, QPoint(0, 0)), chat->parts().send->size());
  EXPECT_TRUE(viewport->rect().contains(send));
  const int small = chat->parts().messages->height();
  EXPECT_GE(small, 200);
  EXPECT_LT(small, 340);

  root.resize(760, 1000);
  settle();
  EXPECT_EQ(outer->maximum(), 0);
  EXPECT_GT(chat->parts().messages->height(), small);
}

// A ticket opened from the list with Return: Tab goes round the dialog's
// controls and never stops on a message, and Esc gives the focus back to the
// list.
TEST_F(Conversation, OpenedFromTheListTabSkipsTheMessagesAndEscReturnsToTheList) {
  routes.json("GET /v1/tickets", R"([{"id":7,"subject":"断线","replied":true}])");
  routes.json("POST /v1/tickets/get", kOpen);
  RootView root(*model);
  root.resize(980, 660);
  root.show();
  QApplication::setActiveWindow(&root);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
  model->push([this] { return new TicketsPage(*model); });
  settle();
  auto* page = root.findChild<TicketsPage*>();
  ASSERT_NE(page, nullptr);
  QWidget* list = page->grid();
  list->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Return);
  settle();
  auto* chat = qobject_cast<TicketChat*>(root.dialogHost()->dialogView());
  ASSERT_NE(chat, nullptr);
  ASSERT_EQ(chat->bubbles().size(), 2);
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (TicketBubble* bubble : chat->bubbles()) {
      EXPECT_FALSE(bubble->isAncestorOf(QApplication::focusWidget())) << "Tab " << i;
    }
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(QApplication::focusWidget(), list);
}

// A closed ticket is there to be read. While it loads, the dialog holds the
// focus on its close button, a control that says what it is; once the
// conversation shows, the keyboard is on its newest message. Never on the
// dialog's nameless view.
TEST_F(Conversation, AClosedTicketOpensOnItsCloseButtonThenItsNewestMessage) {
  Accessibility::install();
  routes.set(u("POST /v1/tickets/get"), slow(closedTicket()));
  RootView root(*model);
  ASSERT_TRUE(showActive(root, {980, 660}));
  model->showDialog([this] { return new TicketChat(*model, 7, [] {}); }, 600, false);
  QApplication::processEvents();
  auto* chat = qobject_cast<TicketChat*>(root.dialogHost()->dialogView());
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->parts().placeholder->isVisibleTo(chat)) << "still loading";
  EXPECT_EQ(QApplication::focusWidget(), chat->parts().close);
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(chat->parts().close);
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->text(QAccessible::Name).isEmpty());

  settle();
  VirtualGrid* messages = chat->messageList();
  ASSERT_EQ(messages->count(), 2);
  EXPECT_EQ(QApplication::focusWidget(), messages);
  EXPECT_EQ(messages->currentIndex(), 1);

  // Opened again, the copy read before shows at once, and so does the focus
  // on its newest message.
  model->dismissDialog();
  settle();
  model->showDialog([this] { return new TicketChat(*model, 7, [] {}); }, 600, false);
  QApplication::processEvents();
  chat = qobject_cast<TicketChat*>(root.dialogHost()->dialogView());
  ASSERT_NE(chat, nullptr);
  ASSERT_EQ(chat->messageList()->count(), 2) << "the cached copy";
  EXPECT_EQ(QApplication::focusWidget(), chat->messageList());
  EXPECT_EQ(chat->messageList()->currentIndex(), 1);
  settle();
}

// A closed ticket's conversation has buttons and messages but no field:
// Tab and Shift+Tab still go round the dialog, never to the page behind it.
TEST_F(Conversation, InAClosedTicketTabStaysInTheDialog) {
  routes.json("POST /v1/tickets/get", closedTicket());
  RootView root(*model);
  root.resize(980, 660);
  root.show();
  QApplication::setActiveWindow(&root);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
  model->showDialog([this] { return new TicketChat(*model, 7, [] {}); }, 600, false);
  settle();
  auto* chat = qobject_cast<TicketChat*>(root.dialogHost()->dialogView());
  ASSERT_NE(chat, nullptr);
  ASSERT_FALSE(chat->parts().replyArea->isVisibleTo(chat));
  // Every stop on the way counts: a detour that the dialog pulls back at
  // once is still heard.
  QStringList escapes;
  QSet<QWidget*> reached;
  const QMetaObject::Connection watch =
      QObject::connect(qApp, &QApplication::focusChanged, chat, [&](QWidget*, QWidget* now) {
        reached.insert(now);
        if (!now || !(now == chat || chat->isAncestorOf(now)))
          escapes << QString::fromLatin1(now ? now->metaObject()->className() : "nothing");
      });
  for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), key);
  }
  QObject::disconnect(watch);
  EXPECT_TRUE(escapes.isEmpty()) << escapes.join(QStringLiteral(", ")).toStdString();
  EXPECT_GE(reached.size(), 2) << "the close button and the messages";
}

TEST_F(Conversation, RefreshesEvery30SecondsWhileOpen) {
  routes.json("POST /v1/tickets/get", kOpen);
  open();
  settle();
  advance(30'000);
  advance(30'000);
  EXPECT_EQ(count(u("POST /v1/tickets/get")), 3);
}

TEST_F(Conversation, AFailedFirstLoadSaysWhyInsteadOfLoadingForEver) {
  routes.error(u("POST /v1/tickets/get"), u("核心没有响应，请稍后再试"), QString(), 500);
  TicketChat& chat = open();
  settle();
  EXPECT_TRUE(chat.parts().placeholder->isVisibleTo(&chat));
  EXPECT_EQ(chat.parts().placeholder->text(), u("核心没有响应，请稍后再试"));
  routes.json("POST /v1/tickets/get", kOpen);
  advance(30'000);
  EXPECT_FALSE(chat.parts().placeholder->isVisibleTo(&chat));
  EXPECT_FALSE(chat.error());

  // Once a ticket shows, a failed refresh leaves no trace.
  routes.error(u("POST /v1/tickets/get"), u("核心没有响应，请稍后再试"), QString(), 500);
  advance(30'000);
  EXPECT_FALSE(chat.error());
  EXPECT_EQ(chat.bubbles().size(), 2);
}

// A conversation that grows past the core link's reply cap while it is
// open: the copy shown stays, with its reply box and "关闭工单", under a line
// that says newer messages are too large to load; the timer asks no more.
// Opening it again shows the same at once, and asks once.
TEST_F(Conversation, AConversationThatGrowsOverTheCapKeepsTheCopyShownAndSaysSo) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  settle();
  ASSERT_EQ(chat.bubbles().size(), 2);
  routes.set(u("POST /v1/tickets/get"), overTheCap());
  advance(30'000);
  EXPECT_TRUE(chat.tooLarge());
  EXPECT_FALSE(chat.error()) << "not a failure";
  const auto keepsTheCopy = [&](TicketChat& shown) {
    ASSERT_TRUE(shown.ticket()) << "the copy shown stays";
    EXPECT_EQ(shown.bubbles().size(), 2);
    EXPECT_EQ(shown.parts().title->text(), u("断线"));
    EXPECT_FALSE(shown.parts().placeholder->isVisibleTo(&shown));
    EXPECT_TRUE(shown.parts().newerTooLarge->isVisibleTo(&shown));
    EXPECT_EQ(shown.parts().newerTooLarge->text(), u("较新的消息太大，无法在这里加载。"));
    // A stop of the keyboard's that says so to a reader, while one listens.
    Accessibility::listenForTesting([](QAccessibleEvent*) {});
    EXPECT_EQ(shown.parts().newerTooLarge->focusPolicy(), Qt::TabFocus);
    Accessibility::listenForTesting({});
    EXPECT_EQ(shown.parts().newerTooLarge->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(shown.parts().newerTooLarge->accessibleName(), u("较新的消息太大，无法在这里加载。"));
    EXPECT_TRUE(shown.parts().replyArea->isVisibleTo(&shown));
    EXPECT_TRUE(shown.parts().closeTicket->isVisibleTo(&shown));
    EXPECT_TRUE(shown.parts().close->isVisibleTo(&shown));
    EXPECT_FALSE(shown.refreshing());
  };
  keepsTheCopy(chat);
  for (int tick = 0; tick < 3; ++tick) advance(30'000);
  EXPECT_EQ(count(u("POST /v1/tickets/get")), 2) << "the timer reads it no more";

  model->closeDialog(model->dialog()->id);
  settle();
  TicketChat& again = open();
  EXPECT_EQ(again.bubbles().size(), 2) << "the cached copy at once";
  settle();
  keepsTheCopy(again);
  for (int tick = 0; tick < 3; ++tick) advance(30'000);
  EXPECT_EQ(count(u("POST /v1/tickets/get")), 3) << "once for the new opening";
}

// Opened when the conversation is already too large, with no copy to show:
// the dialog keeps its title and its close button, and says why there is
// nothing to read in its own words.
TEST_F(Conversation, AConversationTooLargeWhenOpenedKeepsTheTitleAndTheCloseButton) {
  routes.set(u("POST /v1/tickets/get"), overTheCap());
  TicketChat& chat = open();
  settle();
  EXPECT_TRUE(chat.tooLarge());
  EXPECT_FALSE(chat.ticket());
  EXPECT_TRUE(chat.parts().title->isVisibleTo(&chat));
  EXPECT_EQ(chat.parts().title->text(), u("工单详情"));
  EXPECT_TRUE(chat.parts().close->isVisibleTo(&chat));
  EXPECT_TRUE(chat.parts().placeholder->isVisibleTo(&chat));
  EXPECT_EQ(chat.parts().placeholder->text(), u("工单对话太大，无法在这里显示。"));
  EXPECT_FALSE(chat.parts().newerTooLarge->isVisibleTo(&chat));
  EXPECT_FALSE(chat.parts().replyArea->isVisibleTo(&chat));
  chat.parts().close->click();
  EXPECT_FALSE(model->dialog().has_value());
}

TEST_F(Conversation, ExpiredSignInOnLoadClosesTheDialogAndSignsOut) {
  routes.error(u("POST /v1/tickets/get"), u("登录已失效"), u("auth"), 401);
  open();
  settle();
  EXPECT_FALSE(model->dialog().has_value());
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
  EXPECT_EQ(closed_, 1);
}

// A reload's answer has come and is being kept (its unchanged messages take
// the storage of those shown) on the core link's pool when the sign-in ends:
// the next hand-back of a worker after the answer's own is the keep's. The
// conversation stays alive here, as it does in the program until its
// deletion comes round, after the hand-back.
class ConversationKeptPastTheSignIn : public Conversation,
                                      public ::testing::WithParamInterface<SignInEnding> {};

TEST_P(ConversationKeptPastTheSignIn, TheOldUsersTicketStaysOutOfTheNextSignIn) {
  routes.json("POST /v1/tickets/get", kOpen);
  TicketChat& chat = open();
  settle();
  ASSERT_EQ(chat.bubbles().size(), 2);
  routes.json("POST /v1/tickets/get",
              R"({"id":7,"subject":"断线","replied":true,"messages":[)"
              R"({"message":"<i>我的</i> 问题","is_me":true,"created_at":1700000000},)"
              R"({"message":"客服的回答"},{"message":"还是断线","is_me":true}]})");
  const int asked = mark();
  BeforeResume keepEnds(2, [&] {
    EXPECT_EQ(since(asked), QStringList{u("POST /v1/tickets/get")});
    endSignIn(GetParam());
  });
  awaitTask(chat.load());
  ASSERT_TRUE(keepEnds.acted());
  EXPECT_FALSE(model->hasMemo(u("ticket.7")));
  EXPECT_EQ(chat.bubbles().size(), 2);

  // The next user's ticket 7 opens loading, not with the old conversation.
  if (GetParam() != SignInEnding::newSignIn) run(model->showMain());
  ASSERT_EQ(model->phase(), AppModel::Phase::main);
  routes.set(u("POST /v1/tickets/get"), slow(R"({"id":7,"subject":"发票","messages":[]})"));
  TicketChat& next = open();
  QApplication::processEvents();
  EXPECT_EQ(next.parts().title->text(), u("工单详情"));
  EXPECT_EQ(next.parts().placeholder->text(), u("正在加载…"));
  EXPECT_TRUE(next.bubbles().isEmpty());
  settle();
  EXPECT_EQ(next.parts().title->text(), u("发票"));
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, ConversationKeptPastTheSignIn,
                         ::testing::Values(SignInEnding::signOut, SignInEnding::expired,
                                           SignInEnding::newSignIn),
                         ::testing::PrintToStringParamName());

TEST_F(Conversation, EveryWayOfLeavingRunsOnClosedOnceAndStopsTheTimer) {
  routes.json("POST /v1/tickets/get", kOpen);
  {
    TicketChat& chat = open();
    settle();
    chat.parts().close->click();
    EXPECT_FALSE(model->dialog().has_value());
    EXPECT_FALSE(chat.refreshing());
    EXPECT_EQ(closed_, 1);
  }
  {
    TicketChat& chat = open();
    settle();
    model->showDialog([] { return new QWidget; }, 420, false);  // replaced
    EXPECT_FALSE(chat.refreshing());
    EXPECT_EQ(closed_, 2);
    model->dismissDialog();
    EXPECT_EQ(closed_, 2);
  }
  open();
  settle();
  model->dismissDialog();  // Esc
  model->dismissDialog();
  EXPECT_EQ(closed_, 3);
  const int asked = count(u("POST /v1/tickets/get"));
  advance(60'000);
  EXPECT_EQ(count(u("POST /v1/tickets/get")), asked);
}

TEST_F(Conversation, TheListFollowsItsNewestMessage) {
  QByteArray many = R"({"id":7,"replied":true,"messages":[)";
  for (int i = 0; i < 30; ++i) {
    many += (i ? "," : "") + QByteArray(R"({"message":"第 )") + QByteArray::number(i) +
            R"( 条消息","created_at":)" + QByteArray::number(1700000000 + i) + "}";
  }
  many += "]}";
  routes.json("POST /v1/tickets/get", many);
  TicketChat& chat = open();
  settle();
  QScrollBar* bar = chat.parts().messages->verticalScrollBar();
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
}

// Ticket 7 with `count` messages of support's, the first 280 narrow letters
// on three lines or so, and after them the extra ones as given.
QByteArray conversation(int count, const QList<QByteArray>& extra = {}) {
  QByteArray messages = "[";
  const QByteArray narrow(280, 'i');
  for (int i = 0; i < count; ++i) {
    const QByteArray text = i == 0 ? narrow : "第 " + QByteArray::number(i) + " 条";
    messages += (i ? "," : "") + QByteArray(R"({"message":")") + text + R"(","created_at":)" +
                QByteArray::number(1700000000 + i) + "}";
  }
  for (const QByteArray& message : extra) messages += "," + message;
  return R"({"id":7,"replied":true,"messages":)" + messages + "]}";
}

// Where the last bubble in use lies in the message list's viewport.
QRect lastBubbleInView(const TicketChat& chat) {
  const TicketBubble* last = chat.bubbles().last();
  return QRect(last->mapTo(chat.parts().messages->viewport(), QPoint(0, 0)), last->size());
}

// A new message taller than its kind's estimate grows the list while the
// view slides to its end: the slide ends at the end as it is then.
TEST_F(Conversation, AfterSendingTheNewMessageIsWhollyInSight) {
  routes.json("POST /v1/tickets/get", conversation(30));
  TicketChat& chat = open();
  settle();
  QScrollBar* bar = chat.parts().messages->verticalScrollBar();
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

  // The reply is of the first message's kind by its length (a line per 28
  // characters or line feed), so it takes that one's height as its estimate,
  // yet it has eleven lines: it grows when it is measured in sight.
  const QByteArray reply = QByteArray("回复") + QByteArray("\\n行").repeated(10);
  routes.json("POST /v1/tickets/reply", "true");
  routes.json("POST /v1/tickets/get",
              conversation(30, {R"({"message":")" + reply + R"(","created_at":1800000000})"}));
  chat.setReply(u("回复"));
  chat.parts().send->click();
  settle();
  ASSERT_EQ(chat.ticket()->messages->size(), 31);
  QApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] {
    return chat.bubbles().last()->text()->text().startsWith(u("回复")) &&
           chat.parts().messages->viewport()->rect().contains(lastBubbleInView(chat));
  }, 2000)) << lastBubbleInView(chat).bottom() << " " << bar->value() << "/" << bar->maximum();
  // and stays there once the slide is over.
  waitUntil([] { return false; }, 400);
  EXPECT_TRUE(chat.parts().messages->viewport()->rect().contains(lastBubbleInView(chat)))
      << lastBubbleInView(chat).bottom() << " " << bar->value() << "/" << bar->maximum();
}

// Sending locks the editor until support answers, and empties "发送": the
// keyboard goes on from the message just sent, wholly in sight and ringed,
// whether the reply went by Ctrl+Return or by "发送" itself.
TEST_F(Conversation, AfterSendingTheFocusIsOnTheNewMessageInSight) {
  const struct {
    const char* how;
    bool byButton;
  } cases[] = {{"Ctrl+Return in the editor", false}, {"Space on 发送", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    routes.json("POST /v1/tickets/get", conversation(30));
    TicketChat& chat = open();
    QApplication::setActiveWindow(&chat);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chat));
    settle();
    QPlainTextEdit* editor = chat.parts().editor->editor();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));
    routes.json("POST /v1/tickets/reply", "true");
    QByteArray sent =
        conversation(30, {R"({"message":"回复","is_me":true,"created_at":1800000000})"});
    sent.replace(R"("replied":true)", R"("replied":false)");
    routes.json("POST /v1/tickets/get", sent);
    // From the pointer's mode: the keys below are what turn the ring on.
    QTest::mouseClick(chat.parts().title, Qt::LeftButton);
    ASSERT_FALSE(FocusRing::keyboardMode());
    QTest::keyClicks(editor, u("ok"));
    ASSERT_EQ(chat.reply(), u("ok"));
    QWidget* from = c.byButton ? static_cast<QWidget*>(chat.parts().send) : editor;
    from->setFocus(Qt::TabFocusReason);
    QStringList detours;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, &chat, [&](QWidget*, QWidget* now) {
          detours << QString::fromLatin1(now ? now->metaObject()->className() : "nothing");
        });
    if (c.byButton) {
      QTest::keyClick(from, Qt::Key_Space);
    } else {
      QTest::keyClick(from, Qt::Key_Return, Qt::ControlModifier);
    }
    settle();
    QObject::disconnect(watch);
    ASSERT_EQ(count(u("POST /v1/tickets/reply")), c.byButton ? 2 : 1);
    ASSERT_FALSE(chat.parts().editor->isEnabled());
    VirtualGrid* list = chat.messageList();
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(detours.size(), 1) << "straight to the list: " << detours.join(QStringLiteral(", ")).toStdString();
    const qsizetype newest = list->count() - 1;
    EXPECT_EQ(list->currentIndex(), newest);
    const QWidget* viewport = chat.parts().messages->viewport();
    EXPECT_TRUE(waitUntil([&] {
      const QWidget* cell = list->cellAt(newest);
      return cell && list->ringAt(newest) &&
             viewport->rect().contains(QRect(cell->mapTo(viewport, QPoint()), cell->size()));
    }, 2000)) << "the new message and its ring in sight";
  }
}

// The list jumps to its end only when what it shows at the end changes: a
// reload with the same messages leaves the user where they scrolled to, a
// reply of support's brings them to it.
TEST_F(Conversation, TheListJumpsToItsEndOnlyWhenItsKeyChanges) {
  routes.json("POST /v1/tickets/get", conversation(30));
  TicketChat& chat = open();
  settle();
  QScrollBar* bar = chat.parts().messages->verticalScrollBar();
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
  bar->setValue(bar->maximum() / 2);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  const int scrolled = bar->value();
  advance(30'000);
  waitUntil([] { return false; }, 400);
  EXPECT_EQ(bar->value(), scrolled) << "the same messages: the view stays";

  routes.json("POST /v1/tickets/get",
              conversation(30, {R"({"message":"客服的回答\n第二行","created_at":1800000000})"}));
  advance(30'000);
  ASSERT_TRUE(waitUntil([&] {
    return bar->value() == bar->maximum() &&
           chat.parts().messages->viewport()->rect().contains(lastBubbleInView(chat));
  }, 2000)) << bar->value() << "/" << bar->maximum();
  EXPECT_EQ(chat.bubbles().last()->text()->text(), u("客服的回答\n第二行"));
}

}  // namespace
}  // namespace support_test
