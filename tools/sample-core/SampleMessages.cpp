/*
 * Translates the core's messages, using the Chinese wording itself as the lookup key, and fills in
 * their values. A caller turns the request's language tag into a Language with fromTag, then
 * passes it to say with the Chinese text and the values. The text is looked up before the values
 * go in, so callers must pass the template with its "%s", not a finished sentence. The table is
 * constant and there is no other state, so calls do not depend on each other.
 */
#include "SampleMessages.h"

#include <algorithm>
#include <cctype>

namespace SampleMessages {
namespace {

// One row of the table. The views point at string literals, which live as long as the program, so
// rows can be handed out by pointer.
struct Message {
  // The key: rewording it here without the same change where the message is sent breaks the match,
  // and the text then goes out in Chinese.
  std::string_view zh;
  std::string_view en;
  std::string_view ja;
};

// Worded as the client words its own texts (sentence case, です/ます).
constexpr Message kMessages[] = {
    {"不支持的请求方法", "Method not allowed", "対応していないリクエストメソッドです"},
    {"未知的请求：%s", "Unknown request: %s", "不明なリクエスト：%s"},
    {"请求格式错误", "Malformed request", "リクエストの形式が正しくありません"},
    {"登录已失效，请重新登录", "Your session has expired. Please sign in again",
     "ログインの有効期限が切れました。もう一度ログインしてください"},
    {"套餐已到期，续费后即可恢复使用", "Your plan has expired. Renew it to keep using the service",
     "プランの期限が切れました。プランを更新すると引き続き利用できます"},
    {"本周期流量已用尽，重置流量后即可继续使用",
     "You've used up this cycle's data. Reset your data to keep using the service",
     "今期のデータ量を使い切りました。データ量をリセットすると引き続き利用できます"},
    {"尚未开通套餐", "You don't have a plan yet", "プランに未加入です"},
    {"套餐已到期，请续费后再连接", "Your plan has expired. Renew it to connect",
     "プランの期限が切れました。プランを更新してから接続してください"},
    {"本周期流量已用尽", "Data used up for this cycle", "今期のデータ量を使い切りました"},
    {"没有可用的节点，请先更新节点", "No nodes available. Update nodes first",
     "利用できるノードがありません。先にノードを更新してください"},
    {"节点不存在：%s", "No such node: %s", "ノードが見つかりません：%s"},
    {"端口无效", "Invalid port", "ポートが正しくありません"},
    {"端口需在 1024–65535 之间", "The port must be between 1024 and 65535",
     "ポートは 1024–65535 で指定してください"},
    {"端口 %s 已被其他程序占用，请换一个端口",
     "Port %s is used by another program. Choose another port",
     "ポート %s は他のプログラムが使用中です。別のポートを指定してください"},
    {"没有设置 logo", "No logo set", "ロゴが設定されていません"},
    {"请输入邮箱和密码", "Enter your email and password",
     "メールアドレスとパスワードを入力してください"},
    {"邮箱或密码错误", "Wrong email or password",
     "メールアドレスまたはパスワードが正しくありません"},
    {"邮箱格式不正确", "Invalid email address", "メールアドレスの形式が正しくありません"},
    {"该邮箱已注册，请直接登录", "This email is already registered. Sign in instead",
     "このメールアドレスは登録済みです。ログインしてください"},
    {"密码至少 8 位", "Password must be at least 8 characters",
     "パスワードは 8 文字以上で入力してください"},
    {"邮箱验证码错误", "Wrong verification code", "認証コードが正しくありません"},
    {"邀请码无效", "Invalid invitation code", "招待コードが無効です"},
    {"该邮箱尚未注册", "This email isn't registered", "このメールアドレスは登録されていません"},
    {"原密码错误", "Wrong current password", "現在のパスワードが正しくありません"},
    {"工单不存在", "No such ticket", "チケットが見つかりません"},
    {"请填写主题和内容", "Enter a subject and a description", "件名と内容を入力してください"},
    {"工单已关闭", "This ticket is closed", "このチケットはクローズされています"},
    {"请填写回复内容", "Enter a reply", "返信内容を入力してください"},
    {"当前已是最新版本", "You're up to date", "最新バージョンです"},
    {"更新尚未下载完成", "The update hasn't finished downloading",
     "アップデートのダウンロードが完了していません"},
    {"安装包未通过校验，请重新下载", "The package failed verification. Please download it again",
     "パッケージの検証に失敗しました。もう一度ダウンロードしてください"},
    {"下载中断：网络连接被重置", "Download interrupted: the connection was reset",
     "ダウンロードが中断しました：接続がリセットされました"},
    {"套餐不存在", "No such plan", "プランが見つかりません"},
    {"优惠券无效或已过期", "The coupon is invalid or has expired",
     "クーポンが無効か、期限切れです"},
    {"套餐周期不存在", "No such billing period", "この支払い周期はありません"},
    {"该套餐已售罄", "This plan is sold out", "このプランは売り切れです"},
    {"只能重置当前套餐的流量", "Only your current plan's data can be reset",
     "データ量をリセットできるのは現在のプランのみです"},
    {"套餐已到期，请先续费", "Your plan has expired. Renew it first",
     "プランの期限が切れました。先にプランを更新してください"},
    {"已用流量达到 80% 后才能重置。", "Data can be reset only once 80% of it is used.",
     "使用済みデータ量が 80% に達してからリセットできます。"},
    {"充值金额至少为 %s", "The top-up must be at least %s", "チャージ金額は %s 以上にしてください"},
    {"订单不存在", "No such order", "注文が見つかりません"},
    {"订单状态已变更，请刷新", "The order has changed. Please refresh",
     "注文の状態が変わりました。更新してください"},
    {"支付方式不可用", "This payment method isn't available", "この支払い方法は利用できません"},
    {"该支付方式暂时不可用，请换一种支付方式",
     "This payment method is unavailable right now. Choose another one",
     "この支払い方法は現在利用できません。別の支払い方法を選んでください"},
    {"订单无法取消", "This order can't be cancelled", "この注文はキャンセルできません"},
    {"金额无效", "Invalid amount", "金額が正しくありません"},
    {"单次转入金额至少为 %s。", "Each transfer must be at least %s.",
     "1 回の振替金額は %s 以上です。"},
    {"可用佣金不足，最多可转入 %s。", "Not enough commission; you can transfer up to %s.",
     "報酬が不足しています。最大 %s まで振り替えられます。"},
    {"提现方式无效", "Invalid withdrawal method", "出金方法が正しくありません"},
    {"请填写提现账号", "Enter your payout account", "受取アカウントを入力してください"},
    {"可提现佣金不足，满 %s 才能提现。",
     "Not enough commission: you can withdraw once you have %s.",
     "出金できる報酬が不足しています。%s 以上になると出金できます。"},
    {"礼品卡不存在或已失效", "This gift card doesn't exist or is no longer valid",
     "このギフトカードは存在しないか、無効になっています"},
    {"该礼品卡已被使用", "This gift card has already been used", "このギフトカードは使用済みです"},
    {"兑换成功", "Redeemed", "引き換えました"},
};

// Linear search for an exact match, punctuation included. A prefix match would not do, because
// "本周期流量已用尽" is a row of its own and also the start of a longer one. Returns null when there is no
// row.
const Message* find(std::string_view chinese) {
  const auto* it = std::find_if(std::begin(kMessages), std::end(kMessages),
                                [&](const Message& message) { return message.zh == chinese; });
  return it == std::end(kMessages) ? nullptr : it;
}

// Compares the primary part of a tag without regard to case. Only the tag is lowered, so
// `language` must be given in lower case.
bool startsWithTag(std::string_view tag, std::string_view language) {
  if (tag.size() < language.size()) return false;
  for (std::size_t i = 0; i < language.size(); ++i) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    if (std::tolower(static_cast<unsigned char>(tag[i])) != language[i]) return false;
  }
  // The match must end at a subtag border: "en", "en-US" and "EN_gb" pass, "eng" does not.
  return tag.size() == language.size() || tag[language.size()] == '-' ||
         tag[language.size()] == '_';
}

}  // namespace

// Only the start of the header decides: "ja-JP, en" gives Japanese, and "fr, en" gives Chinese,
// since later entries are not looked at.
Language fromTag(std::string_view contentLanguage) {
  while (!contentLanguage.empty() && contentLanguage.front() == ' ')
    contentLanguage.remove_prefix(1);
  if (startsWithTag(contentLanguage, "en")) return Language::en;
  if (startsWithTag(contentLanguage, "ja")) return Language::ja;
  return Language::zh;
}

std::string say(Language language, std::string_view chinese,
                const std::vector<std::string>& values) {
  // Stays the caller's text when the language is Chinese or the message has no row.
  std::string_view text = chinese;
  if (const Message* message = find(chinese)) {
    if (language == Language::en) text = message->en;
    if (language == Language::ja) text = message->ja;
  }
  // Without values the text goes out unchanged, with any "%s" still in it.
  if (values.empty()) return std::string(text);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Values go in from left to right, so a row with several "%s" needs them in the same order in
    // each language. A "%s" beyond the last value stays as written, and surplus values are
    // dropped. A lone "%", as in "80% of it", is copied. Going byte by byte cannot split a CJK
    // character wrongly, because the bytes of a multi-byte UTF-8 character are never equal to "%".
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < values.size()) {
      // The value is appended without being scanned, so a "%s" inside it is not filled in turn.
      out += values[next++];
      // Skips the "s"; the loop's own step has moved past only one of the two characters.
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool has(std::string_view chinese) {
  return find(chinese) != nullptr;
}

}  // namespace SampleMessages
