#include "NetworkFixture.h"

#include "harness/OverTheCap.h"
#include "network/NetworkFeature.h"
#include "ui/access/Accessibility.h"

#include "base/Format.h"
#include "base/Theme.h"
#include "network/LogPatch.h"
#include "network/LogView.h"
#include "network/LogsPage.h"
#include "ui/access/ReaderEvents.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace network_test {
namespace {

LogLine line(qint64 at, const QString& text, qint64 level = 4, std::optional<QString> source = std::nullopt) {
  LogLine made;
  made.at = at;
  made.text = text;
  made.level = level;
  made.source = std::move(source);
  return made;
}

QList<LogLine> lines(int from, int to) {
  QList<LogLine> made;
  for (int i = from; i < to; ++i) made.append(line(1'700'000'000'000 + i, QStringLiteral("line %1").arg(i), 2 + i % 3));
  return made;
}

QList<QString> idsOf(const QList<LogLine>& list) {
  QList<QString> ids;
  for (const LogLine& l : list) ids.append(l.id());
  return ids;
}

QByteArray logJson(const QList<LogLine>& list, std::optional<bool> verbose) {
  QJsonArray array;
  for (const LogLine& l : list) {
    QJsonObject object{{"level", l.level}, {"text", l.text}, {"at", l.at}};
    if (l.source) object["source"] = *l.source;
    array.append(object);
  }
  QJsonObject root{{"lines", array}};
  if (verbose) root["verbose"] = *verbose;
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// --- Texts and patches ------------------------------------------------------------------

TEST(LogLineText, NamesSourceAndLevel) {
  const qint64 at = 1'700'000'000'000;
  const struct {
    qint64 level;
    std::optional<QString> source;
    const char* words;
  } cases[] = {
      {-1, std::nullopt, "[内核·错误]"}, {0, QStringLiteral("core"), "[内核·错误]"},
      {2, QStringLiteral("app"), "[应用·错误]"}, {3, std::nullopt, "[内核·警告]"},
      {4, QStringLiteral("App"), "[内核·信息]"}, {9, QStringLiteral("app"), "[应用·信息]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogPatch::lineText(line(at, QStringLiteral("<b>x</b>"), c.level, c.source)),
              Format::time(at) + " " + u(c.words) + " <b>x</b>")
        << c.level;
  }
}

TEST(LogPatchTest, ChangesOnlyTheLinesThatMoved) {
  const QList<LogLine> ten = lines(0, 10);
  const struct {
    const char* name;
    QList<LogLine> shown;
    QList<LogLine> next;
    int drop, from, removed, inserted;
  } cases[] = {
      {"same", ten, ten, 0, 10, 0, 0},
      {"grown", ten, lines(0, 12), 0, 10, 0, 2},
      {"window moved on", ten, lines(3, 13), 3, 7, 0, 3},
      {"window moved on without new lines", ten, lines(3, 10), 3, 7, 0, 0},
      {"cleared", ten, {}, 0, 0, 10, 0},
      {"first load", {}, ten, 0, 0, 0, 10},
      {"middle replaced", ten, lines(0, 4) + lines(20, 22) + lines(6, 10), 0, 4, 2, 2},
      {"all new", ten, lines(50, 55), 0, 0, 10, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LogPatch patch = LogPatch::between(idsOf(c.shown), c.next);
    EXPECT_EQ(patch.dropFront, c.drop);
    EXPECT_EQ(patch.from, c.from);
    EXPECT_EQ(patch.removeCount, c.removed);
    EXPECT_EQ(patch.inserted.size(), c.inserted);
    EXPECT_EQ(patch.ids, idsOf(c.next));

    // Applied to a view, the patch gives exactly the next lines.
    LogView view;
    view.apply(LogPatch::between({}, c.shown));
    view.apply(patch);
    ASSERT_EQ(view.ids(), idsOf(c.next));
    for (int i = 0; i < c.next.size(); ++i) EXPECT_EQ(view.lineText(i), LogPatch::lineText(c.next[i])) << i;
  }
}

// A long log is in place as soon as its patch is applied, each line in its
// place, wherever the new lines go among kept ones.
TEST(LogViewTest, ALongLogIsInPlaceAtOnceAndEveryLineLandsInItsPlace) {
  const int total = 2500;
  const struct {
    const char* name;
    QList<LogLine> shown;
    QList<LogLine> next;
  } cases[] = {
      {"first load", {}, lines(0, total)},
      {"after kept lines", lines(0, 3), lines(0, total)},
      {"before kept lines", lines(total, total + 3), lines(0, total + 3)},
      {"all new", lines(total, total + 40), lines(0, total)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogView view;
    view.resize(400, 120);
    view.show();
    view.apply(LogPatch::between({}, c.shown));
    view.apply(LogPatch::between(view.ids(), c.next));
    EXPECT_EQ(view.ids(), idsOf(c.next));
    ASSERT_EQ(view.lineCount(), c.next.size());
    for (const int i : {0, 1, 999, 1000, int(c.next.size()) - 1})
      EXPECT_EQ(view.lineText(i), LogPatch::lineText(c.next[i])) << i;
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum()) << "a view at its end follows";
    EXPECT_FALSE(view.lineRect(c.next.size() - 1).isEmpty()) << "the newest line is in sight";
  }
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* widget, int& count) : count_(count) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int& count_;
};

// Only the lines in sight are laid out: opening, refreshing, scrolling and
// resizing a long log cost what a screen of it costs.
TEST(LogViewTest, OnlyTheLinesInSightAreLaidOut) {
  const int total = 20'000;
  LogView view;
  view.resize(400, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  int paints = 0;
  PaintCounter counter(view.viewport(), paints);
  const QList<LogLine> log = lines(0, total);
  view.apply(LogPatch::between({}, log));
  view.viewport()->repaint();
  // A screen holds a handful of lines; the end is found from the last ones.
  const quint64 screen = 40;
  EXPECT_LE(view.linesLaidOut(), screen) << "open";
  quint64 before = view.linesLaidOut();
  view.apply(LogPatch::between(view.ids(), lines(5, total + 5)));
  view.viewport()->repaint();
  EXPECT_LE(view.linesLaidOut() - before, screen) << "a refresh";
  before = view.linesLaidOut();
  view.verticalScrollBar()->setValue(total / 2);
  view.viewport()->repaint();
  EXPECT_LE(view.linesLaidOut() - before, 2 * screen) << "a jump to the middle";
  before = view.linesLaidOut();
  view.resize(300, 200);
  view.viewport()->repaint();
  EXPECT_LE(view.linesLaidOut() - before, 2 * screen) << "a new width";
  EXPECT_EQ(view.lineText(view.topLine()), LogPatch::lineText(log[total / 2 + 5]));
  EXPECT_GE(paints, 4) << "every step above was painted";
}

TEST(LogViewTest, LinesTakeTheirLevelsColourAndOnlyAViewAtTheEndFollowsNewLines) {
  LogView view;
  view.resize(400, 120);
  view.show();
  view.apply(LogPatch::between({}, lines(0, 60)));
  EXPECT_EQ(view.lineColor(0), Theme::danger());   // level 2
  EXPECT_EQ(view.lineColor(1), Theme::warning());  // level 3
  EXPECT_EQ(view.lineColor(2), Theme::text());     // level 4
  QScrollBar* bar = view.verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  // At the end, more lines bring the newest into view.
  view.apply(LogPatch::between(view.ids(), lines(0, 62)));
  EXPECT_EQ(bar->value(), bar->maximum());
  // The user reads older lines; a refresh that moves the window on keeps them in view.
  bar->setValue(5);
  view.apply(LogPatch::between(view.ids(), lines(1, 63)));
  EXPECT_LE(bar->value(), 5);
  EXPECT_GE(bar->value(), 3);
  // More lines do not move the reader either.
  const int reading = bar->value();
  view.apply(LogPatch::between(view.ids(), lines(1, 70)));
  EXPECT_EQ(bar->value(), reading);
  EXPECT_LT(bar->value(), bar->maximum());
  // Back at the end, the view follows again.
  bar->setValue(bar->maximum());
  view.apply(LogPatch::between(view.ids(), lines(1, 75)));
  EXPECT_EQ(bar->value(), bar->maximum());
}

// A core text with line breaks of any kind is one line of the log: every
// later refresh changes the right lines, and none is lost.
TEST(LogViewTest, MultiLineTextsStayOneLineEachThroughEveryRefresh) {
  const QString breaks[] = {QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                            QString(QChar::ParagraphSeparator), QString(QChar(0xFDD0))};
  const auto multi = [&breaks](int from, int to) {
    QList<LogLine> made = lines(from, to);
    for (int i = 0; i < made.size(); ++i) {
      const QString& lineBreak = breaks[(from + i) % 5];
      made[i].text = QStringLiteral("line ") + QString::number(from + i) + lineBreak +
                     QStringLiteral("more") + lineBreak + QStringLiteral("end");
    }
    return made;
  };
  LogView view;
  view.resize(400, 200);
  view.show();
  const QList<QList<LogLine>> rounds = {
      multi(0, 12),  multi(3, 20), multi(3, 6) + multi(40, 44) + multi(9, 20),
      multi(15, 30), {},           multi(100, 103)};
  for (qsizetype round = 0; round < rounds.size(); ++round) {
    SCOPED_TRACE(round);
    const QList<LogLine>& next = rounds[round];
    view.apply(LogPatch::between(view.ids(), next));
    ASSERT_EQ(view.ids(), idsOf(next));
    EXPECT_EQ(view.lineCount(), next.size());
    for (int i = 0; i < next.size(); ++i) {
      const QString shown = view.lineText(i);
      EXPECT_EQ(shown, LogPatch::lineText(next[i])) << i;
      EXPECT_TRUE(shown.contains(QStringLiteral("more") + QChar(QChar::LineSeparator) +
                                 QStringLiteral("end")) ||
                  shown.contains(QChar::ReplacementCharacter))
          << i;
    }
  }
}

TEST(LogViewTest, LinesAreThreeApart) {
  LogView view;
  view.resize(400, 200);
  view.show();
  view.apply(LogPatch::between({}, lines(0, 3)));
  const QRectF first = view.lineRect(0);
  const QRectF second = view.lineRect(1);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_NEAR(second.top() - first.top(), first.height() + LogView::kLineSpacing, 0.5);
}

// A drag selects from one line into another; Ctrl+C copies it with the
// lines' breaks, Ctrl+A takes the whole log, and a line's own breaks are
// line breaks where the text is pasted.
TEST(LogViewTest, ADragSelectsAcrossLinesAndTheKeysCopyIt) {
  LogView view;
  view.resize(400, 200);
  view.show();
  QList<LogLine> log = lines(0, 3);
  log[2].text = QStringLiteral("two\nrows");
  view.apply(LogPatch::between({}, log));
  const QRectF first = view.lineRect(0);
  const QRectF second = view.lineRect(1);
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, int(first.center().y())));
  QTest::mouseMove(view.viewport(), QPoint(int(second.right()) - 1, int(second.center().y())));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {},
                      QPoint(int(second.right()) - 1, int(second.center().y())));
  EXPECT_EQ(view.selectedText(), LogPatch::lineText(log[0]) + "\n" + LogPatch::lineText(log[1]));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            LogPatch::lineText(log[0]) + "\n" + LogPatch::lineText(log[1]));
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  view.copy();
  QString all = LogPatch::lineText(log[0]) + "\n" + LogPatch::lineText(log[1]) + "\n" +
                LogPatch::lineText(log[2]);
  all.replace(QChar::LineSeparator, QLatin1Char('\n'));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
  EXPECT_TRUE(all.endsWith(QStringLiteral("two\nrows")));
  // The selection stays on its lines when the log moves on under it.
  view.select(view.lineStart(1), view.lineStart(1) + 4);
  view.apply(LogPatch::between(view.ids(), log.mid(1) + lines(3, 5)));
  EXPECT_EQ(view.selectedText(), LogPatch::lineText(log[1]).left(4));
}

// The keys move the caret and the view keeps it in sight: a row, a page,
// the log's two ends; Ctrl with Up or Down scrolls a row and leaves the
// caret; a line taller than the box is read a row at a time down to its end.
TEST(LogViewTest, TheKeysMoveTheCaretAndTheViewKeepsItInSight) {
  LogView view;
  view.resize(300, 120);
  view.show();
  QList<LogLine> log = lines(0, 200);
  log[100].text = QString(3000, QLatin1Char('x'));
  view.apply(LogPatch::between({}, log));
  QScrollBar* bar = view.verticalScrollBar();
  ASSERT_EQ(bar->value(), bar->maximum());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.topLine(), 0);
  EXPECT_EQ(view.cursorOffset(), 0);
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.cursorOffset(), view.lineStart(2));
  EXPECT_EQ(view.topLine(), 0) << "the caret is still in sight";
  QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(view.topLine(), 2);
  EXPECT_EQ(view.cursorOffset(), view.lineStart(2)) << "Ctrl+Down only scrolls";
  QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_GT(view.topLine(), 4);
  const qsizetype paged = view.placeAt(view.cursorOffset()).line;
  EXPECT_GT(paged, 4);
  EXPECT_FALSE(view.lineRect(paged).isEmpty()) << "the caret is in sight";
  QTest::keyClick(&view, Qt::Key_PageUp);
  EXPECT_EQ(view.topLine(), 2);
  EXPECT_EQ(view.cursorOffset(), view.lineStart(2));
  // Into the tall line, and through it a row at a time.
  bar->setValue(100);
  view.select(view.lineStart(100), view.lineStart(100));
  ASSERT_EQ(view.topLine(), 100);
  const QRectF tall = view.lineRect(100);
  ASSERT_GT(tall.height(), 3 * view.viewport()->height());
  int downs = 0;
  while (view.topLine() == 100 && downs < 1000) {
    QTest::keyClick(&view, Qt::Key_Down);
    ++downs;
  }
  EXPECT_GT(downs, 3 * view.viewport()->height() / (QFontMetrics(view.font()).height() + 3));
  EXPECT_EQ(view.topLine(), 101);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_FALSE(view.lineRect(199).isEmpty());
  EXPECT_EQ(view.cursorOffset(), view.characterCount());
  // At the end, a smaller or a larger box still shows the newest line.
  for (const QSize size : {QSize(300, 60), QSize(250, 160)}) {
    view.resize(size);
    EXPECT_EQ(bar->value(), bar->maximum()) << size.height();
    const QRectF newest = view.lineRect(199);
    EXPECT_FALSE(newest.isEmpty()) << size.height();
    EXPECT_LE(newest.bottom(), view.viewport()->height() + 0.5) << size.height();
  }
}

// A reader hears the lines a refresh brings and those it takes away; the
// first load of a long log is not sent along in one event of megabytes.
TEST(LogViewTest, AReaderHearsSmallChangesAndNoMegabyteEvents) {
  struct Heard {
    QAccessible::Event type;
    int at;
    QString text;
  };
  static QList<Heard> heard;
  heard.clear();
  Accessibility::listenForTesting([](QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted) {
      auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
      heard.append({event->type(), inserted->changePosition(), inserted->textInserted()});
    } else if (event->type() == QAccessible::TextRemoved) {
      auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
      heard.append({event->type(), removed->changePosition(), removed->textRemoved()});
    }
  });
  LogView view;
  view.resize(400, 120);
  view.show();
  view.apply(LogPatch::between({}, lines(0, 20'000)));
  for (const Heard& event : heard) EXPECT_LE(event.text.size(), 64 * 1024);
  heard.clear();
  view.apply(LogPatch::between(view.ids(), lines(2, 20'001)));
  ASSERT_EQ(heard.size(), 2);
  EXPECT_EQ(heard[0].type, QAccessible::TextRemoved);
  EXPECT_EQ(heard[0].at, 0);
  EXPECT_EQ(heard[0].text.size(), LogPatch::lineText(lines(0, 1)[0]).size() +
                                      LogPatch::lineText(lines(1, 2)[0]).size() + 2);
  EXPECT_EQ(heard[1].type, QAccessible::TextInserted);
  EXPECT_EQ(heard[1].text, "\n" + LogPatch::lineText(lines(20'000, 20'001)[0]));
  EXPECT_EQ(heard[1].at, view.lineStart(19'997) + view.lineText(19'997).size());
  heard.clear();
  view.apply(LogPatch::between(view.ids(), {}));
  for (const Heard& event : heard) EXPECT_LE(event.text.size(), 64 * 1024);
  Accessibility::listenForTesting({});
}

TEST(LogLineText, AnOverLongLineIsCutForDisplayOnly) {
  const QString text = QString(50'000, QLatin1Char('x'));
  const QString shown = LogPatch::lineText(line(1'700'000'000'000, text));
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_LE(shown.size(), LogPatch::kMaxShownCharacters + 40);
  EXPECT_EQ(LogPatch::shownText(QStringLiteral("a\r\nb")),
            QStringLiteral("a") + QChar(QChar::LineSeparator) + "b");
}

// --- The page ----------------------------------------------------------------------------

class LogsPageTest : public NetworkTest {
 protected:
  LogsPageTest() {
    routes.json("GET /v1/logs", logJson(lines(0, 3), true));
    routes.json("POST /v1/logs/verbose", "null");
    routes.json("POST /v1/logs/clear", "null");
    routes.set("GET /v1/logs/export", ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\nfull log\xff"));
  }
};

TEST_F(LogsPageTest, ShowsTheLogAndReadsItAgainWhileShown) {
  auto page = showPage<LogsPage>();
  ASSERT_EQ(page->lines().size(), 3);
  EXPECT_TRUE(page->verbose());
  EXPECT_TRUE(page->verboseSwitch()->isChecked());
  EXPECT_EQ(page->view()->ids(), idsOf(lines(0, 3)));
  const int reads = count("GET /v1/logs");
  advance(LogsPage::kRefreshMs);
  advance(LogsPage::kRefreshMs);
  EXPECT_EQ(count("GET /v1/logs"), reads + 2);
  page->hide();
  advance(3 * LogsPage::kRefreshMs);
  EXPECT_EQ(count("GET /v1/logs"), reads + 2);
  EXPECT_FALSE(page->refreshing());
}

// The log shows where the keyboard is: its ring goes round the box it lies
// in, and its selection stands out from that box in both appearances.
TEST_F(LogsPageTest, TheLogShowsItsRingAndASelectionThatCanBeSeen) {
  struct Restore {
    ~Restore() { Theme::setDark(false); }
  } restore;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Theme::setDark(dark);
    auto page = showPage<LogsPage>();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    LogView* view = page->view();
    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(view->hasSelection());

    const QWidget* box = view->parentWidget();
    auto* ring = page->findChild<QWidget*>(QStringLiteral("FocusRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    const QRect around(ring->mapTo(page.get(), QPoint(0, 0)), ring->size());
    const QRect boxAt(box->mapTo(page.get(), QPoint(0, 0)), box->size());
    EXPECT_TRUE(around.contains(boxAt)) << "the ring does not go round the box";

    const QImage shot = view->viewport()->grab().toImage();
    int selected = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        selected += shot.pixelColor(x, y).rgb() == Theme::selection().rgb();
    EXPECT_GT(selected, 200) << "no selection colour in the log";
    EXPECT_GE(Theme::contrast(Theme::selection(), Theme::surface()), 1.5);
  }
}

TEST_F(LogsPageTest, EmptyAnswersShowThePlaceholderAndTurnTheSwitchOff) {
  routes.json("GET /v1/logs", "{}");
  auto page = showPage<LogsPage>();
  EXPECT_TRUE(page->lines().isEmpty());
  EXPECT_FALSE(page->verbose());
  EXPECT_EQ(page->view()->placeholderText(), u("暂无异常。"));
  EXPECT_EQ(page->view()->lineCount(), 0);
}

TEST_F(LogsPageTest, FailedReadsKeepWhatIsShown) {
  auto page = showPage<LogsPage>();
  routes.json("GET /v1/logs", R"({"lines":[{"level":2,"text":"no time"}]})");
  advance(LogsPage::kRefreshMs);
  EXPECT_EQ(page->lines().size(), 3);
  coreDown();
  advance(LogsPage::kRefreshMs);
  EXPECT_EQ(page->lines().size(), 3);
}

TEST_F(LogsPageTest, VerboseSwitchShowsTheChoiceUntilTheCoreSaysOtherwise) {
  routes.json("GET /v1/logs", logJson(lines(0, 3), false));
  auto page = showPage<LogsPage>();
  coreDown();
  page->verboseSwitch()->click();
  settle();
  EXPECT_TRUE(page->verbose());
  EXPECT_TRUE(page->verboseSwitch()->isChecked());
  coreUp();
  const int before = mark();
  advance(LogsPage::kRefreshMs);
  EXPECT_FALSE(page->verbose());
  EXPECT_FALSE(page->verboseSwitch()->isChecked());
  page->verboseSwitch()->click();
  settle();
  const QStringList sent = since(before);
  ASSERT_GE(sent.size(), 3);
  EXPECT_EQ(sent[sent.size() - 2], QStringLiteral("POST /v1/logs/verbose"));
  EXPECT_EQ(sent.last(), QStringLiteral("GET /v1/logs"));
  EXPECT_TRUE(lastBody("POST /v1/logs/verbose")["on"].toBool());
}

TEST_F(LogsPageTest, TheSwitchsTitleStaysWholeBesideTheNoteAtTheNarrowestWindow) {
  L::apply(QStringLiteral("en"));
  auto page = showPage<LogsPage>();
  // The page's width in a window of the smallest size, beside the sidebar.
  page->resize(595, 500);
  settle();
  const QString title = L::translate(QStringLiteral("详细日志"));
  const QString note = L::translate(QStringLiteral("默认只记录错误和警告，不会记录浏览记录。"));
  int seen = 0;
  for (TextLabel* label : page->findChildren<TextLabel*>()) {
    if (label->text() != title && label->text() != note) continue;
    ++seen;
    EXPECT_EQ(label->shownText().remove(QLatin1Char('\n')), label->text());
  }
  EXPECT_EQ(seen, 2);
  L::apply(QStringLiteral("zh"));
}

TEST_F(LogsPageTest, ClearEmptiesTheCoresLogAndReadsItBack) {
  auto page = showPage<LogsPage>();
  routes.json("GET /v1/logs", logJson({}, true));
  const int before = mark();
  page->clearButton()->click();
  settle();
  EXPECT_EQ(since(before), (QStringList{"POST /v1/logs/clear", "GET /v1/logs"}));
  EXPECT_TRUE(page->lines().isEmpty());
  EXPECT_TRUE(page->view()->ids().isEmpty());
}

TEST_F(LogsPageTest, CopyPutsTheExportOnTheClipboardOnlyWhenItIsTheLog) {
  auto page = showPage<LogsPage>();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  routes.error("GET /v1/logs/export", u("导出失败"), QString(), 500);
  page->copyButton()->click();
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(page->copied(), QString());

  routes.set("GET /v1/logs/export", ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\nfull log\xff"));
  page->copyButton()->click();
  settle();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("full log") + QChar(0xFFFD));
  EXPECT_EQ(page->copied(), u("已复制，可以粘贴给客服"));
  page->copyButton()->click();
  settle();
  EXPECT_EQ(page->copied(), u("已复制，可以粘贴给客服"));
}

// A log the core link refuses for its size is not an empty log, and shows no
// old lines as the core's; the next answer that fits shows again.
TEST_F(LogsPageTest, ALogTooLargeForTheLinkSaysSo) {
  auto page = showPage<LogsPage>();
  ASSERT_EQ(page->view()->ids().size(), 3);
  routes.set("GET /v1/logs",
             ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n{\"lines\":[" +
                                  QByteArray(CoreClient::kMaxReplyBytes, ' ') + "]}"));
  advance(LogsPage::kRefreshMs);
  EXPECT_TRUE(page->view()->ids().isEmpty());
  EXPECT_EQ(page->view()->lineCount(), 0);
  EXPECT_EQ(page->view()->placeholderText(), u("日志过大，无法在这里显示。"));
  routes.json("GET /v1/logs", logJson(lines(0, 3), true));
  advance(ReadBackoff::kFirstWaitMs);  // read again after the back-off
  EXPECT_EQ(page->view()->ids().size(), 3);
  EXPECT_EQ(page->view()->placeholderText(), u("暂无异常。"));
}

// A screen reader reads the log box as a read-only text: its lines, one a
// line, or while the log is empty the sentence shown in their place, also
// when that sentence says the log is too large.
TEST_F(LogsPageTest, AScreenReaderReadsTheLinesOrWhatTheEmptyLogSays) {
  Accessibility::install();
  NetworkFeature::install(*model);
  auto page = showPage<LogsPage>();
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(page->view());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(QAccessible::Name), u("异常日志"));
  EXPECT_TRUE(box->state().readOnly);
  QAccessibleTextInterface* text = box->textInterface();
  ASSERT_TRUE(text);
  const QList<LogLine> three = lines(0, 3);
  const QString all = LogPatch::lineText(three[0]) + "\n" + LogPatch::lineText(three[1]) + "\n" +
                      LogPatch::lineText(three[2]);
  EXPECT_EQ(text->characterCount(), all.size());
  EXPECT_EQ(text->text(0, text->characterCount()), all);
  int start = -1;
  int end = -1;
  const int inSecond = int(LogPatch::lineText(three[0]).size()) + 3;
  EXPECT_EQ(text->textAtOffset(inSecond, QAccessible::LineBoundary, &start, &end),
            LogPatch::lineText(three[1]));
  EXPECT_EQ(text->textAfterOffset(inSecond, QAccessible::LineBoundary, &start, &end),
            LogPatch::lineText(three[2]));
  EXPECT_EQ(text->textBeforeOffset(inSecond, QAccessible::LineBoundary, &start, &end),
            LogPatch::lineText(three[0]));
  EXPECT_EQ(start, 0);

  routes.json("GET /v1/logs", logJson({}, false));
  advance(LogsPage::kRefreshMs);
  EXPECT_EQ(text->text(0, text->characterCount()), u("暂无异常。"));
  routes.set("GET /v1/logs", overTheCap());
  advance(LogsPage::kRefreshMs);
  EXPECT_EQ(text->text(0, text->characterCount()), u("日志过大，无法在这里显示。"));
}

// What the window shows of the log box: the pixels last painted into the
// window (the offscreen platform keeps them), not a fresh rendering.
QImage shownViewport(const LogView& view) {
  QWidget* window = view.window();
  const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
  const QRect at(view.viewport()->mapTo(window, QPoint(0, 0)), view.viewport()->size());
  return shown.copy(at).convertToFormat(QImage::Format_RGB32);
}

// The same part of the window, drawn afresh from what the view holds now.
QImage renderedViewport(const LogView& view) {
  QWidget* window = view.window();
  const QImage whole = window->grab().toImage();
  const QRect at(view.viewport()->mapTo(window, QPoint(0, 0)), view.viewport()->size());
  return whole.copy(at).convertToFormat(QImage::Format_RGB32);
}

// An empty log box whose placeholder changes draws the new one, both ways.
TEST_F(LogsPageTest, AnEmptyLogBoxDrawsWhatItsPlaceholderSaysNow) {
  routes.json("GET /v1/logs", "{}");
  auto page = showPage<LogsPage>();
  settle();
  const QImage empty = shownViewport(*page->view());
  ASSERT_EQ(empty, renderedViewport(*page->view()));

  routes.set("GET /v1/logs",
             ScriptedReply::bytes("HTTP/1.1 200 OK\r\n\r\n{\"lines\":[" +
                                  QByteArray(CoreClient::kMaxReplyBytes, ' ') + "]}"));
  advance(LogsPage::kRefreshMs);
  settle();
  ASSERT_EQ(page->view()->placeholderText(), u("日志过大，无法在这里显示。"));
  const QImage tooLarge = shownViewport(*page->view());
  EXPECT_NE(tooLarge, empty) << "the new placeholder is drawn";
  EXPECT_EQ(tooLarge, renderedViewport(*page->view()));

  routes.json("GET /v1/logs", "{}");
  advance(ReadBackoff::kFirstWaitMs);  // read again after the back-off
  settle();
  ASSERT_EQ(page->view()->placeholderText(), u("暂无异常。"));
  EXPECT_EQ(shownViewport(*page->view()), empty) << "and the old one again";
}

TEST_F(LogsPageTest, OneTimedReadAtATimeWhenTheCoreIsSlow) {
  auto page = showPage<LogsPage>();
  ScriptedReply stalled = ScriptedReply::json(logJson(lines(0, 3), true));
  stalled.delay = std::chrono::milliseconds(400);
  routes.set("GET /v1/logs", stalled);
  const int reads = count("GET /v1/logs");
  // Three ticks while the first read waits for its answer: one request.
  clock.setSettle([] { QCoreApplication::processEvents(); });
  clock.advance(LogsPage::kRefreshMs);
  clock.advance(LogsPage::kRefreshMs);
  clock.advance(LogsPage::kRefreshMs);
  clock.setSettle(settle);
  settle();
  EXPECT_EQ(count("GET /v1/logs"), reads + 1);
}

// The verbose switch is heard by its own row's title, not the page's.
TEST_F(LogsPageTest, TheVerboseSwitchIsNamedForItsRow) {
  Accessibility::install();
  auto page = showPage<LogsPage>();
  auto* toggle = page->findChild<WindowsSwitch*>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(toggle)->text(QAccessible::Name), u("详细日志"));
}

}  // namespace
}  // namespace network_test
