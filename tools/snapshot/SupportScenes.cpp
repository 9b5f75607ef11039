// Scenes of support: the ticket list, the new-ticket form, a conversation,
// the notices with a notice open, and the live-chat panel before its page
// arrives. The pages load through a model over a stand-in core (a SceneWorld);
// each scene loads before it is drawn, so the picture shows the answer.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "base/L.h"
#include "model/AppModel.h"
#include "support/NewTicketDialog.h"
#include "support/NoticeDialog.h"
#include "support/NoticesPage.h"
#include "support/TicketChat.h"
#include "support/TicketsPage.h"
#include "support/panel/ChatPanelView.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"

#include <QVBoxLayout>

#include <memory>

using SceneSupport::sized;

namespace {

// The width is used twice, for the content and for the frame around it, so the two can't drift
// apart.
constexpr int kPageWidth = 760;
constexpr int kPageHeight = 600;

// Covers the three levels and the mixes of closed and replied. The first ticket has tags, an
// entity and a line break in its texts, to show how a list row copes with them. In a raw string
// \r\n stays as written and becomes a line break when the JSON is read.
const QByteArray kTickets =
    R"([{"id":103,"subject":"订阅更新后<b>日本节点</b>连不上<br/>（换过网络）&amp; 测速超时","level":2,)"
    R"("replied":true,"updated_at":1765900000,"preview":"您好，请先在设置里\r\n更新节点列表"},)"
    R"({"id":102,"subject":"测试工单","level":1,"closed":true,"updated_at":1765000000,"preview":"不小心提交的"},)"
    R"({"id":101,"subject":"发票抬头怎么修改？","level":0,"closed":true,"replied":true,"updated_at":1764000000,)"
    R"("preview":"已在账户页修改，谢谢"}])";

// The scenes for a waiting and a closed ticket edit this text by searching for "replied":true,
// spelled without a space. It must occur exactly once here; if it were missing, the replacement
// would change nothing and give no error.
const QByteArray kConversation =
    R"({"id":103,"subject":"订阅更新后<b>日本节点</b>连不上","level":2,"replied":true,"messages":[)"
    R"({"message":"更新订阅以后日本的节点都连不上，日志里有 <error> timeout 字样。\n换过 Wi-Fi 和 4G 都一样。",)"
    R"("is_me":true,"created_at":1765700000},)"
    R"({"message":"您好，请先在设置里更新节点列表，再试一次延迟测试。如果仍然超时，请把日志导出发给我们。",)"
    R"("created_at":1765900000}]})";

// Newest first, and the order matters: one scene opens index 1, which is id 2, and another opens
// the first, which is id 3 with its coloured text and link. Id 2 was updated a day after it was
// created, and id 1 has lines but no content.
const QByteArray kNotices =
    R"([{"id":3,"title":"春季优惠：<b>全部套餐 8 折</b>","content":"<p>即日起至 <b>4 月 30 日</b>，购买任意套餐享 )"
    R"(<span style=\"color:#e5484d\">8 折</span>优惠。</p><p>结账时输入优惠码 <b>SPRING20</b> 即可。详情见 )"
    R"(<a href=\"https://example.com/promo\">活动页面</a>。</p>","lines":["即日起至 4 月 30 日，购买任意套餐享 8 折优惠。"],)"
    R"("created_at":1765929600},)"
    R"({"id":2,"title":"节点维护通知","lines":["以下节点将于本周六 02:00–04:00 进行维护：","<b>美国 02</b>、德国 01"],)"
    R"("content":"<p>以下节点将于本周六 02:00–04:00 进行维护：</p><ul><li>美国 02</li><li>德国 01</li></ul>",)"
    R"("created_at":1765584000,"updated_at":1765670400},)"
    R"({"id":1,"title":"欢迎使用","lines":["感谢选择我们的服务。","遇到问题可以在「工单」中联系客服。"],"created_at":1764547200}])";

std::unique_ptr<SceneWorld> signedIn() {
  auto world = std::make_unique<SceneWorld>();
  // The cached variants answer null so that what a page shows comes from the plain paths, which
  // scenes can replace after sign-in.
  world->set("GET /v1/tickets?cached=1", "null");
  world->set("GET /v1/tickets", kTickets);
  // The key carries no ticket id, so a scene changes the conversation by setting this one answer
  // again.
  world->set("POST /v1/tickets/get", kConversation);
  world->set("GET /v1/notices?cached=1", "null");
  world->set("GET /v1/notices", kNotices);
  world->signIn();
  return world;
}

// The content with its world in tow. The world is the frame's first child,
// so it goes first: its last answers reach a page that is still whole.
QWidget* holding(std::unique_ptr<SceneWorld> world, QWidget* content) {
  auto* frame = new QWidget;
  // From here the frame owns the world. Qt deletes children in the order they were added, so this
  // line must stay ahead of addWidget(), which makes the content a child too.
  world.release()->setParent(frame);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  return frame;
}

// A page at the size of the window's content.
QWidget* page(std::unique_ptr<SceneWorld> world, QWidget* content) {
  content->setFixedSize(kPageWidth, kPageHeight);
  return sized(holding(std::move(world), content), kPageWidth);
}

// A dialog's view on the dialog surface at the width it was opened with.
QWidget* dialog(std::unique_ptr<SceneWorld> world, QWidget* content) {
  // Read before the next line moves the world away; after that the pointer is empty.
  const int width = int(world->model().dialogWidth());
  return SceneSupport::dialog(holding(std::move(world), content), width);
}

// The open dialog, built as the dialog host builds it.
QWidget* dialog(std::unique_ptr<SceneWorld> world) {
  // Likewise fetched before the move. Scenes that have already filled in or loaded the view pass
  // it to the other overload themselves.
  QWidget* content = world->model().dialog()->view();
  return dialog(std::move(world), content);
}

SceneRegistration tickets{QStringLiteral("support-tickets"), [] {
                            auto world = signedIn();
                            auto* view = new TicketsPage(world->model());
                            // run() takes the load to its end before the page is framed, so the
                            // list is drawn with its tickets.
                            world->run(view->load(true));
                            return page(std::move(world), view);
                          }};

SceneRegistration noTickets{QStringLiteral("support-tickets-empty"), [] {
                              auto world = signedIn();
                              // An empty list is an answer, unlike the null of the cached path,
                              // and brings up the page's empty state.
                              world->set("GET /v1/tickets", "[]");
                              auto* view = new TicketsPage(world->model());
                              world->run(view->load(true));
                              return page(std::move(world), view);
                            }};

SceneRegistration failedTickets{
    QStringLiteral("support-tickets-failed"), [] {
      auto world = signedIn();
      // Status 500 makes the load fail, and the text is the message that comes with it.
      world->set("GET /v1/tickets", R"({"error":"核心没有响应，请稍后再试","kind":""})", 500);
      auto* view = new TicketsPage(world->model());
      world->run(view->load(true));
      return page(std::move(world), view);
    }};

SceneRegistration newTicket{QStringLiteral("support-new-ticket-dialog"), [] {
                              auto world = signedIn();
                              AppModel* m = &world->model();
                              // The factory keeps a copy of the pointer and not a reference to the
                              // local, so it stays good if it is run after this lambda has
                              // returned. The model itself lives as long as the world. The 480
                              // comes back through dialogWidth() when the view is framed.
                              m->showDialog([m] { return new NewTicketDialog(*m, [] {}); }, 480,
                                            false);
                              return dialog(std::move(world));
                            }};

SceneRegistration refusedTicket{
    QStringLiteral("support-new-ticket-refused"), [] {
      auto world = signedIn();
      world->set("POST /v1/tickets/create", R"({"error":"请填写主题和内容","kind":""})", 400);
      AppModel* m = &world->model();
      m->showDialog([m] { return new NewTicketDialog(*m, [] {}); }, 480, false);
      QWidget* content = m->dialog()->view();
      // The cast is unchecked and holds because the factory above makes a NewTicketDialog; change
      // one and the other must follow.
      auto* form = static_cast<NewTicketDialog*>(content);
      // Only the subject is filled in, which fits the refusal that asks for subject and content.
      form->parts().subject->setText(QStringLiteral("无法连接"));
      // The submit runs to its end first, so the picture has the error in it. The same view is
      // then passed on, since a new form would have neither the text nor the error.
      world->run(form->submit());
      return dialog(std::move(world), content);
    }};

// A conversation as it shows once the ticket has come.
QWidget* conversation(const QByteArray& ticket) {
  auto world = signedIn();
  // Replaces the conversation from signedIn(), which lets one function draw the open, waiting and
  // closed tickets.
  world->set("POST /v1/tickets/get", ticket);
  AppModel* m = &world->model();
  m->showDialog([m] { return new TicketChat(*m, 103, [] {}); }, 600, false);
  QWidget* content = m->dialog()->view();
  // The id given to the chat is the 103 of kConversation, and the load ends before the view is
  // framed.
  world->run(static_cast<TicketChat*>(content)->load());
  return dialog(std::move(world), content);
}

SceneRegistration chat{QStringLiteral("support-ticket-conversation"),
                       [] { return conversation(kConversation); }};

// In the narrowest window the messages give up room before the dialog
// scrolls, so that "发送" stays in sight.
SceneRegistration chatNarrow{QStringLiteral("support-ticket-conversation-narrow"), [] {
  auto world = signedIn();
  world->set("POST /v1/tickets/get", kConversation);
  AppModel* m = &world->model();
  m->showDialog([m] { return new TicketChat(*m, 103, [] {}); }, 600, false);
  // Loaded while the dialog is open on the model; the window built next at kNarrowest then shows
  // that dialog over its content. conversation() can't serve here because it frames the dialog
  // without a window.
  world->run(static_cast<TicketChat*>(m->dialog()->view())->load());
  return SceneWorldData::window(std::move(world), SceneWorldData::kNarrowest);
}};

SceneRegistration waiting{QStringLiteral("support-ticket-waiting"), [] {
                            // A copy, so the edit leaves kConversation as it is for the other
                            // scenes.
                            QByteArray ticket = kConversation;
                            ticket.replace(R"("replied":true)", R"("replied":false)");
                            return conversation(ticket);
                          }};

SceneRegistration closed{QStringLiteral("support-ticket-closed"), [] {
                           QByteArray ticket = kConversation;
                           // The sample has no "closed" key, so the replacement adds one behind
                           // "replied", which stays true.
                           ticket.replace(R"("replied":true)", R"("replied":true,"closed":true)");
                           return conversation(ticket);
                         }};

SceneRegistration notices{QStringLiteral("support-notices"), [] {
                            auto world = signedIn();
                            auto* view = new NoticesPage(world->model());
                            world->run(view->load());
                            // Opening a notice is what marks it read. It opens a dialog as well,
                            // which the next line puts away so that the list is left with its
                            // marks.
                            view->open(view->notices()->at(1));  // one read, two unread
                            world->model().dismissDialog();
                            return page(std::move(world), view);
                          }};

SceneRegistration noNotices{QStringLiteral("support-notices-empty"), [] {
                              auto world = signedIn();
                              // Set before the load, so the page gets a list without notices and
                              // shows its empty state.
                              world->set("GET /v1/notices", "[]");
                              auto* view = new NoticesPage(world->model());
                              world->run(view->load());
                              return page(std::move(world), view);
                            }};

SceneRegistration notice{QStringLiteral("support-notice-dialog"), [] {
                           auto world = signedIn();
                           auto* view = new NoticesPage(world->model());
                           world->run(view->load());
                           // The first notice has the richest content, with bold and coloured text
                           // and a link. The page is needed just to open it.
                           view->open(view->notices()->first());
                           QWidget* content = world->model().dialog()->view();
                           // The page was never given a parent, so nothing else would delete it.
                           // It goes while the world is still here, and after the dialog's view
                           // has been fetched.
                           delete view;
                           return dialog(std::move(world), content);
                         }};

// The live-chat panel before its page comes and when it cannot come: the
// chat helper and the program show the same panel.
QWidget* chatPanel(const char* status) {
  // The panel needs no world, as its status line is set by hand. The status is source text that is
  // looked up for translation, so callers pass it untranslated.
  auto* panel = new ChatPanelView;
  panel->setWindowTitle(L::translate(QStringLiteral("在线客服")));
  panel->setStatus(L::translate(QString::fromUtf8(status)));
  panel->setFixedSize(380, 560);
  return sized(panel, 380);
}

SceneRegistration connecting{QStringLiteral("support-chat-connecting"),
                             [] { return chatPanel("正在连接客服…"); }};

SceneRegistration chatFailed{QStringLiteral("support-chat-failed"),
                             [] { return chatPanel("客服页面加载失败，请检查网络后重新打开"); }};

SceneRegistration noEngine{
    QStringLiteral("support-chat-no-web-engine"),
    [] { return chatPanel("无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件"); }};

}  // namespace
