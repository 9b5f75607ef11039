/*
 * Checks the chat panel's widget on its own, with no chat engine behind it: the status line's
 * layout, the background colour, the change from status line to page, and where the focus goes.
 * Each test puts its own ChatPanelView on the stack, gives it a status text first and then shows
 * or grabs it. Language and appearance are global state, so the fixture sets both back after each
 * test.
 */
#include "SupportFixture.h"

#include "base/L.h"
#include "base/Theme.h"
#include "support/panel/ChatPanelView.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace support_test {
namespace {

const char* const kMissing = "无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件";
const char* const kNetwork = "客服页面加载失败，请检查网络后重新打开";
const char* const kClock =
    "系统时间不对，客服页面打不开。请在桌面的日期与时间设置里打开自动同步时间，然后重新打开";

class ChatPanelViewTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test may leave dark mode or another language behind.
  void TearDown() override {
    Theme::setDark(false);
    L::apply(u("zh"));
  }
};

TEST_F(ChatPanelViewTest, TheStatusLineIsNeverCutAtThePanelsWidth) {
  for (const char* language : {"zh", "en", "ja"}) {
    L::apply(u(language));
    for (const char* text : {kMissing, kNetwork, kClock}) {
      ChatPanelView panel;
      panel.setStatus(L::translate(u(text)));
      panel.resize(380, 560);
      panel.show();
      // The layout must be worked out before the label's width and height are read.
      QApplication::processEvents();
      TextLabel* status = panel.status();
      const std::string where = std::string(language) + ": " + text;
      // The label gets the panel's width less 48, so 332 here.
      EXPECT_EQ(status->width(), 380 - 48) << where;
      // Its row is as high as the lines it breaks into at its own width.
      EXPECT_GE(status->height(), status->heightForWidth(status->width())) << where;
      EXPECT_EQ(status->shownText(), status->text()) << where;
    }
  }
}

TEST_F(ChatPanelViewTest, ThePanelIsPaintedInTheAppearanceInEffect) {
  ChatPanelView panel;
  panel.setStatus(u(kMissing));
  panel.resize(380, 560);
  for (const bool dark : {false, true}) {
    Theme::setDark(dark);
    panel.appearanceChanged();
    const QImage picture = panel.grab().toImage();
    // One point near the top left and one near the bottom right of the 380 by 560 picture: a
    // background that fills only part of it fails.
    EXPECT_EQ(picture.pixelColor(10, 10), Theme::bg()) << (dark ? "dark" : "light");
    EXPECT_EQ(picture.pixelColor(370, 550), Theme::bg()) << (dark ? "dark" : "light");
  }
}

TEST_F(ChatPanelViewTest, ThePageCoversTheStatusLineForGood) {
  ChatPanelView panel;
  panel.setStatus(u("正在连接客服…"));
  auto* page = new QWidget;
  panel.setPage(page);
  panel.resize(380, 560);
  panel.show();
  // Showing the panel must not bring the page up with it; only showPage() does.
  EXPECT_FALSE(page->isVisible());
  EXPECT_TRUE(panel.status()->isVisible());
  panel.showPage();
  QApplication::processEvents();
  EXPECT_TRUE(panel.pageShown());
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(panel.status()->isVisible());
  EXPECT_EQ(page->geometry(), panel.rect());
}

TEST_F(ChatPanelViewTest, TheFocusLandsOnThePanelThenOnItsPage) {
  ChatPanelView panel;
  panel.setStatus(u("正在连接客服…"));
  auto* page = new QWidget;
  page->setFocusPolicy(Qt::StrongFocus);
  panel.setPage(page);
  panel.show();
  panel.takeFocus();
  // The page accepts focus but is still hidden, so the panel itself has to hold it.
  EXPECT_EQ(panel.focusWidget(), &panel);
  panel.showPage();
  EXPECT_EQ(panel.focusWidget(), page);
  // Asking again must not pull the focus back from the page.
  panel.takeFocus();
  EXPECT_EQ(panel.focusWidget(), page);
}

}  // namespace

}  // namespace support_test
