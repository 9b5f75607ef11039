/*
 * Exercises the translation shared by the whole process. A call to apply() picks the language and
 * empties the cache; translate() then finds a text as a table key or as a template whose values
 * are already filled in, and hands back what it cannot match. Roles and counts choose a special
 * row where the language has one, and format() fills values into the translated text. Language and
 * cache are global, so a test sets the language it needs before it translates, and the fixture
 * puts the language back.
 */
#include "base/L.h"
#include "base/Tables.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

// Every test leaves the process in Simplified Chinese, as at start.
class LTest : public ::testing::Test {
 protected:
  // This runs after a failed assertion too, so one failing test does not leave its language to the
  // next.
  void TearDown() override { L::apply(QStringLiteral("zh")); }
};

struct Case {
  const char* language;
  const char* input;
  const char* expected;
};

QString u(const char* text) {
  return QString::fromUtf8(text);
}

TEST_F(LTest, EmptyTextComesBackEmptyAndUncachedInEveryLanguage) {
  for (const char* language : {"zh", "zh-Hant", "en", "ja"}) {
    L::apply(u(language));
    EXPECT_EQ(L::translate(QString()), QString()) << language;
    // The apply() above has just emptied the cache, so the size speaks for this one lookup.
    EXPECT_EQ(L::cacheSize(), 0) << language;
  }
}

TEST_F(LTest, SimplifiedChineseReturnsTextsUnchangedAndCachesNothing) {
  L::apply(u("zh"));
  EXPECT_EQ(L::current(), L::Lang::zh);
  EXPECT_EQ(L::translate(u("连接")), u("连接"));
  EXPECT_EQ(L::translate(u("节点更新失败（502）")), u("节点更新失败（502）"));
  // The table's keys are the Simplified Chinese texts themselves, so this language needs no lookup
  // and has nothing to store.
  EXPECT_EQ(L::cacheSize(), 0);
}

TEST_F(LTest, TranslatesTableEntriesAndFilledInTemplates) {
  // What a "%s" catches is put into the translation as it stands, which is why "，重试" stays Chinese
  // inside an English sentence, and it may span a line break. A plain key has to match whole: "连接"
  // with a trailing blank is not found.
  const Case cases[] = {
      {"en", "连接", "Connection"},
      {"en", "核心没有响应，请稍后再试", "The core isn't responding. Please try again later."},
      {"en", "跟随系统", "System default"},
      {"en", "中国", "China"},
      {"ja", "中国", "中国"},
      {"ja", "%d 台", "%d 台"},
      {"ja", "%d 台设备", "%d 台"},
      {"ja", "知道了", "OK"},
      // Messages of the core with their values already filled in.
      {"en", "节点更新失败（502）", "Couldn't update nodes (502)"},
      {"en", "匹配 3 / 10 条", "3 of 10 match"},
      {"en", "无法连接到服务器（connection reset，重试）",
       "Couldn't connect to the server (connection reset，重试)"},
      {"en", "无法连接到服务器（第一行\n第二行）",
       "Couldn't connect to the server (第一行\n第二行)"},
      {"ja", "节点更新失败（502）", "ノードを更新できませんでした（502）"},
      {"en", "HTTP 404，返回的不是面板数据：内容", "HTTP 404, not a panel response：内容"},
      {"en", "剩余 3.5 GB / 100 GB", "3.5 GB left / 100 GB"},
      // A "%d" group takes only digits.
      {"en", "节点更新失败（abc）", "节点更新失败（abc）"},
      // Texts with nothing to match come back unchanged.
      {"en", "这句话没有翻译", "这句话没有翻译"},
      {"en", "连接 ", "连接 "},
      {"en", "Hello", "Hello"},
      {"en", "12345", "12345"},
      {"en", "ノード", "ノード"},
  };
  for (const Case& c : cases) {
    L::apply(u(c.language));
    EXPECT_EQ(L::translate(u(c.input)), u(c.expected)) << c.language << " " << c.input;
  }
}

TEST_F(LTest, EveryTemplateKeyMatchesItsFilledInText) {
  L::apply(u("en"));
  int templates = 0;
  for (const Tables::Row& row : Tables::data().rows) {
    // Rows without a placeholder are plain texts and not the subject here.
    if (!row.key.contains(u("%s")) && !row.key.contains(u("%d"))) continue;
    ++templates;
    QString filled = row.key;
    // Neither filler contains a placeholder, so the second replacement cannot touch what the first
    // one put in.
    filled.replace(u("%s"), u("x1")).replace(u("%d"), u("7"));
    EXPECT_NE(L::translate(filled), filled) << row.key.toStdString();
  }
  // The lower bound keeps the loop from passing on an empty or shrunken table.
  EXPECT_GE(templates, 119);
}

TEST_F(LTest, TextsInARoleTakeTheRolesRowAndOtherwiseTheirOwn) {
  // "连接" titles the connect page and labels the action that connects; only
  // the languages that word the two apart have a row for the role.
  const struct {
    const char* language;
    const char* plain;
    const char* action;
  } cases[] = {
      {"en", "Connection", "Connect"},
      {"ja", "接続", "接続"},
      {"zh", "连接", "连接"},
      {"zh-Hant", "連線", "連線"},
  };
  const QString text = QString::fromUtf8("连") + QString::fromUtf8("接");  // made at run time
  for (const auto& c : cases) {
    L::apply(u(c.language));
    // Both orders: the two results must not share one cache entry.
    EXPECT_EQ(L::translate(text, L::Role::action), u(c.action)) << c.language;
    EXPECT_EQ(L::translate(text), u(c.plain)) << c.language;
    EXPECT_EQ(L::translate(text, L::Role::action), u(c.action)) << c.language;
  }
  L::apply(u("en"));
  // A text without a row for the role reads as its plain row, or its template.
  EXPECT_EQ(L::translate(u("断开"), L::Role::action), u("Disconnect"));
  EXPECT_EQ(L::translate(u("节点更新失败（502）"), L::Role::action), u("Couldn't update nodes (502)"));
  EXPECT_EQ(L::translate(QString(), L::Role::action), QString());
  // The role's key is the text, a bar and the role's name, so it differs from the plain key.
  EXPECT_EQ(L::roleKey(text, L::Role::action), u("连接|action"));
}

TEST_F(LTest, ACountOfOneTakesTheSingularRowWhereTheLanguageHasOne) {
  const QString text = QString::fromUtf8("全部 %d 个节点");  // made at run time
  // The singular depends on the count being exactly 1: neither 0 nor 11 takes it. Japanese and
  // both forms of Chinese show their plain wording for 1 as well.
  const struct {
    const char* language;
    qint64 count;
    const char* expected;
  } cases[] = {
      {"en", 1, "1 node"},        {"en", 2, "All 2 nodes"},      {"en", 0, "All 0 nodes"},
      {"ja", 1, "全 1 ノード"},   {"zh", 1, "全部 1 个节点"},     {"zh-Hant", 1, "全部 1 個節點"},
      {"en", 11, "All 11 nodes"},
  };
  for (const auto& c : cases) {
    L::apply(u(c.language));
    EXPECT_EQ(L::formatCount(text, c.count), u(c.expected)) << c.language << " " << c.count;
  }
  L::apply(u("en"));
  // A count text without a singular row reads as its plain row.
  EXPECT_EQ(L::formatCount(u("%d 个节点"), 1), u("1 nodes"));
}

TEST_F(LTest, PickerOptionsNameTheLevelAloneUnderTheirLabel) {
  const struct {
    const char* language;
    const char* option;
    const char* plain;
  } cases[] = {
      {"en", "Low", "Low priority"},
      {"ja", "低", "優先度：低"},
      {"zh", "低优先级", "低优先级"},
  };
  const QString text = QString::fromUtf8("低优先级");
  for (const auto& c : cases) {
    L::apply(u(c.language));
    // The role is asked for first and the plain text second under one language, so a cached option
    // text must not answer the plain lookup.
    EXPECT_EQ(L::translate(text, L::Role::option), u(c.option)) << c.language;
    EXPECT_EQ(L::translate(text), u(c.plain)) << c.language;
  }
}

TEST_F(LTest, OverlongTextsSkipTheTemplatesAndComeBackUnchanged) {
  L::apply(u("en"));
  // The template around this reason translates with a short one, as the table test shows, so the
  // length alone makes the difference here.
  const QString reason(5000, QChar(0x4E00));
  const QString text = u("无法连接到服务器（") + reason + u("）");
  EXPECT_EQ(L::translate(text), text);
}

TEST_F(LTest, LongerTemplateWinsOverShorterOneThatAlsoMatches) {
  L::apply(u("en"));
  // "%d 台" would match too, but "%d 台设备" is longer and is tried first.
  EXPECT_EQ(L::translate(u("同时在线 3 台设备")), u("3 devices online at once"));
  // "订单 %s" vs "关联订单 %s": the longer key decides.
  EXPECT_EQ(L::translate(u("关联订单 A123")), u("Order A123"));
  L::apply(u("ja"));
  EXPECT_EQ(L::translate(u("关联订单 A123")), u("関連注文 A123"));
}

TEST_F(LTest, TraditionalChineseAppliesPhrasesBeforeTheScriptTransform) {
  L::apply(u("zh-Hant"));
  EXPECT_EQ(L::current(), L::Lang::zhHant);
  // Phrases are written in simplified characters, so after the script transform they would no
  // longer be found. Longer phrases have to win over their parts: "退出登录" becomes "登出", while "退出"
  // alone becomes "結束". The neighbours of a character decide too: 佣 stays in "可用佣金" and turns into
  // 傭 in "雇佣". Placeholders pass through untouched, so a translated template can still be filled.
  const Case cases[] = {
      {"zh-Hant", "退出登录", "登出"},
      {"zh-Hant", "系统托盘", "系統匣"},
      {"zh-Hant", "保存设置", "儲存設定"},
      {"zh-Hant", "打开窗口后连接服务器", "開啟視窗後連線伺服器"},
      {"zh-Hant", "简体中文", "簡體中文"},
      {"zh-Hant", "Yarvo 123", "Yarvo 123"},
      // Taiwan's words and variants where the transform alone writes others'.
      {"zh-Hant", "软件设置", "軟體設定"},
      {"zh-Hant", "连接与启动", "連線與啟動"},
      {"zh-Hant", "开机启动", "開機啟動"},
      {"zh-Hant", "需要用户名和密码", "需要使用者名稱和密碼"},
      {"zh-Hant", "用户条款", "使用者條款"},
      {"zh-Hant", "可用佣金", "可用佣金"},
      {"zh-Hant", "雇佣", "雇傭"},
      {"zh-Hant", "申请提现", "申請提領"},
      {"zh-Hant", "到账金额", "入帳金額"},
      {"zh-Hant", "其他客户端需重新导入", "其他用戶端需重新匯入"},
      {"zh-Hant", "正在获取套餐…", "正在取得方案…"},
      {"zh-Hant", "添加自定义规则", "新增自訂規則"},
      {"zh-Hant", "默认规则只读", "預設規則唯讀"},
      {"zh-Hant", "实时连接", "即時連線"},
      {"zh-Hant", "先配置出口", "先設定出口"},
      {"zh-Hant", "网页组件", "網頁元件"},
      {"zh-Hant", "全局模式", "全域模式"},
      {"zh-Hant", "在菜单栏中启动", "在選單列中啟動"},
      {"zh-Hant", "菜单", "選單"},
      {"zh-Hant", "显示此帮助并退出", "顯示此說明並結束"},
      {"zh-Hant", "退出 Yarvo", "結束 Yarvo"},
      {"zh-Hant", "%s 已在运行，但没有应答", "%s 已在執行，但沒有回應"},
      {"zh-Hant", "连接列表太大", "連線清單太大"},
      {"zh-Hant", "服务商发布公告后", "服務商發布公告後"},
      // A search's hits are 符合, a rule's matching 比對.
      {"zh-Hant", "匹配 %d / %d 条", "符合 %d / %d 條"},
      {"zh-Hant", "没有匹配的连接", "沒有符合的連線"},
      {"zh-Hant", "匹配方式", "比對方式"},
      {"zh-Hant", "自定义规则优先匹配", "自訂規則優先比對"},
      {"zh-Hant", "在线客服不能以 root 身份运行，请以普通用户身份打开本软件",
       "線上客服不能以 root 身分執行，請以一般使用者身分開啟本軟體"},
      {"zh-Hant", "系统管理员", "系統管理員"},
      {"zh-Hant", "联系客服", "聯絡客服"},
      {"zh-Hant", "消息", "訊息"},
      {"zh-Hant", "在线客服打开时间过长，请关闭此窗口后重试",
       "線上客服開啟時間過長，請關閉此視窗後重試"},
      // A server's answer is 傳回, the way back stays 返回; a mail domain is 網域.
      {"zh-Hant", "核心返回了错误 %d", "核心傳回錯誤 %d"},
      {"zh-Hant", "HTTP %d，返回的不是面板数据", "HTTP %d，傳回的不是面板資料"},
      {"zh-Hant", "返回登录", "返回登入"},
      {"zh-Hant", "邮箱后缀", "信箱網域"},
      {"zh-Hant", "不支持该邮箱后缀，请在右侧选择邮箱后缀，无需手动填写",
       "不支援該信箱網域，請在右側選擇信箱網域，無需手動填寫"},
      {"zh-Hant", "域名后缀（含子域名）", "網域後綴（含子網域）"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(L::translate(u(c.input)), u(c.expected)) << c.input;
  }
}

TEST_F(LTest, CacheIsEmptiedBeforeItGrowsPastTheBound) {
  L::apply(u("en"));
  // The texts have no translation and are cached all the same, each under its own entry.
  for (int i = 0; i < 4001; ++i) L::translate(QStringLiteral("text %1").arg(i));
  EXPECT_EQ(L::cacheSize(), 4001);
  // A repeated text is answered from the cache and adds no entry, even with the cache full.
  EXPECT_EQ(L::translate(QStringLiteral("text 1")), QStringLiteral("text 1"));
  EXPECT_EQ(L::cacheSize(), 4001);
  // The next new text finds the cache past its bound. Everything is dropped at once, not just the
  // oldest entry, and only this text is left, hence the size of 1.
  L::translate(QStringLiteral("one more"));
  EXPECT_EQ(L::cacheSize(), 1);
}

TEST_F(LTest, ApplyEmptiesTheCacheEvenWithoutChange) {
  L::apply(u("en"));
  L::translate(u("连接"));
  EXPECT_EQ(L::cacheSize(), 1);
  // Applying the language already in use still empties the cache.
  L::apply(u("en"));
  EXPECT_EQ(L::cacheSize(), 0);
  EXPECT_EQ(L::translate(u("连接")), u("Connection"));
}

TEST_F(LTest, ApplyMapsSettingValuesAndTreatsOthersAsSystem) {
  const struct {
    const char* value;
    L::Lang expected;
  } cases[] = {
      {"zh", L::Lang::zh}, {"zh-Hant", L::Lang::zhHant}, {"en", L::Lang::en}, {"ja", L::Lang::ja}};
  for (const auto& c : cases) {
    L::apply(u(c.value));
    EXPECT_EQ(L::current(), c.expected) << c.value;
  }
  // Setting values are compared with their case, so "EN" and "zh-hant" count as unknown. The
  // result is held against fromSystem() because the machine's own language is not known here.
  for (const char* other : {"system", "fr", "", "EN", "zh-hant"}) {
    L::apply(u(other));
    EXPECT_EQ(L::current(), L::fromSystem()) << other;
  }
}

TEST(LFromSystem, FollowsTheFirstPreferredLanguage) {
  // The list is handed in, so the machine's settings play no part. Only the first entry counts:
  // English before Chinese gives English. Hong Kong, Macau and Taiwan mean Traditional even
  // without a script, but only for the language zh, so "yue-Hant-HK" falls to English. An empty
  // list gives Simplified Chinese.
  const struct {
    QStringList preferred;
    L::Lang expected;
  } cases[] = {
      {{u("zh-Hant-TW")}, L::Lang::zhHant},
      {{u("zh-HK")}, L::Lang::zhHant},
      {{u("zh-MO")}, L::Lang::zhHant},
      {{u("zh-TW")}, L::Lang::zhHant},
      {{u("zh-Hans-CN")}, L::Lang::zh},
      {{u("zh-SG")}, L::Lang::zh},
      {{u("ja-JP")}, L::Lang::ja},
      {{u("en-GB")}, L::Lang::en},
      {{u("yue-Hant-HK")}, L::Lang::en},
      {{u("en-US"), u("zh-CN")}, L::Lang::en},
      {{}, L::Lang::zh},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(L::fromSystem(c.preferred), c.expected) << c.preferred.join(u(",")).toStdString();
  }
}

TEST(LChoices, ListsThePickerRowsInOrder) {
  const QList<L::Choice>& rows = L::choices();
  // This has to stop the test on a wrong size, since the rows are then read by index up to 4.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].value, u("system"));
  // The system row carries no title of its own, while the others name each language in that
  // language.
  EXPECT_FALSE(rows[0].title.has_value());
  const char* values[] = {"zh", "zh-Hant", "en", "ja"};
  const char* titles[] = {"简体中文", "繁體中文", "English", "日本語"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i + 1].value, u(values[i]));
    EXPECT_EQ(rows[i + 1].title, u(titles[i]));
  }
}

TEST_F(LTest, FormatTranslatesFirstThenFillsValues) {
  L::apply(u("zh"));
  EXPECT_EQ(L::format(u("%d%% 优惠"), 15), u("15% 优惠"));
  L::apply(u("en"));
  // The key is looked up with its placeholders still in it, and the value goes into the
  // translation afterwards.
  EXPECT_EQ(L::format(u("%d%% 优惠"), 15), u("15% off"));
  EXPECT_EQ(L::format(u("版本 %s（%d）"), u("2.1.0"), 210), u("Version 2.1.0 (210)"));
  EXPECT_EQ(L::format(u("匹配 %d / %d 条"), 3, 10), u("3 of 10 match"));
  // The translation may format a value differently from its key: here the month gains a leading
  // zero, so 3 becomes "03".
  EXPECT_EQ(L::format(u("%d年%d月 · 单位 GB"), 2026, 3), u("2026-03 · in GB"));
  // Without values the translation stays unformatted, "%%" included.
  EXPECT_EQ(L::format(u("%d%% 优惠")), u("%d%% off"));
}

TEST_F(LTest, FormatHandlesWidthsSignsAndMissingValues) {
  // The width counts the sign, so "%03d" of -5 gives "-05", and it never cuts a longer number. A
  // placeholder without a value turns into nothing, and a surplus value is ignored. Inserted text
  // is not scanned again, so a value of "%1 %d %s" stays as it is. A percent sign that starts no
  // placeholder is kept.
  const struct {
    const char* format;
    QList<L::Value> values;
    const char* expected;
  } cases[] = {
      {"%02d:%02d", {qint64(5), qint64(7)}, "05:07"},
      {"%d:%02d:%02d", {qint64(25), qint64(0), qint64(9)}, "25:00:09"},
      {"%02d", {qint64(123)}, "123"},
      {"%03d", {qint64(-5)}, "-05"},
      {"%4d|", {qint64(42)}, "  42|"},
      {"%d", {std::numeric_limits<qint64>::max()}, "9223372036854775807"},
      {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
      {"%s 和 %s", {u("甲")}, "甲 和 "},
      {"%s %d %s", {u("a")}, "a  "},
      {"100%%", {u("x")}, "100%"},
      {"%s", {u("%1 %d %s")}, "%1 %d %s"},
      {"50% 折扣 %d", {qint64(3)}, "50% 折扣 3"},
      {"末尾 %", {qint64(3)}, "末尾 %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(L::formatValues(u(c.format), c.values), u(c.expected)) << c.format;
  }
}

TEST_F(LTest, WorkerThreadsTranslateWhileTheLanguageChanges) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        // Another thread may switch the language at any moment, so only a non-empty result can be
        // expected, not a certain wording.
        const QString out = L::translate(u("核心没有响应，请稍后再试"));
        EXPECT_FALSE(out.isEmpty());
        // With i below 500, the numbers of the four workers never overlap, so each thread brings
        // texts that the others do not.
        L::translate(QStringLiteral("节点更新失败（%1）").arg(t * 1000 + i));
        (void)L::current();
      }
    });
  }
  for (int i = 0; i < 200; ++i) L::apply(u(i % 2 ? "en" : "zh-Hant"));
  // The threads must be joined before the vector goes, because destroying a joinable std::thread
  // ends the program.
  for (std::thread& worker : workers) worker.join();
}

}  // namespace
