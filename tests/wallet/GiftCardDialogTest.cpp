/*
 * Takes the gift card dialog through its two requests, a check that fills the panel and a redeem
 * that acts on what was checked. The tests centre on which code a redeem may send: a preview holds
 * for the code in the field and goes when that is edited, while a card without preview keeps the
 * code that was checked. Answers arrive in settle(), so an edit made before it comes ahead of the
 * answer.
 */
#include "WalletFixture.h"

#include "base/Format.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"
#include "wallet/GiftCardDialog.h"

namespace wallet_test {
namespace {

// A redeemable card with two rewards: balance 1000 is shown as + ¥10.00, being in hundredths, and
// 1073741824 bytes, 1024 cubed, as + 1 GB.
const char* const kPreview =
    R"({"supported":true,"name":"新春礼品卡","type_name":"余额卡","description":"送你余额",)"
    R"("rewards":{"balance":1000,"traffic_bytes":1073741824},"can_redeem":true,"expires_at":1893456000})";

class GiftCardTest : public WalletTest {
 protected:
  GiftCardDialog& open() {
    model->features.openGiftCard();
    EXPECT_EQ(model->dialogWidth(), 460);
    EXPECT_FALSE(model->dialogLocked());
    return *buildDialog<GiftCardDialog>();
  }
  void type(GiftCardDialog& d, const char* code) { d.codeField()->setText(u(code)); }
  // Returns with the answer already applied; a test that has to act before the answer clicks the
  // button itself.
  void checkNow(GiftCardDialog& d) {
    d.checkButton()->click();
    settle();
  }
  int redeems() const { return count(QStringLiteral("POST /v1/gift/redeem")); }
};

TEST_F(GiftCardTest, PreviewThenRedeemSendsTheTrimmedCodeAndFollowsThePlanChange) {
  routes.json("POST /v1/gift/check", kPreview);
  routes.json("POST /v1/gift/redeem", R"({"rewards":{"balance":1000},"message":"已到账"})");
  GiftCardDialog& d = open();
  // Blanks, a tab and a full-width space surround the code, and both requests have to carry it
  // without them.
  type(d, " \tGIFT-1\xE3\x80\x80 ");
  checkNow(d);
  EXPECT_EQ(lastBody(QStringLiteral("/v1/gift/check")).value("code").toString(), u("GIFT-1"));
  ASSERT_TRUE(d.preview());
  EXPECT_EQ(d.panelTexts(), (QStringList{u("新春礼品卡"), u("余额卡"), u("送你余额"), u("账户余额"), u("+ ¥10.00"),
                                         u("流量"), u("+ 1 GB"), u("兑换截止"), Format::date(1893456000), u("确认兑换")}));
  ASSERT_TRUE(d.redeemButton());
  d.redeemButton()->click();
  settle();
  EXPECT_EQ(redeems(), 1);
  EXPECT_EQ(lastBody(QStringLiteral("/v1/gift/redeem")).value("code").toString(), u("GIFT-1"));
  EXPECT_EQ(shop.afterPlanChange, 1);
  EXPECT_TRUE(d.result());
  EXPECT_TRUE(d.code().isEmpty());
  EXPECT_TRUE(d.codeField()->text().isEmpty());
  EXPECT_EQ(d.panelTexts(),
            (QStringList{u("兑换成功"), u("账户余额"), u("+ ¥10.00"), u("已到账"), u("套餐与节点正在同步。")}));
  EXPECT_TRUE(model->dialog());  // the dialog stays on the result
}

TEST_F(GiftCardTest, EditingAfterThePreviewTakesItAwaySoNoOtherCardIsRedeemed) {
  routes.json("POST /v1/gift/check", kPreview);
  routes.json("POST /v1/gift/redeem", "{}");
  GiftCardDialog& d = open();
  type(d, "GIFT-1");
  checkNow(d);
  ASSERT_TRUE(d.redeemButton());
  // No settle() follows: the edit itself removes the preview and its redeem button, without
  // waiting for an answer.
  type(d, "GIFT-2");
  EXPECT_FALSE(d.preview());
  EXPECT_FALSE(d.redeemButton());
  EXPECT_TRUE(d.panelTexts().isEmpty());
  EXPECT_EQ(redeems(), 0);
}

TEST_F(GiftCardTest, ACheckAnswerForACodeEditedMeanwhileIsDropped) {
  routes.json("POST /v1/gift/check", kPreview);
  routes.json("POST /v1/gift/redeem", "{}");
  GiftCardDialog& d = open();
  type(d, "GIFT-1");
  // Clicked directly instead of through checkNow(), which would let the answer in before the edit.
  d.checkButton()->click();
  type(d, "GIFT-2");  // before the answer
  settle();
  EXPECT_FALSE(d.preview()) << "the preview of GIFT-1 would redeem it under GIFT-2";
  EXPECT_FALSE(d.redeemButton());
  EXPECT_TRUE(d.panelTexts().isEmpty());
}

TEST_F(GiftCardTest, WithoutPreviewTheCheckedCodeIsRedeemedWhateverTheFieldHolds) {
  routes.json("POST /v1/gift/check", R"({"name":"ignored","can_redeem":true})");  // supported absent
  routes.json("POST /v1/gift/redeem", "{}");
  GiftCardDialog& d = open();
  type(d, " BLIND-7 ");
  checkNow(d);
  EXPECT_EQ(d.noPreview(), u("BLIND-7"));
  EXPECT_EQ(d.panelTexts().first(), u("兑换码 BLIND-7"));
  // Unlike with a preview, this edit leaves the redeem button in place: the panel names BLIND-7,
  // and that is the code sent.
  type(d, "SOMETHING-ELSE");
  ASSERT_TRUE(d.redeemButton());
  d.redeemButton()->click();
  settle();
  EXPECT_EQ(lastBody(QStringLiteral("/v1/gift/redeem")).value("code").toString(), u("BLIND-7"));
  EXPECT_EQ(d.panelTexts(), (QStringList{u("兑换成功"), u("套餐与节点正在同步。")}));
}

TEST_F(GiftCardTest, PreviewsThatCannotBeRedeemedOrHideTheirRewards) {
  // A has no can_redeem, which counts as not redeemable and gives the general sentence; B gives
  // its own reason instead. C is redeemable but a mystery, so its balance of 100 is not listed,
  // and its expires_at of 0 adds no deadline.
  struct Case {
    const char* answer;
    QStringList texts;
  } cases[] = {
      {R"({"supported":true,"name":"A","rewards":{"balance":100}})",
       {u("A"), u("账户余额"), u("+ ¥1.00"), u("此兑换码当前不可兑换。")}},
      {R"({"supported":true,"name":"B","can_redeem":false,"reason":"已被使用"})", {u("B"), u("已被使用")}},
      {R"({"supported":true,"name":"C","mystery":true,"rewards":{"balance":100},"can_redeem":true,"expires_at":0})",
       {u("C"), u("神秘礼品卡：兑换后揭晓奖励。"), u("确认兑换")}},
  };
  GiftCardDialog& d = open();
  for (const Case& c : cases) {
    routes.json("POST /v1/gift/check", c.answer);
    type(d, "CODE");
    checkNow(d);
    EXPECT_EQ(d.panelTexts(), c.texts) << c.answer;
  }
}

TEST_F(GiftCardTest, FailuresStayInTheErrorLineButAnExpiredSignInEndsIt) {
  GiftCardDialog& d = open();
  // Nothing is left of this after trimming, so the dialog reports it without sending a check.
  type(d, " \t ");
  checkNow(d);
  EXPECT_EQ(d.error(), u("请输入兑换码"));
  EXPECT_EQ(count(QStringLiteral("POST /v1/gift/check")), 0);

  routes.json("POST /v1/gift/check", kPreview);
  routes.error("POST /v1/gift/redeem", u("礼品卡已被使用"), QString());
  type(d, "GIFT-1");
  checkNow(d);
  d.redeemButton()->click();
  settle();
  EXPECT_EQ(d.error(), u("礼品卡已被使用"));
  EXPECT_TRUE(d.preview());  // the panel stays for another try
  EXPECT_EQ(shop.afterPlanChange, 0);

  // The auth kind is what makes the difference: the failure above kept the dialog open, this one
  // closes it and leads to the sign-in.
  routes.error("POST /v1/gift/check", u("登录已过期"), QStringLiteral("auth"));
  checkNow(d);
  EXPECT_FALSE(model->dialog());
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

TEST_F(GiftCardTest, ExpiredSignInOfAnEarlierSessionLeavesTheNewOneAlone) {
  GiftCardDialog& d = open();
  type(d, "GIFT-1");
  // The refusal is held back until a new sign-in is in place. It belongs to the session before, so
  // the new one has to stay in the main phase and show no notice.
  holdNext(ScriptedReply::json(R"({"error":"登录已过期","kind":"auth"})", 401));
  d.checkButton()->click();
  ASSERT_NO_FATAL_FAILURE(answerLateIntoANewSignIn());
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_FALSE(model->authNotice().has_value());
}

}  // namespace
}  // namespace wallet_test
