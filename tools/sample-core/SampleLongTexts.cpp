#include "SampleLongTexts.h"

#include <algorithm>
#include <functional>
#include <map>

namespace SampleLongTexts {

namespace {

using Json = nlohmann::json;

std::string repeated(const std::string& piece) {
  std::string text;
  text.reserve(kLength * 3 + piece.size());
  // Characters, not bytes: the CJK ones take three bytes each.
  std::size_t characters = 0;
  std::size_t pieceCharacters = 0;
  for (const unsigned char c : piece) pieceCharacters += (c & 0xC0) != 0x80;
  while (characters < kLength) {
    text += piece;
    characters += pieceCharacters;
  }
  return text;
}

// Plain text with words and CJK, a line break now and then.
const std::string& plain() {
  static const std::string text = repeated(
      "很长很长的说明文字，a very long text from the provider without an end；没有尽头。 "
      "Lorem ipsum dolor sit amet, 第二段也很长。\n");
  return text;
}

// One unbroken run of characters, as a pasted log line or a key can be: no
// space and no line break anywhere.
const std::string& unbroken() {
  static const std::string text = repeated("0123456789abcdefABCDEF_-=+/");
  return text;
}

void setIn(Json& record, const char* key, const std::string& value) {
  if (record.is_object()) record[key] = value;
}

// A list's first records only: with thousands of generated records a
// megabyte in each would make an answer of gigabytes, which the core takes
// minutes to write and the client refuses as too large anyway.
constexpr std::size_t kLongRecords = 4;

void setInEach(Json& list, const char* key, const std::string& value) {
  if (!list.is_array()) return;
  const std::size_t count = std::min(list.size(), kLongRecords);
  for (std::size_t i = 0; i < count; ++i) setIn(list[i], key, value);
}

void setInFirst(Json& list, const char* key, const std::string& value) {
  if (list.is_array() && !list.empty()) setIn(list.front(), key, value);
}

const std::map<std::string, std::function<void(Json&)>>& edits() {
  static const std::map<std::string, std::function<void(Json&)>> table{
      {"/v1/account",
       [](Json& a) {
         setIn(a, "reason", plain());
         setIn(a, "plan_content", html());
       }},
      {"/v1/orders", [](Json& list) { setInEach(list, "plan_name", plain()); }},
      {"/v1/orders/detail", [](Json& order) { setIn(order, "plan_name", plain()); }},
      {"/v1/tickets", [](Json& list) { setInEach(list, "subject", plain()); }},
      {"/v1/tickets/get",
       [](Json& ticket) {
         setIn(ticket, "subject", plain());
         // The first and the newest message, each a megabyte without a break.
         if (!ticket.is_object() || !ticket.contains("messages")) return;
         Json& messages = ticket["messages"];
         setInFirst(messages, "message", unbroken());
         if (messages.is_array() && !messages.empty()) setIn(messages.back(), "message", unbroken());
       }},
      {"/v1/rules",
       [](Json& rules) {
         if (!rules.is_object()) return;
         // A custom rule of the user's, made up when there is none yet, and
         // the first default line: every field of each. More would pass the
         // size the client takes of an answer.
         Json& custom = rules["custom"];
         if (!custom.is_array()) custom = Json::array();
         if (custom.empty()) custom.push_back({{"id", std::string(32, '0')}});
         for (const char* key : {"type", "value", "target"}) {
           setInFirst(custom, key, plain());
           setInFirst(rules["default"], key, plain());
         }
       }},
      {"/v1/invite",
       [](Json& invite) {
         if (invite.is_object() && invite.contains("link"))
           invite["link"] = invite["link"].get<std::string>() + "&from=" + plain();
       }},
      {"/v1/gift/check", [](Json& preview) { setIn(preview, "description", plain()); }},
      {"/v1/shop/plans", [](Json& list) { setInFirst(list, "content", html()); }},
      {"/v1/notices", [](Json& list) { setInFirst(list, "content", html()); }},
  };
  return table;
}

}  // namespace

const std::string& html() {
  static const std::string text = repeated(
      "<p style=\"line-height:1.6\">尊敬的用户，我们将于 <b>12 月 20 日</b> 对部分节点进行维护，"
      "期间可能出现短暂断线，请<a href=\"/help\">查看说明</a>。Service update for all plans.</p>"
      "<div style=\"background:#FFF7E6;border-radius:10px;padding:10px\"><p>"
      "<span style=\"background:#10B981;border-radius:6px\">不限设备</span> "
      "<span style=\"background:#3B82F6;border-radius:6px\">Netflix</span></p></div>"
      "<ul><li>新增 <b>香港</b>、<b>日本</b> 节点</li><li>Latency down by <i>30%</i></li></ul>");
  return text;
}

QByteArray apply(const std::string& path, const QByteArray& body) {
  const auto edit = edits().find(path);
  if (edit == edits().end()) return body;
  Json answer = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
  if (answer.is_discarded()) return body;
  edit->second(answer);
  const std::string text = answer.dump();
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

Json logLine(qint64 at) {
  return {{"level", 2},
          {"text", "a log line of a megabyte, on many lines:\r\n" + plain()},
          {"source", "core"},
          {"at", at}};
}

}  // namespace SampleLongTexts
