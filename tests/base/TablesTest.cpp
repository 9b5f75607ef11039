/*
 * Checks the translation table behind Tables, both its content and its use by the program. Some
 * tests scan the C++ files under src with regular expressions and look up the texts found there;
 * others walk the parsed rows and hold them to rules on placeholders, wording and letter case.
 * Failure messages mostly carry a table line or a source position, so a bad entry can be found
 * from the test output. The tests share the loaded tables and only read them; the Traditional
 * Chinese test also switches the language through L::apply and sets "zh" when it ends.
 */
#include "base/Tables.h"

#include "base/L.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include "Printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

struct Literal {
  QString text;
  // Relative path and 1-based line, as in "src/x.cpp:12"; used in failure messages.
  QString where;
  QString role;  // the L::Role the text is asked for in, if any
  bool toast = false;  // handed straight to the model's show()
};

// Reads one C++ string literal (and the literals written right after it, which
// the compiler joins) starting at the opening quote; undoes the usual escapes.
QString readLiteral(const QString& source, qsizetype& pos) {
  // pos is input and output: it must stand on an opening quote, and it ends just behind the last
  // closing quote, before any blanks there. The caller matches the role argument from exactly that
  // spot. If pos stands on anything else, the loop never runs and the result is empty.
  QString out;
  while (pos < source.size() && source[pos] == QLatin1Char('"')) {
    ++pos;
    while (pos < source.size() && source[pos] != QLatin1Char('"')) {
      QChar c = source[pos++];
      // A backslash that is the last character of the source has nothing to escape, so it is kept
      // as it is.
      if (c != QLatin1Char('\\') || pos >= source.size()) {
        out += c;
        continue;
      }
      const QChar e = source[pos++];
      switch (e.unicode()) {
        case u'n':
          out += QLatin1Char('\n');
          break;
        case u't':
          out += QLatin1Char('\t');
          break;
        case u'\\':
          out += QLatin1Char('\\');
          break;
        case u'"':
          out += QLatin1Char('"');
          break;
        case u'\'':
          out += QLatin1Char('\'');
          break;
        case u'u':
        case u'U': {
          const int digits = e == QLatin1Char('u') ? 4 : 8;
          bool ok = false;
          const uint code = source.mid(pos, digits).toUInt(&ok, 16);
          pos += digits;
          if (ok) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
          break;
        }
        default:
          // Other escapes, such as \x or octal ones, are not decoded: the backslash and the letter
          // stay in the text, and a key written that way would not match its row.
          out += QLatin1Char('\\');
          out += e;
      }
    }
    ++pos;  // closing quote
    // Adjacent literals, possibly on the next line.
    qsizetype next = pos;
    while (next < source.size() && source[next].isSpace()) ++next;
    // pos moves to the next opening quote, past a prefix if there is one, and the outer loop goes
    // on appending to the same text. With no literal following, pos stays at the closing quote's
    // end and the loop stops, unless a quote stands right there.
    if (next < source.size() && source[next] == QLatin1Char('"')) {
      pos = next;
    } else if (source.mid(next, 3) == QLatin1String("u8\"")) {
      pos = next + 2;
    } else if (source.mid(next, 2) == QLatin1String("u\"")) {
      pos = next + 1;
    }
  }
  return out;
}

// Every literal that the program's sources hand to L::translate, L::format,
// L::formatCount or L::key, with the file and line it stands on.
QList<Literal> interfaceLiterals() {
  // The pattern ends with the opening quote, after an optional wrapper and prefix. A call whose
  // first argument is a variable does not match, so its texts are not covered by this scan.
  static const QRegularExpression call(QStringLiteral(
      R"(\bL::(?:translate|format|formatCount|key)\(\s*(?:QStringLiteral\(\s*|QString::fromUtf8\(\s*|QLatin1String\(\s*)?(?:u8|u)?")"));
  // The optional parenthesis closes a wrapper such as QStringLiteral( before the comma that leads
  // to the role.
  static const QRegularExpression roleArgument(QStringLiteral(R"(\)?\s*,\s*L::Role::(\w+))"));
  // Applied to the text before a call, so the end anchor demands that show( stands directly in
  // front of it, with nothing but blanks between.
  static const QRegularExpression toastCall(QStringLiteral(R"(\bshow\(\s*$)"));
  QList<Literal> literals;
  QDirIterator it(QStringLiteral(YARVO_SOURCE_DIR "/src"),
                  {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString source = QString::fromUtf8(file.readAll());
    auto match = call.globalMatch(source);
    while (match.hasNext()) {
      const auto m = match.next();
      // One step back from the end of the match is the opening quote, where readLiteral has to
      // start.
      qsizetype pos = m.capturedEnd() - 1;
      const QString text = readLiteral(source, pos);
      const qsizetype line = source.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
      // Anchored at pos: the role must follow this very literal. An unanchored search would run on
      // and pick up the role of some later call.
      const auto role = roleArgument.match(source, pos, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption);
      // Looks at up to 40 characters before the call. Near the top of a file both limits shrink:
      // for a call at offset 10 the window is the 10 characters from 0, so it never reaches into
      // the call itself.
      const bool toast = toastCall
                             .match(source.mid(std::max<qsizetype>(0, m.capturedStart() - 40),
                                               std::min<qsizetype>(40, m.capturedStart())))
                             .hasMatch();
      // sizeof counts the closing null of the directory string, which here stands for the slash
      // after it: for "/a/b" it is 5, and "/a/b/src/x.cpp" becomes "src/x.cpp".
      literals.append({text,
                       QStringLiteral("%1:%2").arg(path.mid(sizeof(YARVO_SOURCE_DIR))).arg(line),
                       role.hasMatch() ? role.captured(1) : QString(), toast});
    }
  }
  return literals;
}

QStringList placeholders(const QString& text) {
  // "%%" comes first so that an escaped percent sign is consumed whole: " (fee %s%%)" gives "%s"
  // and "%%", and "%%d" gives just "%%". The token keeps its padding, so "%02d" differs from "%d".
  static const QRegularExpression token(QStringLiteral("%(?:%|0?[0-9]*d|s)"));
  QStringList found;
  auto it = token.globalMatch(text);
  while (it.hasNext()) found.append(it.next().captured());
  return found;
}

TEST(Tables, DataFileHasNoMalformedLines) {
  EXPECT_TRUE(Tables::data().errors.isEmpty()) << Tables::data().errors.join(u("\n")).toStdString();
  // A lower bound, so that rows can be added without touching the test, while a table that loads
  // empty or cut short fails.
  EXPECT_GE(Tables::data().rows.size(), 128);
}

TEST(Tables, ParseReadsRowsEscapesAndSkipsComments) {
  // Here "\t" is a real tab between fields, while "\\n" and "\\t" reach the parser as a backslash
  // and a letter for it to decode. The good row ends in "\r\n", so its last field also shows that
  // the carriage return is dropped.
  const QByteArray text =
      "# comment\n\n"
      "\xe9\x94\xae\tline\\nfeed\ttab\\there \\\\ slash\r\n"
      "two\tfields\n"
      "a\tb\tc\td\n"
      "key\t\tja\n";
  const Tables::Parsed parsed = Tables::parse(text);
  ASSERT_EQ(parsed.rows.size(), 1);
  EXPECT_EQ(parsed.rows[0].key, u("键"));
  EXPECT_EQ(parsed.rows[0].en, u("line\nfeed"));
  EXPECT_EQ(parsed.rows[0].ja, u("tab\there \\ slash"));
  EXPECT_EQ(parsed.rows[0].line, 3);
  // One error each for two fields, four fields and an empty middle field; the comment and the
  // blank line give none.
  EXPECT_EQ(parsed.errors.size(), 3);
}

TEST(Tables, EveryInterfaceTextInTheSourcesHasEnglishAndJapanese) {
  // Maps role names as spelled in the sources to their values. A role missing here stops the test
  // at the ASSERT below, so a new L::Role that the sources use needs an entry.
  const std::map<QString, L::Role> roles{{u("action"), L::Role::action},
                                         {u("price"), L::Role::price},
                                         {u("option"), L::Role::option},
                                         {u("one"), L::Role::one}};
  const QList<Literal> literals = interfaceLiterals();
  // Without this check and the next, a wrong directory or a pattern that no longer fits the
  // sources would leave the loop with nothing to test, and the test would pass.
  EXPECT_FALSE(literals.isEmpty());
  EXPECT_TRUE(std::any_of(literals.begin(), literals.end(),
                          [](const Literal& literal) { return !literal.role.isEmpty(); }));
  for (const Literal& literal : literals) {
    if (literal.text.isEmpty()) continue;
    if (!literal.role.isEmpty()) {
      const auto role = roles.find(literal.role);
      ASSERT_NE(role, roles.end()) << literal.where.toStdString() << ": unknown role";
      // A text asked for in a role needs two entries in each language: one under its role key,
      // checked here, and one under the plain text, checked below.
      const QString key = L::roleKey(literal.text, role->second);
      EXPECT_TRUE(Tables::en().contains(key) && Tables::ja().contains(key))
          << literal.where.toStdString() << ": no row for \"" << key.toStdString() << "\"";
    }
    EXPECT_TRUE(Tables::en().contains(literal.text))
        << literal.where.toStdString() << ": no English for \"" << literal.text.toStdString()
        << "\"";
    EXPECT_TRUE(Tables::ja().contains(literal.text))
        << literal.where.toStdString() << ": no Japanese for \"" << literal.text.toStdString()
        << "\"";
  }
}

// A toast is a short note, not a paragraph: a single clause closes with "。"
// in Japanese only where the Chinese closes with one; a message of two
// sentences closes both, unless the second is a progress note ("同期中…").
TEST(Tables, JapaneseToastsEndWithAFullStopOnlyWhereTheKeyDoes) {
  const QList<Literal> literals = interfaceLiterals();
  EXPECT_TRUE(std::any_of(literals.begin(), literals.end(),
                          [](const Literal& literal) { return literal.toast; }));
  for (const Literal& literal : literals) {
    // Texts whose Chinese ends with a full stop are left out; the rule concerns those that do not.
    if (!literal.toast || literal.text.endsWith(u("。"))) continue;
    const QString ja = Tables::ja().value(literal.text);
    if (ja.endsWith(u("…"))) continue;
    // The last character is cut off first, so a closing stop does not count as one between
    // sentences. "A。B。" passes, as it has an inner stop and a closing one; "A。B" fails for want of
    // the closing stop, and "A。" fails because a single clause should have none.
    const bool twoSentences = ja.left(ja.size() - 1).contains(u("。"));
    EXPECT_EQ(ja.endsWith(u("。")), twoSentences)
        << literal.where.toStdString() << ": " << ja.toStdString();
  }
}

// The messages of two sentences that a toast or a line of a form shows.
TEST(Tables, JapaneseMessagesOfTwoSentencesCloseBoth) {
  const char* keys[] = {
      "密码已重置，请用新密码登录",           "验证码已发送，请查收邮件",
      "完成付款后回到这里，将自动查询结果",   "尚未收到付款结果，请稍后再查询",
      "存在未关闭的工单，请在原工单中跟进或先关闭它", "无法打开浏览器，请检查系统的默认浏览器设置",
  };
  for (const char* key : keys) {
    // A key with no row yields an empty text, whose count of 0 fails the check, so this also
    // guards the presence of these keys.
    const QString ja = Tables::ja().value(u(key));
    EXPECT_EQ(ja.count(u("。")), 2) << key << ": " << ja.toStdString();
    EXPECT_TRUE(ja.endsWith(u("。"))) << key;
  }
}

TEST(Tables, TranslationsKeepTheirKeysPlaceholdersInOrder) {
  // The one English date caption pads its month.
  const QString paddedMonthKey = u("%d年%d月 · 单位 GB");
  for (const Tables::Row& row : Tables::data().rows) {
    const QStringList wanted = placeholders(row.key);
    QStringList english = placeholders(row.en);
    // The exemption asks for this key and this exact English text. The key gives "%d", "%d" and
    // the caption "%d", "%02d"; if either text is edited, the normal comparison applies again.
    if (row.key == paddedMonthKey && row.en == u("%d-%02d · in GB")) english = wanted;
    // Whole lists are compared, so a translation that drops, adds or swaps a placeholder fails, as
    // does one that writes "%" where the key has "%%".
    EXPECT_EQ(english, wanted) << "line " << row.line << ": " << row.en.toStdString();
    EXPECT_EQ(placeholders(row.ja), wanted) << "line " << row.line << ": " << row.ja.toStdString();
  }
}

TEST(Tables, RepeatedKeysCarryTheSameTranslations) {
  std::map<QString, const Tables::Row*> seen;
  for (const Tables::Row& row : Tables::data().rows) {
    // emplace leaves an existing entry alone, so each repeat is compared with the first row of
    // that key, and the message names both lines.
    const auto [it, inserted] = seen.emplace(row.key, &row);
    if (inserted) continue;
    EXPECT_TRUE(it->second->en == row.en && it->second->ja == row.ja)
        << "line " << row.line << " repeats line " << it->second->line
        << " with other text: " << row.key.toStdString();
  }
}

// The words the table keeps out: each concept has one term (see the top of
// the data file), and a few near-synonyms read wrong where they slip in.
TEST(Tables, KeepsOneTermPerConcept) {
  const struct {
    const char* keyPart;  // only rows whose key holds this; empty for every row
    // A member pointer picks the language a rule applies to, so Japanese and English rules share
    // one loop.
    QString Tables::Row::*column;
    const char* avoided;  // in any case
    const char* instead;
  } rules[] = {
      {"", &Tables::Row::ja, "ソフト", "アプリ"},
      {"", &Tables::Row::ja, "デバイス", "端末"},
      {"", &Tables::Row::ja, "アカウント残高", "残高"},
      {"测试", &Tables::Row::ja, "テスト", "遅延測定 / 測定中"},
      {"测速", &Tables::Row::ja, "テスト", "測定中"},
      {"密码", &Tables::Row::ja, "リセット", "パスワードを再設定"},
      {"服务商", &Tables::Row::ja, "サービス提供者", "サービス提供元"},
      {"转入", &Tables::Row::ja, "移", "振替 / 振り替える"},
      {"转入", &Tables::Row::en, "move", "transfer"},
      {"绑定", &Tables::Row::ja, "割り当て", "紐付け"},
  };
  for (const Tables::Row& row : Tables::data().rows) {
    for (const auto& rule : rules) {
      if (!row.key.contains(u(rule.keyPart))) continue;
      const QString& text = row.*rule.column;
      // A plain substring search without regard to case: in a row whose key holds "转入", the
      // avoided "move" is also found in "Move" and "Remove".
      EXPECT_FALSE(text.contains(u(rule.avoided), Qt::CaseInsensitive))
          << "line " << row.line << ": " << text.toStdString() << " (write " << rule.instead << ")";
    }
    // 续费 is renewing the plan; 更新 alone reads as installing an update.
    if (QString(row.key).remove(u("手续费")).contains(u("续费"))) {
      EXPECT_TRUE(row.ja.contains(u("プランを更新")) || row.ja.contains(u("プランの更新")))
          << "line " << row.line << ": " << row.ja.toStdString();
    }
    // Progress texts: "正在…" reads "〜中…".
    if (row.key.startsWith(u("正在")) && row.key.endsWith(u("…"))) {
      EXPECT_TRUE(row.ja.endsWith(u("中…"))) << "line " << row.line << ": " << row.ja.toStdString();
    }
  }
}

// Full sentences end in です/ます, so a text that ends in する is a label:
// labels end in a noun ("ログアウト", not "ログアウトする"); only the two
// state changes keep their verb.
TEST(Tables, JapaneseLabelsDoNotEndInSuru) {
  const QStringList verbs{u("有効にする"), u("無効にする")};
  for (const Tables::Row& row : Tables::data().rows) {
    const QString text = row.ja.trimmed();
    // The exceptions are compared with the whole trimmed text, so a longer label that merely ends
    // in one of them still fails.
    if (!text.endsWith(u("する"))) continue;
    EXPECT_TRUE(verbs.contains(text)) << "line " << row.line << ": " << row.ja.toStdString();
  }
}

// Labels, titles and menu items are in sentence case: after the first word,
// only names and abbreviations start with a capital. Sentences and quoted
// words are left to the reader.
TEST(Tables, EnglishLabelsAreInSentenceCase) {
  // Each piece between these separators counts as a label of its own, so its first word may have a
  // capital.
  static const QRegularExpression separators(QStringLiteral(R"( · |: | / | → |\()"));
  static const QRegularExpression quoted(QStringLiteral(R"(“[^”]*”|"[^"]*")"));
  static const QRegularExpression word(QStringLiteral(R"([A-Za-z][A-Za-z']*)"));
  // Names are replaced by the lowercase "name" before the split. "Couldn't change Open at login:
  // %s" becomes "Couldn't change name: %s", which has no capital after the first word. The match
  // is case-sensitive, so "Rule Mode" is not excused.
  const QStringList names{
      u("Terms of Service"), u("Privacy Policy"), u("Hong Kong"),   u("United States"),
      u("United Kingdom"),   u("South Korea"),    u("New Zealand"), u("South Africa"),
      u("Saudi Arabia"),     u("Mbps"),           u("Rule mode"),   u("Global mode"),
      u("Ctrl + Enter"),     u("⌘ + Enter"),      u("Open at login")};
  // A capital second letter marks an abbreviation, as in "VPN" or "GB". "Mbps" does not fit that
  // and therefore stands among the names.
  auto abbreviation = [](const QString& w) { return w.size() > 1 && w[1].isUpper(); };
  for (const Tables::Row& row : Tables::data().rows) {
    QString text = row.en;
    text.remove(quoted);
    for (const QString& name : names) text.replace(name, u("name"));
    for (const QString& segment : text.split(separators)) {
      const QString part = segment.trimmed();
      // A piece that holds ". " or ends with a full stop is taken for a sentence and skipped.
      if (part.contains(u(". ")) || part.endsWith(QLatin1Char('.'))) continue;
      auto words = word.globalMatch(part);
      if (words.hasNext()) words.next();  // the first word keeps its capital
      while (words.hasNext()) {
        const QString w = words.next().captured();
        EXPECT_FALSE(w[0].isUpper() && !abbreviation(w) && w != u("I"))
            << "line " << row.line << ": " << row.en.toStdString();
      }
    }
  }
}

TEST(Tables, HoldsTheGivenRows) {
  // Exact texts, including blanks at either end: "2. 允许 %s " and " 和 " match only if loading the
  // table keeps those blanks.
  const struct {
    const char* key;
    const char* en;
    const char* ja;
  } rows[] = {
      {" / 月", " / mo", " / 月"},
      {" 和 ", " and ", " と "},
      {"2. 允许 %s ", "2. Allow %s to ", "2. %s の"},
      {"到期  %s", "Expires  %s", "期限  %s"},
      {"%d年%d月 · 单位 GB", "%d-%02d · in GB", "%d年%d月 · 単位 GB"},
      {"系统设置中的 VPN「%s」已连接。两个 VPN "
       "同时开启会互相抢占网络，可能无法上网，建议先断开它。",
       "The VPN \"%s\" in System Settings is connected. Two VPNs at once fight over the network "
       "and "
       "may block internet access, so disconnect it first.",
       "システム設定の VPN「%s」が接続中です。VPN を 2 "
       "つ同時に使うとネットワークを奪い合い、通信できなくなることがあるため、先に切断してください"
       "。"},
      {"（手续费 %s%%）", " (fee %s%%)", "（手数料 %s%%）"},
      {"全局", "Global", "グローバル"},
      {"自动选择", "Auto", "自動選択"},
      {"一次性|price", " one-time", " 買い切り"},
      {"全部 %d 个节点|one", "%d node", "全 %d ノード"},
      {"低优先级|option", "Low", "低"},
      {"中优先级|option", "Medium", "中"},
      {"高优先级|option", "High", "高"},
      {"确认支付", "Awaiting confirmation", "確認待ち"},
      {"旧链接将失效，其他客户端需重新导入",
       "The old link stops working; other apps must import it again",
       "古いリンクは無効になり、他のアプリでは再インポートが必要です"},
      {"连接出问题时复制给客服", "Copy it for support when you can't connect",
       "接続に問題があるときにコピーしてサポートに送ります"},
      {"当前套餐不支持重置流量", "Your current plan doesn't allow data resets",
       "現在のプランはデータ量をリセットできません"},
      {"设置开机启动失败：%s", "Couldn't change Open at login: %s",
       "ログイン時の起動を設定できませんでした：%s"},
      {"像登录时那样启动：只在系统托盘中，并自动连接",
       "Start as if at login: tray icon only, connecting automatically",
       "ログイン時と同じく起動します。システムトレイのみに表示し、自動的に接続します"},
      {"取消后将无法继续支付此订单，已抵扣的账户余额会自动退回。",
       "Once cancelled, this order can no longer be paid. Any balance applied to it is returned "
       "automatically.",
       "キャンセルするとこの注文は支払えなくなります。差し引かれた残高は自動的に戻ります。"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Tables::en().value(u(row.key)), u(row.en)) << row.key;
    EXPECT_EQ(Tables::ja().value(u(row.key)), u(row.ja)) << row.key;
  }
  // A set, so a key that stands on several rows counts once towards the minimum.
  std::set<QString> templates;
  for (const Tables::Row& row : Tables::data().rows) {
    if (row.key.contains(u("%s")) || row.key.contains(u("%d"))) templates.insert(row.key);
  }
  EXPECT_GE(templates.size(), 119u);
}

// The runs of two characters or more that a text writes twice in a row
// ("系統系統"), each once.
std::set<QString> doubledRuns(const QString& text) {
  std::set<QString> runs;
  const QStringView view(text);
  for (qsizetype start = 0; start < view.size(); ++start) {
    // Compares two neighbouring pieces of equal length, up to half of what is left. In "以系統系統管理員",
    // start 1 and length 2 compare "系統" with "系統" and report it. A single doubled character is not
    // reported, as length begins at 2.
    for (qsizetype length = 2; start + 2 * length <= view.size(); ++length) {
      if (view.mid(start, length) == view.mid(start + length, length)) {
        runs.insert(view.mid(start, length).toString());
      }
    }
  }
  return runs;
}

// A phrase that fires inside a longer phrase of its own result doubles a
// word ("系统管理员" read "系統系統管理員"). Runs that the Simplified text
// already repeats are its own.
TEST(Tables, TraditionalChineseDoublesNoRunOfTheSimplifiedText) {
  // The destructor runs however the test is left, so the Traditional setting does not leak into
  // later tests. It sets "zh", not whatever was active before.
  struct Restore {
    ~Restore() { L::apply(u("zh")); }
  } restore;
  L::apply(u("zh-Hant"));
  // Tries the helper on a known doubling and on a clean text first, since the loop below would
  // find nothing wrong if doubledRuns returned empty sets.
  EXPECT_EQ(doubledRuns(u("以系統系統管理員")), std::set<QString>{u("系統")});
  EXPECT_TRUE(doubledRuns(u("系統管理員")).empty());
  for (const Tables::Row& row : Tables::data().rows) {
    std::set<QString> own;
    // The key's own runs are translated as well, so that both sides are compared in Traditional
    // characters; a run "系统" from the key would not equal "系統" in the result.
    for (const QString& run : doubledRuns(row.key)) own.insert(L::translate(run));
    for (const QString& run : doubledRuns(L::translate(row.key))) {
      EXPECT_TRUE(own.count(run)) << "line " << row.line << ": "
                                  << L::translate(row.key).toStdString() << " repeats "
                                  << run.toStdString();
    }
  }
}

TEST(Tables, PhrasesPutLongerPhrasesFirst) {
  const QList<Tables::Phrase>& phrases = Tables::hantPhrases();
  // ASSERT, because first() and last() below must not be called on an empty list. Adding or
  // removing a phrase means changing this count.
  ASSERT_EQ(phrases.size(), 103);
  EXPECT_EQ(phrases.first().simplified, u("系统托盘"));
  EXPECT_EQ(phrases.last().simplified, u("于"));
  EXPECT_EQ(phrases.last().traditional, u("於"));
  for (qsizetype i = 0; i < phrases.size(); ++i) {
    for (qsizetype j = i + 1; j < phrases.size(); ++j) {
      // No phrase may contain one that stands before it, or the shorter one could take part of the
      // text before the longer one is tried. As a text contains itself, a phrase listed twice
      // fails too.
      EXPECT_FALSE(phrases[j].simplified.contains(phrases[i].simplified))
          << phrases[j].simplified.toStdString() << " comes after "
          << phrases[i].simplified.toStdString();
    }
  }
}

}  // namespace
