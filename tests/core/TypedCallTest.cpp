// The typed call's outcomes: every row of its failure table, null and empty
// answers, and the three calls that do not decode JSON.
#include "base/L.h"
#include "core/CoreClient.h"
#include "harness/AwaitTask.h"
#include "harness/StandInCore.h"

#include <QSize>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

class TypedCall : public ::testing::Test {
 protected:
  void TearDown() override { L::apply("zh"); }

  // Scripts first and sends second, so the reply is in place when the request arrives. A throw
  // inside the task comes back as a field of the outcome, not as an exception in the test. The
  // default path carries a query so that the bad-answer text can be seen to include it.
  template <class T>
  TaskOutcome<T> call(ScriptedReply reply, const QString& path = "/v1/account?cached=1") {
    core.script(std::move(reply));
    return awaitTask(client.send<T>("GET", path));
  }

  // Must stay above client, whose initializer reads core.clientPaths(). Members are destroyed in
  // reverse order, so the client also goes before the core it talks to.
  StandInCore core;
  CoreClient client{"demo", core.clientPaths()};
};

// One reply and the CoreError it must turn into. An empty kind is an expectation too: the error
// must carry no kind.
struct FailureCase {
  const char* name;
  ScriptedReply reply;
  QString kind;
  QString message;
};

// gtest finds this by argument-dependent lookup and prints the row's name in a failure instead of
// the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class TypedCallFailure : public TypedCall, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TypedCallFailure, BecomesCoreError) {
  const FailureCase& c = GetParam();
  const TaskOutcome<Account> outcome = call<Account>(c.reply);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, c.kind);
  EXPECT_EQ(outcome.error->message, c.message);
  EXPECT_EQ(outcome.error->description(), c.message);
}

// A status of 200 needs a body that decodes as Account; otherwise the message names the path. Any
// other status, even 204 with a good record, is an error whose text comes from the body's error
// object or else from the status number. {"kind":"panel"} with 500 keeps its kind and gets the
// numbered text, but {"error":5,"kind":"auth"} loses its kind as well, since one wrongly typed
// field voids the whole object. An unreadable status line counts as 0, and its body is still
// searched for an error. Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedCallFailure,
    ::testing::Values(
        FailureCase{"ReadFailsWhenCoreClosesWithoutHeader",
                    ScriptedReply{.ending = ScriptedReply::Ending::closeWithoutReply}, "",
                    "无法读取核心的应答"},
        FailureCase{"BadAnswerNamesThePathWithQuery", ScriptedReply::json(R"({"balance":"12"})"),
                    "", "bad answer from core (/v1/account?cached=1)"},
        FailureCase{"NullForRecordWithFields", ScriptedReply::json("null"), "",
                    "bad answer from core (/v1/account?cached=1)"},
        FailureCase{"EmptyBody", ScriptedReply::json(""), "",
                    "bad answer from core (/v1/account?cached=1)"},
        FailureCase{"ErrorObjectWithKindAndText",
                    ScriptedReply::json(R"({"error":"登录已过期","kind":"auth"})", 401), "auth",
                    "登录已过期"},
        FailureCase{"ErrorObjectWithKindOnly", ScriptedReply::json(R"({"kind":"panel"})", 500),
                    "panel", "核心返回了错误 500"},
        FailureCase{"ErrorObjectWithTextOnly", ScriptedReply::json(R"({"error":"nope"})", 400), "",
                    "nope"},
        FailureCase{"PlainTextErrorBody", ScriptedReply::json("Internal Server Error", 500), "",
                    "核心返回了错误 500"},
        FailureCase{"ErrorObjectWithWrongType",
                    ScriptedReply::json(R"({"error":5,"kind":"auth"})", 500), "",
                    "核心返回了错误 500"},
        FailureCase{"ErrorArrayIsNoErrorObject", ScriptedReply::json(R"(["auth"])", 403), "",
                    "核心返回了错误 403"},
        FailureCase{"OtherSuccessStatusIsAnError", ScriptedReply::json(R"({"email":"a@b.c"})", 204),
                    "", "核心返回了错误 204"},
        FailureCase{"UnreadableStatusLineCountsAsZero",
                    ScriptedReply::bytes("garbage\r\n\r\n{\"error\":\"坏了\"}"), "", "坏了"},
        FailureCase{"UnreadableStatusLineWithoutErrorObject",
                    ScriptedReply::bytes("garbage\r\n\r\n"), "", "核心返回了错误 0"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(TypedCall, UnreachableCoreFailsAsUnreachable) {
  // No core listens on this path, so the failure comes from connecting. Its kind sets it apart
  // from a connection that closes without an answer, which has an empty kind.
  const CoreClient nowhere("demo", {core.folder() + "/none.sock"});
  const auto outcome = awaitTask(nowhere.send<Hello>("GET", "/v1/hello"));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, "unreachable");
  EXPECT_EQ(outcome.error->message, "无法连接核心，请重新打开程序");
}

TEST_F(TypedCall, CoreErrorTextIsTranslated) {
  L::apply("en");
  const TaskOutcome<Account> outcome =
      call<Account>(ScriptedReply::json(R"({"error":"核心没有响应，请稍后再试"})", 500));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->message, L::translate("核心没有响应，请稍后再试"));
  // Without this check the test would also pass if the text had no translation and came back
  // unchanged.
  EXPECT_NE(outcome.error->message, "核心没有响应，请稍后再试");
}

// The link's own failure texts are shown to the user (the unreachable screen
// shows them under its note): they come in the interface language.
TEST_F(TypedCall, TheLinksOwnFailureTextsAreTranslated) {
  // The expected texts are written out rather than taken from L::translate, so a lost translation
  // fails here.
  const struct {
    const char* language;
    const char* failed;
    const char* unreadable;
  } cases[] = {
      {"en", "The core returned error 500", "Couldn't read the core's response"},
      {"ja", "コアがエラー 500 を返しました", "コアの応答を読み取れません"},
      {"zh-Hant", "核心傳回錯誤 500", "無法讀取核心的回應"},
  };
  for (const auto& c : cases) {
    L::apply(QString::fromUtf8(c.language));
    // This body is no JSON error object, so the text must be the client's own, with the status
    // filled in.
    const TaskOutcome<Account> failed =
        call<Account>(ScriptedReply::json("Internal Server Error", 500));
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->message, QString::fromUtf8(c.failed));
    const TaskOutcome<Account> unreadable =
        call<Account>(ScriptedReply{.ending = ScriptedReply::Ending::closeWithoutReply});
    ASSERT_TRUE(unreadable.error);
    EXPECT_EQ(unreadable.error->message, QString::fromUtf8(c.unreadable));
  }
}

// Two optionals are nested here: ok() looks at the outer one, which says that the call succeeded,
// and the inner one says whether there was an answer. JSON null leaves the inner one empty, while
// [] gives a list that is present but has no entries. For a plain Account the same null is a
// failure.
TEST_F(TypedCall, NullGivesNoValueForOptionalAnswers) {
  const auto account = call<std::optional<Account>>(ScriptedReply::json("null"));
  ASSERT_TRUE(account.ok());
  EXPECT_FALSE(*account.value);
  const auto list =
      call<std::optional<QList<ConnItem>>>(ScriptedReply::json("null"), "/v1/connections");
  ASSERT_TRUE(list.ok());
  EXPECT_FALSE(*list.value);
  const auto empty =
      call<std::optional<QList<ConnItem>>>(ScriptedReply::json("[]"), "/v1/connections");
  ASSERT_TRUE(empty.ok());
  ASSERT_TRUE(*empty.value);
  EXPECT_TRUE((*empty.value)->isEmpty());
}

TEST_F(TypedCall, EmptyRecordsAcceptAnyJsonButNotAnEmptyBody) {
  // The shape of the value does not matter to these types, only that the body is JSON. For the
  // optional ones ok() checks the outer value alone, so null passes as well.
  for (const QByteArray body : {"null", "{}", "true", "[1]", "\"x\"", "3.5"}) {
    EXPECT_TRUE(call<AdvancedOK>(ScriptedReply::json(body), "/v1/advanced").ok())
        << body.toStdString();
    EXPECT_TRUE(call<std::optional<ShopOK>>(ScriptedReply::json(body), "/v1/orders/cancel").ok());
    EXPECT_TRUE(call<std::optional<Done>>(ScriptedReply::json(body), "/v1/tickets/close").ok());
    EXPECT_TRUE(call<std::optional<Ignored>>(ScriptedReply::json(body), "/v1/logout").ok());
  }
  for (const QByteArray body : {"", "not json", "{"}) {
    const auto outcome = call<std::optional<Ignored>>(ScriptedReply::json(body), "/v1/logout");
    ASSERT_TRUE(outcome.error) << body.toStdString();
    EXPECT_EQ(outcome.error->message, "bad answer from core (/v1/logout)");
  }
}

// The client cannot turn a QSize into JSON, so the call ends in an exception that is not a
// CoreError. Zero connections show that the body is encoded before the core is contacted.
TEST_F(TypedCall, UnencodableBodyFailsBeforeSendingWithoutCoreError) {
  const auto outcome = awaitTask(client.send<std::optional<Ignored>>(
      "POST", "/v1/register", QVariantMap{{"when", QVariant::fromValue(QSize(1, 2))}}));
  EXPECT_FALSE(outcome.error);
  EXPECT_TRUE(outcome.otherError);
  EXPECT_EQ(core.connections(), 0);
}

TEST_F(TypedCall, LogoIsNothingOnEveryFailure) {
  // A call that ended in an error has no outer value and does not pass as nothing.
  const auto nothing = [](const TaskOutcome<std::optional<QByteArray>>& outcome) {
    return outcome.value && !*outcome.value;
  };
  core.script(ScriptedReply::json("", 200));
  EXPECT_TRUE(nothing(awaitTask(client.logo())));
  // The body is not empty here, so it is the status that makes the answer nothing.
  core.script(ScriptedReply::json("picture", 404));
  EXPECT_TRUE(nothing(awaitTask(client.logo())));
  const CoreClient nowhere("demo", {core.folder() + "/none.sock"});
  EXPECT_TRUE(nothing(awaitTask(nowhere.logo())));
}

TEST_F(TypedCall, ExportedLogWithErrorStatusFailsLikeTheTypedCall) {
  core.script(ScriptedReply::json(R"({"error":"日志不可用","kind":"io"})", 500));
  const auto outcome = awaitTask(client.exportLogs());
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, "io");
  EXPECT_EQ(outcome.error->message, "日志不可用");
  // The error body must not be handed over as if it were the log.
  EXPECT_FALSE(outcome.value);
}

// Where logo() turns an unreachable core into an empty value, exportLogs() reports it as an error.
TEST_F(TypedCall, ExportedLogWithUnreachableCoreThrows) {
  const CoreClient nowhere("demo", {core.folder() + "/none.sock"});
  const auto outcome = awaitTask(nowhere.exportLogs());
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->kind, "unreachable");
}

TEST_F(TypedCall, QuitRequestUsesTheBlockingExchange) {
  core.script(ScriptedReply::json("{}"));
  // request() is static and returns the reply itself, so there is no task to await; the caller
  // passes the paths and the time limit. A POST without a body still states a length of 0.
  const CoreReply reply = CoreClient::request(client.socketPaths(), "POST", "/v1/quit",
                                              std::nullopt, CoreClient::kQuitTimeout);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(core.lastRequest().target, "/v1/quit");
  EXPECT_EQ(core.lastRequest().header("Content-Length"), QByteArray("0"));
}

}  // namespace
