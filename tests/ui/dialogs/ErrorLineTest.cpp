// A dialog's error line, and any message made live, is heard by itself: once
// as it appears or says something new, once more for the same failure after
// a new try, never for a text that stays as it is or a line that goes.

#include "base/Theme.h"
#include "ui/access/AccessEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace {

using namespace Qt::StringLiterals;

// The announcements sent once the turn ends: the names of the notifications
// shown.
QStringList announced(AccessEvents& events) {
  QCoreApplication::processEvents();
  QStringList names;
  for (const AccessEvents::Event& event : events.of(QAccessible::ObjectShow)) {
    EXPECT_EQ(event.role, QAccessible::Notification);
    names << event.name;
  }
  events.clear();
  return names;
}

// A window a reader can reach, with the widget in it, read through our own
// interfaces.
class Shown {
 public:
  explicit Shown(QWidget* content) {
    Accessibility::install();
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(content);
    window_.resize(400, 300);
    window_.show();
    QCoreApplication::processEvents();
  }

 private:
  QWidget window_;
};

TEST(ErrorLine, EachOutcomeIsHeardOnceAndTheSameFailureAgainToo) {
  auto* line = new ErrorLine(8, 0);
  Shown window(line);
  AccessEvents events;
  const QString differ = u"两次输入的新密码不一致"_s;
  struct Step {
    std::optional<QString> set;
    QStringList heard;
  } steps[] = {
      {differ, {differ}},
      {differ, {differ}},  // OK pressed again: the same failure is news
      {u"原密码错误"_s, {u"原密码错误"_s}},
      {std::nullopt, {}},
      {differ, {differ}},
  };
  for (const Step& step : steps) {
    line->set(step.set);
    EXPECT_EQ(announced(events), step.heard) << step.set.value_or(u"(none)"_s).toStdString();
    EXPECT_EQ(line->text(), step.set.value_or(QString()));
  }
}

// An error text a dialog shows and hides itself, as it refreshes.
TEST(ErrorLine, AnErrorTextIsHeardAsItAppearsOrChangesAndNotAsItIsSetAgain) {
  auto* box = new QWidget;
  auto* inset = new QVBoxLayout(box);
  TextLabel* error = ErrorLine::newText();
  inset->addWidget(error);
  box->hide();
  Shown window(box);
  AccessEvents events;
  const auto refresh = [&](const std::optional<QString>& text) {
    box->setVisible(text.has_value());
    error->setText(text.value_or(QString()));
  };

  refresh(u"规则内容不能为空"_s);
  EXPECT_EQ(announced(events), QStringList{u"规则内容不能为空"_s});
  refresh(u"规则内容不能为空"_s);  // a refresh for another reason
  EXPECT_EQ(announced(events), QStringList{});
  refresh(u"保存失败"_s);
  EXPECT_EQ(announced(events), QStringList{u"保存失败"_s});
  // A new try clears the line and fails the same way, in one turn: once.
  refresh(std::nullopt);
  refresh(u"保存失败"_s);
  EXPECT_EQ(announced(events), QStringList{u"保存失败"_s});
  refresh(std::nullopt);
  EXPECT_EQ(announced(events), QStringList{});
  // A text set on a line out of sight is not read.
  error->setText(u"未显示"_s);
  EXPECT_EQ(announced(events), QStringList{});
}

// A message that its view hides and shows again is read out as it shows;
// one that appears with its window (a page, a dialog) is met where it
// stands.
TEST(ErrorLine, AMessageShownAgainIsHeardButNotOneThatOpensWithItsWindow) {
  auto* status = new TextLabel(u"已连接"_s, 12, QFont::Normal, Theme::good);
  Accessibility::setLive(status);
  AccessEvents events;
  Shown window(status);
  EXPECT_EQ(announced(events), QStringList{});
  status->hide();
  EXPECT_EQ(announced(events), QStringList{});
  status->show();
  EXPECT_EQ(announced(events), QStringList{u"已连接"_s});
}

// A panel of outcomes made live is one notification named by its lines, read
// out whole as it is shown in place.
TEST(ErrorLine, ALivePanelIsReadOutWholeAsItIsShown) {
  auto* holder = new QWidget;
  auto* slot = new QVBoxLayout(holder);
  Shown window(holder);
  AccessEvents events;
  auto* panel = new QWidget;
  Accessibility::setLive(panel);
  panel->hide();
  auto* lines = new QVBoxLayout(panel);
  lines->addWidget(new TextLabel(u"兑换成功"_s, 16, QFont::DemiBold, Theme::text));
  lines->addWidget(new TextLabel(u"套餐与节点正在同步。"_s, 12, QFont::Normal, Theme::secondary));
  slot->addWidget(panel);
  EXPECT_EQ(announced(events), QStringList{}) << "not before it is shown";
  panel->show();
  const QStringList heard = announced(events);
  ASSERT_EQ(heard.size(), 1);
  EXPECT_TRUE(heard[0].contains(u"兑换成功"_s)) << heard[0].toStdString();
  EXPECT_TRUE(heard[0].contains(u"套餐与节点正在同步"_s)) << heard[0].toStdString();
}

}  // namespace
