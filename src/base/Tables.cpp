/*
 * Turns the embedded translation bytes into lookup tables and supplies the phrase substitutions
 * applied around a script transform. The bytes go through parse once, data keeps the resulting
 * rows and errors, and en and ja each build a hash from those rows. These tables are
 * function-local statics: the first call builds one, threads arriving meanwhile wait for it, and
 * later calls return the same object. The phrase lists are built the same way but depend on no
 * parsed data.
 */
#include "base/Tables.h"

#include <cstddef>
#include <iterator>

namespace Embedded {
extern const unsigned char kTranslationsTsv[];
extern const std::size_t kTranslationsTsvSize;
}  // namespace Embedded

namespace Tables {
namespace {

// Undoes the field escapes; an unknown escape keeps its backslash.
QString unescape(QStringView field) {
  QString out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const QChar c = field[i];
    // A backslash that ends the field has nothing to escape and is kept as it is.
    if (c != QLatin1Char('\\') || i + 1 == field.size()) {
      out.append(c);
      continue;
    }
    const QChar next = field[i + 1];
    if (next == QLatin1Char('n')) {
      out.append(QLatin1Char('\n'));
    } else if (next == QLatin1Char('t')) {
      out.append(QLatin1Char('\t'));
    } else if (next == QLatin1Char('\\')) {
      out.append(QLatin1Char('\\'));
    } else {
      out.append(c);
      out.append(next);
    }
    // Steps over the second character of the pair, so that an escaped backslash followed by "n"
    // yields a backslash and an "n", not a line feed.
    ++i;
  }
  return out;
}

// The member pointer selects which translation becomes the value, so both languages share this
// loop.
QHash<QString, QString> buildMap(QString Row::*column) {
  const QList<Row>& rows = data().rows;
  QHash<QString, QString> map;
  map.reserve(rows.size());
  for (const Row& row : rows) {
    // QHash::insert would replace an earlier value; the check makes the first of duplicate keys
    // win.
    if (!map.contains(row.key)) map.insert(row.key, row.*column);
  }
  return map;
}

}  // namespace

Parsed parse(QByteArrayView utf8) {
  Parsed parsed;
  // The line and field views below point into this string, so it must outlive them; unescape
  // copies what the rows keep.
  const QString text = QString::fromUtf8(utf8);
  const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QStringView line = lines[n];
    // Removed before the empty check and the split; otherwise, with CRLF endings, a blank line
    // would count as malformed and the Japanese text would end in a carriage return.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Splits before unescaping, so an escaped tab stays inside its field. Empty fields are kept: a
    // stray tab at the end of a full row makes 4 fields and rejects it.
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    // Skipped lines count too, so the number matches the line in the data file.
    const int lineNumber = static_cast<int>(n + 1);
    if (fields.size() != 3) {
      parsed.errors.append(
          QStringLiteral("line %1: %2 fields instead of 3").arg(lineNumber).arg(fields.size()));
      continue;
    }
    Row row{unescape(fields[0]), unescape(fields[1]), unescape(fields[2]), lineNumber};
    // A bad line is reported and dropped while parsing goes on, so values in the maps are never
    // empty.
    if (row.key.isEmpty() || row.en.isEmpty() || row.ja.isEmpty()) {
      parsed.errors.append(QStringLiteral("line %1: empty field").arg(lineNumber));
      continue;
    }
    parsed.rows.append(std::move(row));
  }
  return parsed;
}

const Parsed& data() {
  static const Parsed parsed =
      parse(QByteArrayView(reinterpret_cast<const char*>(Embedded::kTranslationsTsv),
                           static_cast<qsizetype>(Embedded::kTranslationsTsvSize)));
  return parsed;
}

const QHash<QString, QString>& en() {
  static const QHash<QString, QString> map = buildMap(&Row::en);
  return map;
}

const QHash<QString, QString>& ja() {
  static const QHash<QString, QString> map = buildMap(&Row::ja);
  return map;
}

const QList<Phrase>& hantPhrases() {
  struct Pair {
    const char16_t* simplified;
    const char16_t* traditional;
  };
  // Order matters when adding a pair: 退出登录 must precede 登录 and 退出, or it would come out as 結束登入
  // instead of 登出. The single characters stay last for the same reason: 后 placed earlier would
  // turn 后台 into 後台, and the pair giving 背景 would no longer match. A "%d" in a phrase must stay in
  // its replacement, since values are filled in after translation.
  static constexpr Pair kPairs[] = {
      {u"系统托盘", u"系統匣"},
      {u"托盘", u"系統匣"},
      {u"窗口", u"視窗"},
      {u"程序", u"程式"},
      {u"虚拟网卡", u"虛擬網卡"},
      // Before its parts: 管理员 alone reads 系統管理員, which must not
      // double the 系统 of the whole phrase.
      {u"系统管理员", u"系統管理員"},
      {u"管理员", u"系統管理員"},
      // Taiwan writes 身分 and 一般使用者.
      {u"身份", u"身分"},
      {u"普通用户", u"一般使用者"},
      {u"菜单栏", u"選單列"},
      {u"用户名", u"使用者名稱"},
      {u"客户端", u"用戶端"},
      {u"自定义", u"自訂"},
      {u"菜单", u"選單"},
      {u"周期", u"週期"},
      {u"余额", u"餘額"},
      {u"剩余", u"剩餘"},
      {u"其余", u"其餘"},
      {u"退出登录", u"登出"},
      {u"自动应用", u"自動套用"},
      {u"局域网", u"區域網路"},
      {u"服务器", u"伺服器"},
      {u"互联网", u"網際網路"},
      {u"应用到", u"套用到"},
      {u"回复", u"回覆"},
      {u"网络", u"網路"},
      {u"信息", u"資訊"},
      {u"消息", u"訊息"},
      {u"默认", u"預設"},
      {u"设置", u"設定"},
      {u"支持", u"支援"},
      {u"登录", u"登入"},
      {u"账号", u"帳號"},
      {u"账户", u"帳戶"},
      {u"复制", u"複製"},
      {u"重复", u"重複"},
      {u"粘贴", u"貼上"},
      {u"链接", u"連結"},
      {u"联系客服", u"聯絡客服"},
      {u"联系", u"聯繫"},
      {u"合并", u"合併"},
      {u"占用", u"佔用"},
      {u"日志", u"日誌"},
      {u"数据", u"資料"},
      {u"内核", u"核心"},
      {u"端口", u"連接埠"},
      {u"地址", u"位址"},
      {u"后台", u"背景"},
      {u"界面", u"介面"},
      {u"充值", u"儲值"},
      // An address's part after the @ is its 網域, as a site's is.
      {u"邮箱后缀", u"信箱網域"},
      {u"邮箱", u"信箱"},
      {u"文件", u"檔案"},
      {u"连接", u"連線"},
      {u"断开", u"中斷"},
      {u"优化", u"最佳化"},
      {u"用户", u"使用者"},
      {u"通过", u"透過"},
      {u"搜索", u"搜尋"},
      {u"保存", u"儲存"},
      {u"加载", u"載入"},
      {u"刷新", u"重新整理"},
      {u"屏蔽", u"封鎖"},
      {u"当前", u"目前"},
      {u"高级", u"進階"},
      {u"创建", u"建立"},
      {u"注册", u"註冊"},
      {u"打开", u"開啟"},
      {u"在线", u"線上"},
      {u"设备", u"裝置"},
      {u"域名", u"網域"},
      {u"正则", u"正規表示式"},
      {u"包名", u"套件名稱"},
      {u"息屏", u"關閉螢幕"},
      {u"运行", u"執行"},
      {u"软件", u"軟體"},
      {u"提现", u"提領"},
      {u"到账", u"入帳"},
      {u"导入", u"匯入"},
      {u"获取", u"取得"},
      {u"添加", u"新增"},
      {u"只读", u"唯讀"},
      {u"实时", u"即時"},
      {u"配置", u"設定"},
      {u"组件", u"元件"},
      {u"全局", u"全域"},
      {u"套餐", u"方案"},
      {u"帮助", u"說明"},
      {u"退出", u"結束"},
      {u"应答", u"回應"},
      // What a server sends back is 傳回; 返回 stays the way back to a page.
      {u"返回了错误", u"傳回錯誤"},
      {u"返回的", u"傳回的"},
      {u"列表", u"清單"},
      // A search's hits are 符合; a rule's matching is 比對.
      {u"没有匹配", u"沒有符合"},
      {u"匹配 %d", u"符合 %d"},
      {u"匹配", u"比對"},
      {u"发布", u"發布"},
      {u"启", u"啟"},
      {u"后", u"後"},
      {u"并", u"並"},
      {u"里", u"裡"},
      {u"着", u"著"},
      {u"于", u"於"},
  };
  static const QList<Phrase> phrases = [] {
    QList<Phrase> list;
    list.reserve(std::size(kPairs));
    for (const Pair& pair : kPairs) {
      // Without a length, fromUtf16 reads up to the terminating zero, which the literals provide.
      list.append(
          Phrase{QString::fromUtf16(pair.simplified), QString::fromUtf16(pair.traditional)});
    }
    return list;
  }();
  return phrases;
}

const QList<Phrase>& hantAfterTransform() {
  // The transform writes 傭 for every 佣, but a commission is 佣金 in Taiwan.
  static const QList<Phrase> phrases{{QStringLiteral("傭金"), QStringLiteral("佣金")}};
  return phrases;
}

}  // namespace Tables
