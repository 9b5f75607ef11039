#include "base/L.h"
#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleText.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/StyledButton.h"
#include "ui/text/TextLabel.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QPushButton>

#include <memory>

namespace {

class SpokenTextTest : public ::testing::Test {
 protected:
  ~SpokenTextTest() override { L::apply(QStringLiteral("zh")); }
};

// What the eye reads as marks, a voice says as words and pauses, in each
// language; the fields of one name are joined by the language's own comma.
TEST_F(SpokenTextTest, MarksBecomeWordsAndPausesInEachLanguage) {
  const QString flag = QStringLiteral("\U0001F1EF\U0001F1F5");  // the flag of Japan
  struct Case {
    const char* language;
    QString shown;
    QString said;
  };
  const Case cases[] = {
      {"en", QStringLiteral("Safari · HTTPS · 3 min"), QStringLiteral("Safari, HTTPS, 3 min")},
      {"en", QStringLiteral("↓ 2.6 MB   ↑ 111 KB"), QStringLiteral("down 2.6 MB, up 111 KB")},
      {"en", QStringLiteral("Details ›"), QStringLiteral("Details")},
      {"en", QStringLiteral("Japan nodes\n(changed network)\t&  timeouts"),
       QStringLiteral("Japan nodes (changed network) & timeouts")},
      {"en", flag + QStringLiteral(" Tokyo 01"), QStringLiteral("Tokyo 01")},
      {"en", QStringLiteral("Auto · ") + flag + QStringLiteral(" Tokyo"),
       QStringLiteral("Auto, Tokyo")},
      {"ja", QStringLiteral("Safari · HTTPS"), QStringLiteral("Safari\u3001HTTPS")},
      {"ja", QStringLiteral("↓ 2.6 MB ↑ 111 KB"),
       QStringLiteral("下り 2.6 MB\u3001上り 111 KB")},
      {"zh", QStringLiteral("↓ 2.6 MB ↑ 111 KB"), QStringLiteral("下载 2.6 MB\uFF0C上传 111 KB")},
      {"zh", QStringLiteral("让·雅克"), QStringLiteral("让·雅克")},
      {"zh", QStringLiteral("查看详情 ›"), QStringLiteral("查看详情")},
  };
  for (const Case& c : cases) {
    L::apply(QString::fromLatin1(c.language));
    EXPECT_EQ(SpokenText::of(c.shown), c.said) << c.language << ' ' << c.shown.toStdString();
  }
  L::apply(QStringLiteral("ja"));
  EXPECT_EQ(SpokenText::join({QStringLiteral("東京"), QString(), QStringLiteral("12 ms")}),
            QStringLiteral("東京\u300112 ms"));
  L::apply(QStringLiteral("en"));
  EXPECT_EQ(SpokenText::join({QStringLiteral("Tokyo"), QStringLiteral("12 ms")}),
            QStringLiteral("Tokyo, 12 ms"));
}

// A megabyte from the core reaches a reader as its start, whether it is one
// text or a field of a row, and a painted text's name is bounded the same way.
TEST_F(SpokenTextTest, AMegabyteIsSaidBounded) {
  const QString huge(1 << 20, QLatin1Char('x'));
  EXPECT_EQ(SpokenText::of(huge).size(), SpokenText::kMaxLength + 1);
  EXPECT_EQ(SpokenText::join({huge, QStringLiteral("paid")}),
            SpokenText::bounded(huge, SpokenText::kPartLength) + SpokenText::separator() +
                QStringLiteral("paid"));
  EXPECT_TRUE(SpokenText::of(huge).endsWith(QChar(0x2026)));
  // A character of two halves at the cut is not parted.
  QString pairs;
  for (int i = 0; i < 2000; ++i) pairs += QStringLiteral("\U0001F600");
  const QString cut = SpokenText::of(pairs);
  EXPECT_FALSE(cut.at(cut.size() - 2).isHighSurrogate());
  TextLabel label(huge, 13, QFont::Normal, Theme::text);
  AccessibleText reader(&label,
                        [](const QWidget* w) { return static_cast<const TextLabel*>(w)->text(); });
  EXPECT_LE(reader.text(QAccessible::Name).size(), SpokenText::kMaxLength + 1);
  EXPECT_EQ(reader.characterCount(), huge.size()) << "the text interface has the whole text";
}

// The short fields of a joined name are said whatever the free texts before
// them hold: each long part is cut to about what a card shows, and shorter
// still when many long parts share the bound.
TEST_F(SpokenTextTest, EveryPartOfAJoinedNameIsSaid) {
  L::apply(QStringLiteral("en"));
  const QString huge(1 << 20, QLatin1Char('x'));
  const QString longer(3 * SpokenText::kPartLength, QLatin1Char('y'));
  const struct {
    const char* name;
    QStringList parts;
  } cases[] = {
      {"a megabyte first", {huge, QStringLiteral("Answered"), QStringLiteral("High priority")}},
      {"two long texts", {longer, huge, QStringLiteral("2023-11-14")}},
      {"ten long texts", QStringList(10, longer) << QStringLiteral("paid")},
      {"all short", {QStringLiteral("Tokyo"), QStringLiteral("12 ms")}},
  };
  for (const auto& c : cases) {
    const QString said = SpokenText::join(c.parts);
    EXPECT_LE(said.size(), SpokenText::kMaxLength + 1) << c.name;
    const QStringList heard = said.split(SpokenText::separator());
    ASSERT_EQ(heard.size(), c.parts.size()) << c.name;
    for (qsizetype i = 0; i < heard.size(); ++i) {
      EXPECT_LE(heard[i].size(), SpokenText::kPartLength + 1) << c.name << ' ' << i;
      EXPECT_TRUE(c.parts[i].startsWith(heard[i].chopped(heard[i].endsWith(QChar(0x2026)))))
          << c.name << ' ' << i;
    }
    EXPECT_EQ(heard.last(), c.parts.last()) << c.name << ": the last field is whole";
  }
}

// A description made of what a sighted user reads beside a control (a state
// line, a plan's lines) is said the same way, whichever interface serves the
// control: a painted button's, a painted text's, or Qt's own.
TEST_F(SpokenTextTest, ADescriptionIsSaidAsItsNameIsOnEveryControl) {
  Accessibility::install();
  L::apply(QStringLiteral("en"));
  const QString huge(1 << 20, QLatin1Char('x'));
  struct Case {
    const char* kind;
    QString description;
    QString said;
  };
  const Case cases[] = {
      {"painted button", QStringLiteral("Not connected · Auto · Ready"),
       QStringLiteral("Not connected, Auto, Ready")},
      {"painted text", QStringLiteral("Pro · ↓ 2.6 MB ↑ 111 KB"),
       QStringLiteral("Pro, down 2.6 MB, up 111 KB")},
      {"Qt button", QStringLiteral("Details ›"), QStringLiteral("Details")},
      {"Qt button", huge, SpokenText::bounded(huge)},
  };
  for (const Case& c : cases) {
    const QString kind = QString::fromLatin1(c.kind);
    std::unique_ptr<QWidget> widget;
    if (kind == u"painted button") {
      widget = std::make_unique<StyledButton>(QStringLiteral("Renew plan"), PrimaryButtonStyle{});
    } else if (kind == u"painted text") {
      widget = std::make_unique<TextLabel>(QStringLiteral("Pro"), 13, QFont::Normal, Theme::text);
    } else {
      widget = std::make_unique<QPushButton>(QStringLiteral("Pay"));
    }
    Accessibility::describe(widget.get(), c.description);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Description), c.said) << c.kind;
  }
  // A painted button's label is said the same way.
  StyledButton details(QStringLiteral("Details ›"), PrimaryButtonStyle{});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&details)->text(QAccessible::Name),
            QStringLiteral("Details"));
  StyledButton title(huge, PrimaryButtonStyle{});
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&title)->text(QAccessible::Name).size(),
            SpokenText::kMaxLength + 1);
}

}  // namespace
