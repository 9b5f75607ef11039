#include "NetworkFixture.h"

#include "base/ConnectionFormat.h"
#include "model/Tasks.h"
#include "network/ActivityPage.h"
#include "network/ConnListModel.h"
#include "network/ConnListView.h"
#include "network/ConnRow.h"
#include "network/NetworkFeature.h"
#include "support/ActivityEmpty.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "ui/paint/LineCache.h"
#include "ui/text/TextLabel.h"

#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace network_test {
namespace {

ConnItem conn(const QString& id, const QString& host = {}, qint64 down = 0) {
  ConnItem item;
  item.id = id;
  item.host = host.isEmpty() ? std::optional<QString>() : std::optional<QString>(host);
  item.down = down;
  item.live = true;
  return item;
}

QList<ConnItem> conns(int from, int to, qint64 down = 0) {
  QList<ConnItem> made;
  for (int i = from; i < to; ++i) made.append(conn(QStringLiteral("c%1").arg(i), QStringLiteral("h%1.example").arg(i), down));
  return made;
}

QStringList idsOf(const QList<ConnItem>& items) {
  QStringList ids;
  for (const ConnItem& item : items) ids.append(item.id);
  return ids;
}

QByteArray connJson(const QList<ConnItem>& items) {
  QJsonArray array;
  for (const ConnItem& item : items) {
    QJsonObject object{{"id", item.id}};
    if (item.host) object["host"] = *item.host;
    if (item.process) object["process"] = *item.process;
    if (item.route) object["route"] = *item.route;
    if (item.down) object["down"] = *item.down;
    if (item.live) object["live"] = *item.live;
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// --- Texts and search -------------------------------------------------------------------

TEST(ConnRowText, MetaRouteAndTraffic) {
  const double now = 1'700'000'000;
  const struct {
    const char* name;
    std::optional<QString> process, protocol, network;
    std::optional<qint64> created;
    const char* meta;
  } cases[] = {
      {"everything", "Safari", "tls", "tcp", qint64(now * 1000 - 65'000), "Safari · HTTPS · 01:05"},
      {"TLS in any case", std::nullopt, "Tls", std::nullopt, std::nullopt, "HTTPS"},
      {"network when no protocol", "curl", "", "udp", std::nullopt, "curl · UDP"},
      {"hours", std::nullopt, "http", std::nullopt, qint64(now * 1000 - 3'661'000), "HTTP · 1:01:01"},
      {"future start", std::nullopt, std::nullopt, std::nullopt, qint64(now * 1000 + 50'000), "00:00"},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
      {"start below 1", std::nullopt, std::nullopt, std::nullopt, qint64(0), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnItem item = conn("x");
    item.process = c.process;
    item.protocol = c.protocol;
    item.network = c.network;
    item.created_at = c.created;
    EXPECT_EQ(ConnRow::meta(item, now), u(c.meta));
  }
  ConnItem item = conn("x");
  item.down.reset();
  EXPECT_EQ(ConnRow::traffic(item), u("↓ 0 B   ↑ 0 B"));
  item.down = 1536;
  item.up = 10;
  EXPECT_EQ(ConnRow::traffic(item), u("↓ ") + ConnectionFormat::bytes(1536) + u("   ↑ 10 B"));
  EXPECT_EQ(ConnRow::route(item), u("直连"));
  item.route = u("直连");
  EXPECT_EQ(ConnRow::route(item), u("直连"));
  item.route = QStringLiteral("🇯🇵 Tokyo 01");
  EXPECT_EQ(ConnRow::route(item), QStringLiteral("🇯🇵 Tokyo 01"));
  EXPECT_FALSE(ConnRow::closable(conn(QString())));
}

TEST(ActivitySearch, MatchesHostProcessAndRouteInAnyCase) {
  ConnItem a = conn("a", "API.Example.com");
  a.process = QStringLiteral("Safari");
  a.route = QStringLiteral("Tokyo");
  ConnItem b = conn("b", "cdn.test");
  b.process = QStringLiteral("curl");
  const QList<ConnItem> items{a, b};
  const struct {
    const char* search;
    QStringList ids;
  } cases[] = {
      {"", {"a", "b"}},       {" \t ", {"a", "b"}}, {"example", {"a"}}, {"SAFARI", {"a"}},
      {"  cdn ", {"b"}},      {"ri to", {"a"}},     {"curl ", {"b"}},   {"nothing", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(ActivityPage::shown(items, u(c.search))), c.ids) << '"' << c.search << '"';
  }
}

// --- Rows changed in place ----------------------------------------------------------------

TEST(ConnListModelTest, RefreshesKeepRowsSelectionAndOrder) {
  const struct {
    const char* name;
    QList<ConnItem> shown;
    QList<ConnItem> next;
    int removals, insertions, changed;
    bool reordered, reset;
  } cases[] = {
      {"same", conns(0, 5), conns(0, 5), 0, 0, 0, false, false},
      {"counters moved", conns(0, 5), conns(0, 5, 100), 0, 0, 1, false, false},
      {"ended and new", conns(0, 5), conns(2, 7), 1, 1, 0, false, false},
      {"inserted inside", conns(0, 4), conns(0, 2) + conns(10, 12) + conns(2, 4), 0, 1, 0, false, false},
      {"reordered", conns(0, 3), QList<ConnItem>{conns(2, 3)[0], conns(0, 2)[0], conns(0, 2)[1]}, 0, 0, 0, true,
       false},
      {"twice the same id", conns(0, 3), conns(0, 2) + conns(1, 2), 0, 0, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnListModel model;
    model.apply(ConnListModel::Patch::between({}, c.shown));
    QItemSelectionModel selection(&model);
    const QString held = c.shown[1].id;
    selection.select(model.index(1), QItemSelectionModel::Select);
    const ConnListModel::Patch patch = ConnListModel::Patch::between(model.items(), c.next);
    EXPECT_EQ(patch.removals.size(), c.removals);
    EXPECT_EQ(patch.insertions.size(), c.insertions);
    EXPECT_EQ(patch.changed.size(), c.changed);
    EXPECT_EQ(patch.reordered, c.reordered);
    EXPECT_EQ(patch.reset, c.reset);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    model.apply(patch);
    EXPECT_EQ(idsOf(model.items()), idsOf(c.next));
    EXPECT_EQ(resets, c.reset ? 1 : 0);
    if (c.reset || !idsOf(c.next).contains(held)) continue;
    // The selection stays on its connection wherever its row went.
    const QModelIndexList selected = selection.selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(model.item(selected.first().row()).id, held);
  }
}

TEST(ConnListModelTest, TheNextListStaysSharedWithTheReadAnswer) {
  const QList<ConnItem> shown = conns(0, 5);
  for (const QList<ConnItem>& next : {conns(0, 5, 100), conns(2, 7)}) {
    const ConnListModel::Patch patch = ConnListModel::Patch::between(shown, next);
    EXPECT_EQ(patch.next.constData(), next.constData()) << "the records were copied";
  }
}

// --- The page ----------------------------------------------------------------------------

class ActivityPageTest : public NetworkTest {
 protected:
  ActivityPageTest() {
    routes.json("GET /v1/connections", "null");
    routes.json("POST /v1/connections/close", "null");
  }

  std::unique_ptr<ActivityPage> connectedPage() {
    signIn();
    connectTunnel();
    return showPage<ActivityPage>();
  }
};

TEST_F(ActivityPageTest, NotConnectedAsksForNothingAndLeadsHome) {
  signIn();
  model->navigate(Page::activity);
  auto page = showPage<ActivityPage>();
  ASSERT_NE(page->emptyPanel(), nullptr);
  EXPECT_EQ(page->emptyPanel()->titleLabel()->text(), u("尚未连接"));
  EXPECT_EQ(page->emptyPanel()->textLabel()->text(), u("连接后可在这里查看实时连接。"));
  EXPECT_FALSE(page->closeAllButton()->isEnabled());
  advance(3 * ActivityPage::kRefreshMs);
  EXPECT_EQ(count("GET /v1/connections"), 0);
  ASSERT_NE(page->emptyPanel()->actionButton(), nullptr);
  page->emptyPanel()->actionButton()->click();
  EXPECT_EQ(model->page(), Page::connect);
}

TEST_F(ActivityPageTest, OnlyLiveConnectionsShowAndCount) {
  QList<ConnItem> answer = conns(0, 4);
  answer[1].live = false;
  answer[2].live.reset();
  routes.json("GET /v1/connections", connJson(answer));
  auto page = connectedPage();
  EXPECT_EQ(idsOf(page->items()), (QStringList{"c0", "c3"}));
  EXPECT_EQ(page->countText(), u("连接中 2"));
  EXPECT_EQ(page->listModel()->rowCount(), 2);
  EXPECT_TRUE(page->closeAllButton()->isEnabled());
}

TEST_F(ActivityPageTest, EmptyStatesTellNothingFromNoMatch) {
  auto page = connectedPage();
  EXPECT_EQ(page->emptyPanel()->titleLabel()->text(), u("暂无连接"));
  EXPECT_EQ(page->countText(), u("连接中 0"));
  EXPECT_FALSE(page->closeAllButton()->isEnabled());
  EXPECT_EQ(page->emptyPanel()->actionButton(), nullptr);

  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  advance(ActivityPage::kRefreshMs);
  page->searchField()->setText(QStringLiteral("zzz"));
  settle();
  EXPECT_EQ(page->emptyPanel()->titleLabel()->text(), u("没有匹配的连接"));
  EXPECT_EQ(page->countText(), u("连接中 3"));  // the count is of every connection
  page->searchField()->setText(QStringLiteral("   "));
  settle();
  EXPECT_EQ(page->listModel()->rowCount(), 3);
}

TEST_F(ActivityPageTest, ClosingOneOrAllAsksTheCoreAndReadsAgain) {
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  auto page = connectedPage();
  const int before = mark();
  const QString id = QStringLiteral("c") + QString::number(1);
  emit page->listView()->closeRequested(1);
  settle();
  EXPECT_EQ(since(before), (QStringList{"POST /v1/connections/close", "GET /v1/connections"}));
  EXPECT_EQ(lastBody("POST /v1/connections/close")["id"].toString(), id);

  page->closeAllButton()->click();
  settle();
  const QJsonObject all = lastBody("POST /v1/connections/close");
  ASSERT_TRUE(all.contains("id"));
  EXPECT_EQ(all["id"].toString(), QString());
}

TEST_F(ActivityPageTest, AScreenReaderReadsEveryConnectionAndClosesTheRowItAsks) {
  Accessibility::install();
  NetworkFeature::install(*model);
  routes.json("GET /v1/connections", connJson(conns(0, 1000)));
  auto page = connectedPage();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page->listView());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), u("连接活动"));
  EXPECT_EQ(list->childCount(), 1000);
  QAccessibleInterface* row = list->child(700);
  ASSERT_TRUE(row);
  const QString host = page->listModel()->item(700).host.value_or(QString());
  EXPECT_TRUE(row->text(QAccessible::Name).startsWith(host)) << row->text(QAccessible::Name).toStdString();
  QAccessibleActionInterface* act = row->actionInterface();
  ASSERT_TRUE(act);
  ASSERT_TRUE(act->actionNames().contains(u("关闭")));
  const QString id = page->listModel()->item(700).id;
  const int before = mark();
  act->doAction(u("关闭"));
  settle();
  ASSERT_TRUE(since(before).contains(QStringLiteral("POST /v1/connections/close")));
  EXPECT_EQ(lastBody("POST /v1/connections/close")["id"].toString(), id);

  // Moving in the list is heard; a refresh that keeps the connection the
  // keyboard is on says nothing of it, and the reader's record of it stays.
  AccessEvents events;
  page->listView()->setFocus(Qt::TabFocusReason);
  page->listView()->setCurrentIndex(page->listModel()->index(3));
  settle();
  ASSERT_TRUE(events.rest());
  const QList<AccessEvents::Event> focus = events.of(QAccessible::Focus);
  ASSERT_FALSE(focus.isEmpty());
  EXPECT_EQ(focus.last().child, 3);
  QAccessibleInterface* focused = list->child(3);
  events.clear();
  routes.json("GET /v1/connections", connJson(conns(0, 10)));
  advance(ActivityPage::kRefreshMs);
  settle();
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(list->childCount(), 10);
  EXPECT_EQ(list->child(3), focused);

  // Rows that come before it move it, and it is still not news.
  routes.json("GET /v1/connections", connJson(conns(-5, 10)));
  advance(ActivityPage::kRefreshMs);
  settle();
  EXPECT_EQ(page->listView()->currentIndex().row(), 8);
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(list->child(8), focused);

  // The connection it was on ends: the keyboard's row goes to a neighbour,
  // and a reader who pressed nothing hears nothing of it (a live list would
  // talk by itself). The next key is heard.
  routes.json("GET /v1/connections", connJson(conns(4, 10)));
  advance(ActivityPage::kRefreshMs);
  settle();
  ASSERT_TRUE(events.rest());
  EXPECT_TRUE(events.of(QAccessible::Focus).isEmpty());
  EXPECT_EQ(page->listModel()->item(page->listView()->currentIndex().row()).id, u("c4"));
  QTest::keyClick(page->listView(), Qt::Key_Down);
  const QList<AccessEvents::Event> moved = events.of(QAccessible::Focus);
  ASSERT_EQ(moved.size(), 1);
  EXPECT_TRUE(moved[0].name.startsWith(u("h5.example"))) << moved[0].name.toStdString();
}

// An answer the core link refuses for its size is not an empty list: the page
// says the list is too large, the count names no number, and all the
// connections can still be closed. The next answer that fits, read after the
// back-off, shows again.
TEST_F(ActivityPageTest, AListTooLargeForTheLinkSaysSo) {
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  auto page = connectedPage();
  ASSERT_EQ(page->listModel()->rowCount(), 3);
  routes.set("GET /v1/connections",
             ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n[" +
                                  QByteArray(CoreClient::kMaxReplyBytes, ' ') + "]"));
  advance(ActivityPage::kRefreshMs);
  ASSERT_NE(page->emptyPanel(), nullptr);
  EXPECT_EQ(page->emptyPanel()->titleLabel()->text(), u("连接过多"));
  EXPECT_EQ(page->emptyPanel()->textLabel()->text(), u("连接列表太大，无法在这里显示。"));
  EXPECT_EQ(page->listModel()->rowCount(), 0);
  EXPECT_EQ(page->countText(), QString());
  EXPECT_TRUE(page->closeAllButton()->isEnabled());

  routes.json("GET /v1/connections", "null");
  advance(ReadBackoff::kFirstWaitMs);
  EXPECT_EQ(page->emptyPanel()->titleLabel()->text(), u("暂无连接"));
  EXPECT_EQ(page->countText(), u("连接中 0"));
  EXPECT_FALSE(page->closeAllButton()->isEnabled());
}

// Any other failed read (here an answer that does not decode) keeps the rows
// shown until the next refresh.
TEST_F(ActivityPageTest, AFailedReadKeepsTheRowsShown) {
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  auto page = connectedPage();
  ASSERT_EQ(page->listModel()->rowCount(), 3);
  routes.json("GET /v1/connections", R"([{"host":"without an id"}])");
  const int reads = count("GET /v1/connections");
  advance(ActivityPage::kRefreshMs);
  ASSERT_EQ(count("GET /v1/connections"), reads + 1);
  EXPECT_EQ(page->listModel()->rowCount(), 3);
  EXPECT_EQ(page->countText(), u("连接中 3"));
}

// A host or process name with line breaks draws on its row's one line, as if
// the breaks were spaces, and never over the next row.
TEST(ConnRowPaint, LineBreaksInNamesStayOnTheRowsLine) {
  const auto picture = [](const QString& host, const QString& process) {
    ConnItem item = conn("c1", host);
    item.process = process;
    QImage image(520, 2 * ConnRow::height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    LineCache lines;
    ConnRow::paint(p, lines, QRect(0, 0, image.width(), ConnRow::height()), item, {true}, 0);
    p.end();
    return image;
  };
  const QImage spaced =
      picture(QStringLiteral("first second.example"), QStringLiteral("Web Browser"));
  for (const char* breakText : {"\n", "\r", "\u2028", "\u2029"}) {
    const QString lineBreak = QString::fromUtf8(breakText);
    EXPECT_EQ(picture(QStringLiteral("first") + lineBreak + QStringLiteral("second.example"),
                      QStringLiteral("Web") + lineBreak + QStringLiteral("Browser")),
              spaced)
        << breakText;
  }
}

// The traffic line has digits of fixed width: counts that differ only in
// their digits take the same room.
TEST(ConnRowPaint, TrafficDigitsHaveAFixedWidth) {
  // The leftmost inked column of the traffic line, right-aligned on the row.
  const auto trafficStart = [](qint64 down) {
    ConnItem item = conn(QString(), QStringLiteral("h"), down);
    item.up = down;
    QImage image(520, ConnRow::height(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    LineCache lines;
    ConnRow::paint(p, lines, image.rect(), item, {true}, 0);
    p.end();
    int left = image.width();
    for (int y = image.height() / 2 + 2; y < image.height(); ++y)
      for (int x = image.width() / 2; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 200) left = std::min(left, x);
    return left;
  };
  EXPECT_EQ(trafficStart(111), trafficStart(888));              // "111 B", "888 B"
  EXPECT_EQ(trafficStart(1'111'111), trafficStart(8'888'888));  // "1.1 MB", "8.5 MB"
}

// A list view of `items`, shown, at a fixed moment.
std::unique_ptr<ConnListView> listOf(ConnListModel& model, const QList<ConnItem>& items) {
  auto view = std::make_unique<ConnListView>();
  view->setConnModel(&model);
  view->setClock([] { return 1'700'000'100.0; });
  model.apply(ConnListModel::Patch::between(model.items(), items));
  view->resize(600, 400);
  view->show();
  return view;
}

// The view keeps the texts it has drawn for its next paints: rows repainted
// after their hosts, routes and counters changed look like rows shown anew.
TEST(ConnListViewPaint, RefreshedRowsLookLikeRowsShownAnew) {
  const auto moved = [](int round) {
    QList<ConnItem> items = conns(round * 3, round * 3 + 20, qint64(round) * 1'234'567);
    for (qsizetype i = 0; i < items.size(); ++i) {
      items[i].up = qint64(i) * 977 + round * 50'000;
      items[i].created_at = 1'700'000'000'000 - round * 61'000;
      items[i].route = QStringLiteral("Tokyo %1").arg(round);
      items[i].process = QStringLiteral("Browser");
    }
    return items;
  };
  ConnListModel model;
  auto view = listOf(model, moved(0));
  for (int round = 1; round <= 3; ++round) {
    view->viewport()->grab();
    model.apply(ConnListModel::Patch::between(model.items(), moved(round)));
    ConnListModel freshModel;
    auto fresh = listOf(freshModel, moved(round));
    EXPECT_EQ(view->viewport()->grab().toImage(), fresh->viewport()->grab().toImage()) << round;
  }
}

// The card of ten thousand rows is drawn only where it is in sight, its cut
// ends beyond the viewport: in the middle of the list the card's sides run
// straight to the viewport's top and bottom, with no rounded end in sight.
TEST(ConnListViewPaint, TheMiddleOfALongListShowsNoEndOfTheCard) {
  ConnListModel model;
  auto view = listOf(model, conns(0, 10'000));
  view->verticalScrollBar()->setValue(5'000 * view->rowHeight() + 7);
  const QImage image = view->viewport()->grab().toImage();
  const QColor side = image.pixelColor(0, image.height() / 2);
  for (const int y : {0, 1, image.height() - 2, image.height() - 1}) {
    EXPECT_EQ(image.pixelColor(0, y), side) << y;
    EXPECT_EQ(image.pixelColor(image.width() - 1, y),
              image.pixelColor(image.width() - 1, image.height() / 2))
        << y;
  }
}

TEST_F(ActivityPageTest, AConnectionWithoutAnIdClosesNothing) {
  // The empty id asks the core to close every connection: such a row must not.
  routes.json("GET /v1/connections", connJson({conn(QString(), "anon.example"), conn("c1", "b.example")}));
  auto page = connectedPage();
  ASSERT_EQ(page->listModel()->rowCount(), 2);
  std::unique_ptr<QMenu> menu(page->rowMenu(0));
  QAction* closeItem = entry(menu.get(), u("关闭连接"));
  EXPECT_FALSE(closeItem->isEnabled());
  closeItem->trigger();
  run(page->close(QString()));
  settle();
  EXPECT_EQ(count("POST /v1/connections/close"), 0);
  EXPECT_FALSE(ConnRow::closable(page->listModel()->item(0)));
  EXPECT_TRUE(ConnRow::closable(page->listModel()->item(1)));
}

TEST_F(ActivityPageTest, CopyingTheHostPutsItOnTheClipboard) {
  routes.json("GET /v1/connections", connJson({conn("c0", "a.example"), conn("c1")}));
  auto page = connectedPage();
  std::unique_ptr<QMenu> first(page->rowMenu(0));
  entry(first.get(), u("复制域名"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a.example"));
  std::unique_ptr<QMenu> second(page->rowMenu(1));
  entry(second.get(), u("复制域名"))->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ActivityPageTest, RefreshesKeepTheRowsInViewAndTheSelection) {
  routes.json("GET /v1/connections", connJson(conns(0, 200)));
  auto page = connectedPage();
  ConnListView* view = page->listView();
  view->resize(600, 300);
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(50 * view->rowHeight());
  const QModelIndex top = view->indexAt(QPoint(10, 5));
  const QString topId = page->listModel()->item(top.row()).id;
  view->selectionModel()->select(page->listModel()->index(60), QItemSelectionModel::ClearAndSelect);
  // Connections come in at the top, one ends further down.
  routes.json("GET /v1/connections", connJson(conns(900, 905) + conns(0, 100) + conns(101, 200)));
  advance(ActivityPage::kRefreshMs);
  EXPECT_EQ(page->listModel()->item(view->indexAt(QPoint(10, 5)).row()).id, topId);
  const QModelIndexList selected = view->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(page->listModel()->item(selected.first().row()).id, QStringLiteral("c60"));
}

// The number of rows a view that follows the model's signals counts.
class SignalledRows {
 public:
  explicit SignalledRows(const QAbstractItemModel& model) : rows_(model.rowCount()) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                     [this](const QModelIndex&, int first, int last) {
                       rows_ += last - first + 1;
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_,
                     [this](const QModelIndex&, int first, int last) {
                       rows_ -= last - first + 1;
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_,
                     [this, &model] { rows_ = model.rowCount(); });
  }
  int rows() const { return rows_; }

 private:
  QObject context_;
  int rows_;
};

// Answers and searches that come in while the rows are compared off the main
// thread: whichever comparison ends first, the model tells the view every row
// it adds or removes, and ends showing the page's live entries that the last
// search finds.
TEST_F(ActivityPageTest, AnswersAndSearchesCrossingAComparisonEndInTheRowsOfTheLatest) {
  struct Step {
    std::optional<QList<ConnItem>> answer;  // else a search
    QString search;
    bool settle = false;  // waits for what was started before
  };
  const auto answer = [](int from, int to) { return Step{conns(from, to), QString()}; };
  const auto search = [](const char* text) { return Step{std::nullopt, QString::fromUtf8(text)}; };
  const Step settled{std::nullopt, QString(), true};
  const struct {
    const char* name;
    QList<Step> steps;  // started one after the other, none awaited
  } cases[] = {
      {"two answers", {answer(0, 5), answer(0, 4)}},
      {"three answers, rows going and coming", {answer(0, 5), answer(2, 8), answer(1, 3)}},
      {"a search while an answer is compared", {answer(0, 30), search("h1")}},
      {"an answer while a search is compared", {search("h2"), answer(0, 30)}},
      {"searches around an answer", {search("h1"), answer(0, 30), search("h2")}},
      {"a search that finds nothing, then an answer", {search("zzz"), answer(5, 9)}},
      // The search's comparison of 20,000 entries ends long after the
      // answer's of ten: the rows the search found are no longer the page's.
      {"an answer applied while a long search is compared",
       {answer(0, 20000), settled, search("zzz"), settled, search("h1"), answer(0, 10)}},
  };
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  signIn();
  connectTunnel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = showPage<ActivityPage>();
    ASSERT_EQ(page->listModel()->rowCount(), 3);
    const SignalledRows told(*page->listModel());
    for (const Step& step : c.steps) {
      if (step.settle) {
        settle();
      } else if (step.answer) {
        Tasks::spawn(page->present(*step.answer));
      } else {
        page->setSearch(step.search);
      }
    }
    settle();
    EXPECT_EQ(told.rows(), page->listModel()->rowCount());
    const QStringList rows = idsOf(page->listModel()->items());
    const QStringList found = idsOf(ActivityPage::shown(page->items(), page->search()));
    EXPECT_TRUE(rows == found) << "rows " << rows.join(' ').left(200).toStdString()
                               << "\nfound " << found.join(' ').left(200).toStdString();
    EXPECT_EQ(page->countText(), L::format(QStringLiteral("连接中 %d"), page->items().size()));
  }
}

// The first rows of an empty list are painted aside before the list takes
// them, a few per turn of the loop: when the rows come in, the texts of those
// in sight are already shaped, and the view's first paint of them shapes
// nothing more. Rows beyond sight are left to their paint.
TEST_F(ActivityPageTest, AFirstLoadShapesTheRowsInSightBeforeShowingThem) {
  const struct {
    const char* name;
    int connections;
    int height;
  } cases[] = {
      {"fewer rows than the view holds", 3, 900},
      {"a long list in a tall view", 400, 900},
      {"a long list in a short view", 400, 300},
  };
  signIn();
  connectTunnel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    routes.json("GET /v1/connections", connJson(conns(0, c.connections)));
    auto page = std::make_unique<ActivityPage>(*model);
    page->resize(760, c.height);
    ConnListView* view = page->listView();
    qsizetype keptWhenShown = -1;
    QObject::connect(page->listModel(), &QAbstractItemModel::rowsInserted, view,
                     [&] { keptWhenShown = view->keptLines(); });
    page->show();
    settle();
    ASSERT_EQ(page->listModel()->rowCount(), c.connections);
    const int inSight = std::min(c.connections, view->viewport()->height() / view->rowHeight() + 1);
    // Each row has a host of its own; the rows beyond sight have not been shaped.
    EXPECT_GE(keptWhenShown, inSight);
    if (c.connections > 2 * inSight) EXPECT_LT(keptWhenShown, c.connections);
    const qsizetype kept = view->keptLines();
    view->viewport()->repaint();
    EXPECT_EQ(view->keptLines(), kept);
    EXPECT_EQ(kept, keptWhenShown) << "the first paint shaped rows of its own";
  }
}

// A page left while its answer is under way or compared lets go of it without
// touching the page.
TEST_F(ActivityPageTest, APageLeftDuringItsLoadLetsTheAnswerGo) {
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  auto page = connectedPage();
  routes.json("GET /v1/connections", connJson(conns(0, 500)));
  Tasks::spawn(page->load());
  Tasks::spawn(page->present(conns(0, 400)));
  page.reset();
  settle();
  auto again = showPage<ActivityPage>();
  EXPECT_EQ(again->listModel()->rowCount(), 500);
}

TEST_F(ActivityPageTest, LeavingAndComingBackStartsOverWithOneTimer) {
  routes.json("GET /v1/connections", connJson(conns(0, 3)));
  auto page = connectedPage();
  page.reset();
  auto again = showPage<ActivityPage>();
  EXPECT_EQ(again->listModel()->rowCount(), 3);
  const int reads = count("GET /v1/connections");
  advance(ActivityPage::kRefreshMs);
  EXPECT_EQ(count("GET /v1/connections"), reads + 1);
}

}  // namespace
}  // namespace network_test
