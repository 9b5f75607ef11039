// The frame of a list page: a panel in place of the list while there is none,
// kept while it says the same, else the list under its count line.
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderEvents.h"
#include "ui/access/SpokenText.h"
#include "ui/lists/ListFrame.h"
#include "ui/page/EmptyCard.h"
#include "ui/page/TabStops.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

ListFrame::Panel said(const QString& title, const QString& text = QStringLiteral("text")) {
  return {QStringLiteral("bell"), title, text, std::nullopt};
}

class ListFrameTest : public ::testing::Test {
 protected:
  int made = 0;
  QWidget* list = new QWidget;
  ListFrame frame{list, ListFrame::Count::line, [this](const ListFrame::Panel& panel) {
                    ++made;
                    return new QLabel(panel.title);
                  }};
};

TEST_F(ListFrameTest, APanelStaysWhileItSaysTheSameAndTheListTakesItsPlace) {
  // No holder in between: each layout above a grid costs a turn of the event
  // loop before its first cells show.
  EXPECT_EQ(list->parentWidget(), &frame);
  frame.resize(400, 300);
  frame.show();
  EXPECT_FALSE(frame.showsList());
  frame.showPanel(said(QStringLiteral("loading")));
  QWidget* loading = frame.panel();
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(list->isVisibleTo(&frame));
  EXPECT_EQ(frame.countLine(), nullptr);

  frame.showPanel(said(QStringLiteral("loading")));
  EXPECT_EQ(frame.panel(), loading) << "the same panel stays";
  EXPECT_EQ(made, 1);
  frame.showPanel(said(QStringLiteral("failed"), QStringLiteral("one error")));
  frame.showPanel(said(QStringLiteral("failed"), QStringLiteral("another error")));
  EXPECT_NE(frame.panel(), loading);
  EXPECT_EQ(made, 3) << "another error is another panel";

  frame.showList(QStringLiteral("3 items"));
  EXPECT_TRUE(frame.showsList());
  EXPECT_EQ(frame.panel(), nullptr);
  EXPECT_TRUE(list->isVisibleTo(&frame));
  ASSERT_NE(frame.countLine(), nullptr);
  EXPECT_EQ(frame.countLine()->text(), QStringLiteral("3 items"));

  // Back to a panel shown before: it is made anew.
  frame.showPanel(said(QStringLiteral("failed"), QStringLiteral("another error")));
  EXPECT_EQ(made, 4);
  EXPECT_FALSE(list->isVisibleTo(&frame));
}

TEST(ListFrame, APageWithoutRecordsShowsItsFailedLoadingEmptyOrTooLargePanel) {
  const ListFrame::Panels panels{"doc.text",
                                 "正在加载订单…",
                                 "订单加载失败",
                                 "暂无订单",
                                 "购买套餐后，订单会显示在这里。",
                                 "订单过多",
                                 "订单列表太大，无法在这里显示。"};
  const auto text = [](const char* key) { return QString::fromUtf8(key); };
  const std::optional<QString> error = QStringLiteral("核心没有响应");
  const QString warning = QStringLiteral("exclamationmark.triangle");
  const ListFrame::Panel tooLarge{warning, text(panels.tooLarge), text(panels.tooLargeText),
                                  std::nullopt};
  struct Case {
    ListFrame::Outcome outcome;
    ListFrame::Panel panel;
  } const cases[] = {
      {{false, error, false}, {warning, text(panels.failed), *error, QStringLiteral("重试")}},
      {{false, std::nullopt, false},
       {text(panels.icon), text(panels.loading), QStringLiteral("请稍候。"), std::nullopt}},
      {{true, error, false},
       {text(panels.icon), text(panels.empty), text(panels.emptyText), std::nullopt}},
      {{true, std::nullopt, false},
       {text(panels.icon), text(panels.empty), text(panels.emptyText), std::nullopt}},
      // Too large whatever else is known, and never with a retry.
      {{false, std::nullopt, true}, tooLarge},
      {{false, error, true}, tooLarge},
      {{true, std::nullopt, true}, tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel.title.toStdString());
    const ListFrame::Panel panel = ListFrame::panelFor(panels, c.outcome);
    EXPECT_EQ(panel.icon, c.panel.icon);
    EXPECT_EQ(panel.title, c.panel.title);
    EXPECT_EQ(panel.text, c.panel.text);
    EXPECT_EQ(panel.action, c.panel.action);
  }
}

TEST(ListFrame, AFrameWithoutACountLineHasNone) {
  auto* list = new QWidget;
  ListFrame frame(list, ListFrame::Count::none,
                  [](const ListFrame::Panel&) { return new QWidget; });
  frame.showList();
  EXPECT_TRUE(list->isVisibleTo(&frame));
  EXPECT_EQ(frame.countLine(), nullptr);
}

}  // namespace

// A panel without an action of its own is a keyboard stop while a reader
// listens, read as both of its lines in its name (a reader speaks no
// description of a focused text); to a sighted user of the keyboard it is no
// stop that does nothing. One with an action leaves all that to its button.
TEST(ListFrame, APanelWithoutAnActionIsATabStopForAReaderReadAsItsTitleAndText) {
  Accessibility::install();
  struct Quiet {
    ~Quiet() { Accessibility::listenForTesting({}); }
  } quiet;
  EmptyCard note(QStringLiteral("bell"), QStringLiteral("Too many orders"),
                 QStringLiteral("The order list is too large to show here."));
  EXPECT_EQ(note.focusPolicy(), Qt::NoFocus) << "a dead stop without a reader";
  EXPECT_FALSE(TabStops::isStop(&note));

  // A reader that comes while the panel is shown.
  Accessibility::listenForTesting([](QAccessibleEvent*) {});
  EXPECT_EQ(note.focusPolicy(), Qt::TabFocus);
  EXPECT_TRUE(TabStops::isStop(&note));
  EXPECT_EQ(note.accessibleName(),
            SpokenText::join({QStringLiteral("Too many orders"),
                              QStringLiteral("The order list is too large to show here.")}));
  EXPECT_TRUE(note.accessibleDescription().isEmpty());
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&note);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->role(), QAccessible::StaticText);
  EXPECT_EQ(read->text(QAccessible::Name), note.accessibleName());

  EmptyCard failed(QStringLiteral("bell"), QStringLiteral("Couldn't load"), QStringLiteral("error"),
                   QStringLiteral("Retry"), [] {});
  EXPECT_EQ(failed.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(failed.accessibleName().isEmpty());

  // And goes again.
  Accessibility::listenForTesting({});
  EXPECT_EQ(note.focusPolicy(), Qt::NoFocus);
}

// The panel that held the focus ("loading") hands it to the list that takes
// its place, rather than to whatever follows in the window.
TEST(ListFrame, AFocusedPanelHandsTheFocusToTheList) {
  // A reader, which reaches the panel.
  Accessibility::listenForTesting([](QAccessibleEvent*) {});
  struct Quiet {
    ~Quiet() { Accessibility::listenForTesting({}); }
  } quiet;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* list = new QLineEdit;
  auto* frame = new ListFrame(list, ListFrame::Count::none, [](const ListFrame::Panel& panel) {
    return new EmptyCard(panel.icon, panel.title, panel.text);
  });
  layout->addWidget(frame);
  auto* after = new QLineEdit;
  layout->addWidget(after);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  frame->showPanel(said(QStringLiteral("loading")));
  // A control made after the panel: next to it in the window's chain.
  auto* later = new QLineEdit;
  layout->addWidget(later);
  QApplication::processEvents();
  ASSERT_NE(frame->panel(), nullptr);
  frame->panel()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(frame->panel()->hasFocus());
  frame->showList();
  EXPECT_EQ(QApplication::focusWidget(), list);
}
