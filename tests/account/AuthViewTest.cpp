/*
 * Exercises the sign-in screen with its login, registration and password-reset panels against the
 * scripted core. Tests fill the fields or edit the view's state, press buttons, and compare the
 * state, the widgets, the toast and the recorded request bodies. The first call of screen() starts
 * the model, so routes read at start must be set before it. Delayed replies keep a request open
 * while a test acts again, and the virtual clock drives the resend countdown.
 */
#include "AccountFixture.h"

#include "account/AuthView.h"
#include "base/L.h"
#include "harness/WaitUntil.h"
#include "model/AppEvents.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/WindowsSwitch.h"
#include "ui/rows/LookSelect.h"
#include "ui/text/TextLabel.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace account_test {
namespace {

using Panel = AuthView::Panel;

QString u(const char* text) {
  return QString::fromUtf8(text);
}

// sendEvent delivers straight to the line edit, so no window needs the focus, and the handler has
// run by the time this returns. What it started may still be waiting for the core.
void pressReturn(LookTextField* field) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field->lineEdit(), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(field->lineEdit(), &release);
}

class AuthViewTest : public AccountTest {
 protected:
  // A sign-in screen as the root view builds it in the sign-in phase.
  AuthView& screen() {
    // Built on first use, which leaves a test time to prepare routes and stored defaults.
    if (!view_) {
      startSignedOut();
      view_ = std::make_unique<AuthView>(*model);
      view_->resize(720, 760);
    }
    return *view_;
  }
  // A second screen, as after the next sign-out.
  AuthView& freshScreen() {
    // The old view goes first; the model is kept and not started again, so defaults changed in
    // between are seen by the new view alone.
    view_.reset();
    view_ = std::make_unique<AuthView>(*model);
    return *view_;
  }

  void tap(QAbstractButton* button) {
    // A failed ASSERT leaves just this helper, so the calling test goes on after it.
    ASSERT_TRUE(button->isEnabled());
    button->click();
    settle();
  }

  // Opens the registration panel with the given options.
  AuthView& registration(const QByteArray& guestConfig) {
    // Opening the panel fetches these options, so the route must be set before the tap.
    routes.json("GET /v1/guest-config", guestConfig);
    AuthView& view = screen();
    tap(view.parts().toRegister);
    EXPECT_EQ(view.state().panel, Panel::registration);
    return view;
  }

  // A fresh model whose core answers the info request with `info`; the next
  // screen() starts it.
  void restartWithInfo(const QByteArray& info) {
    routes.json("GET /v1/info", info);
    // The view refers to the model, so it has to go before the model is replaced. The new model
    // uses the same clock, defaults and core, and so the core's record of requests runs on across
    // restarts.
    view_.reset();
    model = std::make_unique<AppModel>(
        QStringLiteral("test"),
        AppModel::Environment{&clock, defaults_.get(), QStringList{core_.socketPath()}});
  }

  std::optional<QString> toast() const { return model->toast(); }

  // A member of the derived fixture, so it is destroyed before the base destructor takes the model
  // down.
  std::unique_ptr<AuthView> view_;
};

// --- The screen ------------------------------------------------------------------

TEST_F(AuthViewTest, StartsWithTheRememberedAddressAndTheSwitchOn) {
  EXPECT_EQ(screen().state().email, QString());
  EXPECT_TRUE(screen().state().remember);
  EXPECT_EQ(screen().parts().email->text(), QString());

  defaults().set(u(Defaults::kRememberEmail), u("kept@example.com"));
  // The stored address is read when a view is built, so a new view is needed to see it.
  AuthView& next = freshScreen();
  EXPECT_EQ(next.state().email, u("kept@example.com"));
  EXPECT_EQ(next.parts().email->text(), u("kept@example.com"));
  EXPECT_TRUE(next.state().remember);
  EXPECT_TRUE(next.parts().remember->isChecked());
}

TEST_F(AuthViewTest, HeaderShowsTheServiceAsPlainText) {
  // Set before screen(), because the model reads the greeting as it starts. The tags must appear
  // as typed characters.
  routes.json("GET /v1/hello",
              R"({"logged_in":false,"app_name":"<b>Cloud</b>","slogan":"<i>fast</i>"})");
  AuthView& view = screen();
  EXPECT_EQ(view.parts().appName->text(), u("<b>Cloud</b>"));
  EXPECT_EQ(view.parts().slogan->text(), u("<i>fast</i>"));
  // isVisibleTo tells whether the widget would show if the view did, so the view itself can stay
  // hidden.
  EXPECT_FALSE(view.parts().notice->isVisibleTo(&view));
  model->setAuthNotice(u("登录已失效"));
  EXPECT_TRUE(view.parts().notice->isVisibleTo(&view));
  EXPECT_EQ(view.parts().noticeText->text(), u("登录已失效"));
}

// An empty address counts as none, the same as a missing key.
TEST_F(AuthViewTest, SupportButtonOnlyWithASupportAddress) {
  struct Case {
    QByteArray info;
    bool shown;
  } cases[] = {
      {"{}", false},
      {R"({"support_url":""})", false},
      {R"({"support_url":"https://help.example.com"})", true},
  };
  for (const Case& c : cases) {
    restartWithInfo(c.info);
    AuthView& view = screen();
    EXPECT_EQ(view.parts().support->isVisibleTo(&view), c.shown) << c.info.toStdString();
  }
}

// The dot separates two links, so it shows when both are there. In the last case the empty
// terms_url is replaced by tos_url from the registration options, which is why each case visits
// the registration panel before the footer is checked.
TEST_F(AuthViewTest, LegalLinksOfTheSignInFooter) {
  struct Case {
    QByteArray info;
    QByteArray guest;
    bool privacy, dot, terms;
  } cases[] = {
      {"{}", "{}", false, false, false},
      {R"({"privacy_url":"https://p"})", "{}", true, false, false},
      {R"({"terms_url":"https://t"})", "{}", false, false, true},
      {R"({"privacy_url":"https://p","terms_url":"https://t"})", "{}", true, true, true},
      // Terms only from the registration options: shown after they loaded.
      {R"({"privacy_url":"https://p","terms_url":""})", R"({"tos_url":"https://tos"})", true, true,
       true},
  };
  for (const Case& c : cases) {
    restartWithInfo(c.info);
    AuthView& view = registration(c.guest);
    tap(view.parts().backToLogin);
    const AuthView::Parts& p = view.parts();
    EXPECT_TRUE(p.toRegister->isVisibleTo(&view));
    EXPECT_EQ(p.privacy->isVisibleTo(&view), c.privacy) << c.info.toStdString();
    EXPECT_EQ(p.legalDot->isVisibleTo(&view), c.dot) << c.info.toStdString();
    EXPECT_EQ(p.terms->isVisibleTo(&view), c.terms) << c.info.toStdString();
  }
}

// Whatever the language, the footer's texts stay whole, inside the column and
// clear of each other; Chinese keeps them on one row.
TEST_F(AuthViewTest, SignInFooterKeepsItsTextsApartInEveryLanguage) {
  // A destructor restores the language, so it also happens when an ASSERT leaves the test early.
  struct BackToChinese {
    ~BackToChinese() { L::apply(QStringLiteral("zh")); }
  } restore;
  struct Case {
    const char* language;
    bool oneRow;
  } cases[] = {{"zh", true}, {"en", false}, {"ja", true}};
  restartWithInfo(R"({"privacy_url":"https://p","terms_url":"https://t"})");
  AuthView& view = screen();
  view.show();
  for (const Case& c : cases) {
    L::apply(QString::fromUtf8(c.language));
    // An edit that changes nothing still makes the view redraw, now in the language just applied.
    view.edit([](AuthView::State&) {});
    settle();
    const AuthView::Parts& p = view.parts();
    QWidget* footer = p.loginFooter;
    // Layouts are brought up to date from the outside in, because the inner ones divide the space
    // the outer ones give them. Without this the rectangles below could be those of the previous
    // language.
    footer->parentWidget()->layout()->activate();
    footer->layout()->activate();
    for (QWidget* group : {p.accountLinks, p.legalLinks}) group->layout()->activate();
    const QList<QWidget*> items = {p.ask, p.toRegister, p.privacy, p.legalDot, p.terms};
    QList<QRect> placed;
    for (QWidget* item : items) {
      ASSERT_TRUE(item->isVisibleTo(&view)) << c.language;
      // The items sit in nested groups, so their positions are mapped to the footer before they
      // are compared.
      const QRect box(item->mapTo(footer, QPoint(0, 0)), item->size());
      // A box at least as wide as its size hint has room for the whole text.
      EXPECT_GE(box.width(), item->sizeHint().width()) << c.language;
      EXPECT_GE(box.left(), 0) << c.language;
      // QRect::right() is the last column inside the box, left + width - 1, hence the 1 taken off
      // the footer's width.
      EXPECT_LE(box.right(), footer->width() - 1) << c.language;
      // Comparing with the boxes placed so far covers each pair once.
      for (const QRect& other : placed) EXPECT_FALSE(box.intersects(other)) << c.language;
      placed.append(box);
    }
    const QRect first = placed.first(), last = placed.last();
    // Two boxes share a row when their vertical ranges overlap. The first and the last item
    // decide, so a footer that breaks between the two groups counts as two rows.
    const bool sameLine = last.top() <= first.bottom() && first.top() <= last.bottom();
    EXPECT_EQ(sameLine, c.oneRow) << c.language;
  }
}

// --- Sign-in ---------------------------------------------------------------------

TEST_F(AuthViewTest, SignInRulesFillOnlyTheErrorLine) {
  struct Case {
    const char* email;
    const char* password;
    const char* message;
  } cases[] = {
      {"", "secret", "请输入正确的邮箱地址"},
      {"   ", "secret", "请输入正确的邮箱地址"},
      {"user@example", "secret", "请输入正确的邮箱地址"},
      {"user@ex@ample.com", "secret", "请输入正确的邮箱地址"},
      {"us er@example.com", "secret", "请输入正确的邮箱地址"},
      {"user@example.com", "", "请输入密码"},
      {"bad", "", "请输入正确的邮箱地址"},
  };
  AuthView& view = screen();
  for (const Case& c : cases) {
    view.parts().email->setText(u(c.email));
    view.parts().password->setText(u(c.password));
    tap(view.parts().login);
    EXPECT_EQ(view.state().error, u(c.message)) << c.email;
    EXPECT_EQ(view.parts().error->text(), u(c.message));
    EXPECT_FALSE(toast().has_value());
  }
  // The rules run before sending, so none of the cases may have reached the core.
  EXPECT_TRUE(requestsTo(u("/v1/login")).isEmpty());
  EXPECT_EQ(view.parts().password->text(), QString());
}

// The ideographic space after the address is trimmed like the space and the tab before it. The
// password is not trimmed, and three spaces count as a password.
TEST_F(AuthViewTest, SignInSendsTheTrimmedAddressAndTheUntouchedPassword) {
  AuthView& view = screen();
  view.parts().email->setText(u(" \tUser@Example.com\xE3\x80\x80"));
  view.parts().password->setText(u("   "));
  tap(view.parts().login);
  EXPECT_EQ(bodyOf(u("/v1/login")),
            (QJsonObject{{"email", "User@Example.com"}, {"password", "   "}}));
  // The trimmed form is the one remembered, with its case kept.
  EXPECT_EQ(defaults().string(u(Defaults::kRememberEmail)), u("User@Example.com"));
}

TEST_F(AuthViewTest, SuccessfulSignInReachesMainAndStartsThePoll) {
  model->setAuthNotice(u("登录已失效"));
  AuthView& view = screen();
  view.parts().email->setText(u("a@b.co"));
  view.parts().password->setText(u("password"));
  tap(view.parts().login);
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_TRUE(model->polling());
  EXPECT_FALSE(model->authNotice().has_value());
  // The password does not stay in the view's state once it has been accepted.
  EXPECT_EQ(view.state().password, QString());
  EXPECT_FALSE(view.state().working);
}

// An older address is stored first, so the test shows that the key is removed and not merely left
// without the new address.
TEST_F(AuthViewTest, RememberSwitchOffForgetsTheAddress) {
  defaults().set(u(Defaults::kRememberEmail), u("old@example.com"));
  AuthView& view = screen();
  view.parts().remember->setChecked(false);
  EXPECT_FALSE(view.state().remember);
  view.parts().email->setText(u("new@example.com"));
  view.parts().password->setText(u("password"));
  tap(view.parts().login);
  EXPECT_FALSE(defaults().string(u(Defaults::kRememberEmail)).has_value());
  EXPECT_EQ(freshScreen().state().email, QString());
}

// The kind of an error makes no difference here: the core's message goes to the error line,
// without a toast, and the typed password stays for another try.
TEST_F(AuthViewTest, RefusalOfAnyKindStaysInTheErrorLine) {
  for (const char* kind : {"auth", "unreachable", ""}) {
    routes.error("POST /v1/login", u("邮箱或密码错误"), u(kind), 401);
    // The first round needs screen() to start the model; later rounds need just a new view.
    AuthView& view = view_ ? freshScreen() : screen();
    view.parts().email->setText(u("a@b.co"));
    view.parts().password->setText(u("wrong-password"));
    tap(view.parts().login);
    EXPECT_EQ(view.state().error, u("邮箱或密码错误")) << kind;
    EXPECT_EQ(view.parts().error->text(), u("邮箱或密码错误"));
    EXPECT_FALSE(toast().has_value()) << kind;
    EXPECT_EQ(model->phase(), AppModel::Phase::auth);
    EXPECT_EQ(view.parts().password->text(), u("wrong-password"));
    EXPECT_FALSE(view.state().working);
    EXPECT_TRUE(view.parts().login->isEnabled());
  }
}

TEST_F(AuthViewTest, DoubleReturnSendsOneRequest) {
  ScriptedReply slow = ScriptedReply::json("{}");
  // The delay keeps the first request open while Return is pressed again.
  slow.delay = std::chrono::milliseconds(150);
  routes.set("POST /v1/login", slow);
  AuthView& view = screen();
  view.parts().email->setText(u("a@b.co"));
  view.parts().password->setText(u("password"));
  pressReturn(view.parts().password);
  // Set as soon as the key handler has run, before an answer can arrive. It is this flag that must
  // turn the second Return away.
  EXPECT_TRUE(view.state().working);
  EXPECT_FALSE(Busy::pressable(view.parts().login));
  EXPECT_EQ(view.parts().login->text(), u("正在登录…"));
  pressReturn(view.parts().password);
  settle();
  EXPECT_EQ(requestsTo(u("/v1/login")).size(), 1);
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

// --- Panels ------------------------------------------------------------------------

TEST_F(AuthViewTest, PanelChangesTouchOnlyWhatTheyName) {
  AuthView& view = screen();
  // Sets the fields of several panels at once, so that the checks below show which ones a panel
  // change clears. Opening the reset panel drops the code, the new password and the error, while
  // the address is shared and appears there too.
  view.edit([](AuthView::State& s) {
    s.email = u("a@b.co");
    s.password = u("pw");
    s.code = u("123");
    s.newPassword = u("newpass");
    s.error = u("x");
  });
  tap(view.parts().forgot);
  EXPECT_EQ(view.state().panel, Panel::forgot);
  EXPECT_EQ(view.state().code, QString());
  EXPECT_EQ(view.state().newPassword, QString());
  EXPECT_FALSE(view.state().error.has_value());
  EXPECT_EQ(view.parts().resetEmail->text(), u("a@b.co"));
  EXPECT_EQ(view.parts().title->text(), u("找回密码"));
  EXPECT_TRUE(view.parts().subtitle->isVisibleTo(&view));
  view.edit([](AuthView::State& s) { s.error = u("y"); });
  tap(view.parts().backToLogin);
  EXPECT_EQ(view.state().panel, Panel::login);
  EXPECT_FALSE(view.state().error.has_value());
  // Going back clears the error, but the sign-in password from before is still there.
  EXPECT_EQ(view.state().password, u("pw"));
  EXPECT_EQ(view.parts().title->text(), u("登录账户"));
}

// Typing after a sign-out goes into the form: each panel's first empty field
// takes the focus as the panel shows, so no click is needed before typing.
TEST_F(AuthViewTest, EachFormFocusesItsFirstFieldAsItShows) {
  const auto focusedOn = [](LookTextField* field) {
    // Focus arrives through the event loop, so this polls for up to three seconds.
    return waitUntil([field] { return QApplication::focusWidget() == field->lineEdit(); }, 3000);
  };
  const auto showActive = [](AuthView& view) {
    view.show();
    // focusWidget() is null unless a window of the program is active.
    QApplication::setActiveWindow(&view);
    return QTest::qWaitForWindowActive(&view);
  };
  AuthView& view = screen();
  ASSERT_TRUE(showActive(view));
  EXPECT_TRUE(focusedOn(view.parts().email));

  tap(view.parts().toRegister);
  EXPECT_TRUE(focusedOn(view.parts().regName));
  tap(view.parts().backToLogin);
  EXPECT_TRUE(focusedOn(view.parts().email));
  tap(view.parts().forgot);
  EXPECT_TRUE(focusedOn(view.parts().resetEmail));

  // The next sign-in screen knows the address: the password is left to type.
  defaults().set(u(Defaults::kRememberEmail), u("kept@example.com"));
  // The address field is filled from the defaults here, which makes the password the first empty
  // field.
  AuthView& next = freshScreen();
  ASSERT_TRUE(showActive(next));
  EXPECT_TRUE(focusedOn(next.parts().password));
}

// Each form is a group named by its title: a reader whose focus moves into
// it ("立即注册", "忘记密码？", "返回登录") hears which form it is in.
TEST_F(AuthViewTest, EachFormIsAGroupNamedByItsTitle) {
  const auto groupOf = [](QWidget* field) {
    QAccessibleInterface* up = QAccessible::queryAccessibleInterface(field);
    // Climbs from the field through its accessible parents and takes the name of the nearest
    // group. An empty result means that no group encloses the field.
    for (up = up ? up->parent() : nullptr; up; up = up->parent()) {
      if (up->role() == QAccessible::Grouping) return up->text(QAccessible::Name);
    }
    return QString();
  };
  Accessibility::install();
  for (const char* language : {"zh", "ja"}) {
    SCOPED_TRACE(language);
    L::apply(QString::fromUtf8(language));
    // A new view per language takes its names from that language. The model is not started here,
    // and the forms of hidden panels are reached as well.
    AuthView& view = freshScreen();
    EXPECT_EQ(groupOf(view.parts().email->lineEdit()), L::translate("登录账户"));
    EXPECT_EQ(groupOf(view.parts().regName->lineEdit()), L::translate("创建账户"));
    EXPECT_EQ(groupOf(view.parts().resetEmail->lineEdit()), L::translate("找回密码"));
  }
  L::apply(u("zh"));
}

// --- Registration ------------------------------------------------------------------

TEST_F(AuthViewTest, RegistrationOptionsShapeTheForm) {
  // Entries are cleaned as they arrive: "qq.com" gains its "@" and " @Gmail.com " loses its
  // spaces. The first suffix becomes the choice, and a forced invitation takes the word for
  // optional out of the placeholder.
  AuthView& view = registration(
      R"({"email_suffixes":["qq.com"," @Gmail.com "],"email_verify":true,"invite_force":true})");
  const AuthView::Parts& p = view.parts();
  EXPECT_EQ(p.title->text(), u("创建账户"));
  EXPECT_TRUE(p.suffix->isVisibleTo(&view));
  EXPECT_EQ(p.suffix->options(), (LookSelect::Options{{u("@qq.com"), u("@qq.com")},
                                                      {u("@Gmail.com"), u("@Gmail.com")}}));
  EXPECT_EQ(view.state().regSuffix, u("@qq.com"));
  EXPECT_EQ(p.regName->lineEdit()->placeholderText(), u("邮箱"));
  EXPECT_TRUE(p.regCodeRow->isVisibleTo(&view));
  EXPECT_EQ(p.regInvite->lineEdit()->placeholderText(), u("邀请码"));
  EXPECT_FALSE(p.agreeRow->isVisibleTo(&view));

  // The choice survives a new opening while it is still offered.
  view.edit([](AuthView::State& s) { s.regSuffix = u("@Gmail.com"); });
  tap(p.backToLogin);
  // Opening the panel fetches the options again, so the earlier choice is checked against a new
  // list.
  tap(p.toRegister);
  EXPECT_EQ(view.state().regSuffix, u("@Gmail.com"));

  // A failed fetch drops the options without a word.
  routes.error("GET /v1/guest-config", u("down"), QString(), 500);
  tap(p.backToLogin);
  tap(p.toRegister);
  EXPECT_FALSE(view.state().guest.has_value());
  EXPECT_FALSE(p.suffix->isVisibleTo(&view));
  EXPECT_FALSE(p.regCodeRow->isVisibleTo(&view));
  EXPECT_EQ(p.regName->lineEdit()->placeholderText(), u("邮箱地址"));
  EXPECT_EQ(p.regInvite->lineEdit()->placeholderText(), u("邀请码（选填）"));
  EXPECT_FALSE(view.state().error.has_value());
  EXPECT_FALSE(toast().has_value());
}

TEST_F(AuthViewTest, TypingAnOfferedDomainMovesTheSuffix) {
  AuthView& view = registration(R"({"email_suffixes":["@qq.com","@gmail.com"]})");
  view.parts().regName->setText(u("Alice@GMAIL.COM"));
  EXPECT_EQ(view.state().regSuffix, u("@gmail.com"));
  EXPECT_EQ(view.parts().suffix->selection(), u("@gmail.com"));
  EXPECT_EQ(view.regAddress(), u("Alice@gmail.com"));
  view.parts().regName->setText(u("Alice@other.org"));
  EXPECT_EQ(view.state().regSuffix, u("@gmail.com"));
  view.parts().regName->setText(u("bob"));
  EXPECT_EQ(view.regAddress(), u("bob@gmail.com"));
}

// The rules run in this order: address, password length, equal passwords, e-mail code, invitation
// code, agreement. In the third case the passwords are short and unequal too, yet the address is
// reported. A terms address or a privacy address is enough to require the agreement.
TEST_F(AuthViewTest, RegistrationRulesInOrderAlsoToast) {
  struct Case {
    QByteArray guest;
    QByteArray info;
    const char* name;
    const char* password;
    const char* password2;
    const char* code;
    const char* invite;
    bool agree;
    const char* message;
  } cases[] = {
      {"{}", "{}", "", "12345678", "12345678", "", "", false, "请输入邮箱地址"},
      {"{}", "{}", "bob", "12345678", "12345678", "", "", false, "请输入正确的邮箱地址"},
      {R"({"email_suffixes":["qq.com"]})", "{}", "  ", "1", "2", "", "", false, "请输入邮箱前缀"},
      {R"({"email_suffixes":["qq.com"]})", "{}", "@qq.com", "", "", "", "", false,
       "请输入邮箱前缀"},
      {R"({"email_suffixes":["qq.com"]})", "{}", "bob@x.org", "", "", "", "", false,
       "不支持该邮箱后缀，请在右侧选择邮箱后缀，无需手动填写"},
      {"{}", "{}", "bob@x.org", "1234567", "1234567", "", "", false, "密码至少 8 位"},
      {"{}", "{}", "bob@x.org", "12345678", "12345679", "", "", false, "两次输入的密码不一致"},
      {R"({"email_verify":true})", "{}", "bob@x.org", "12345678", "12345678", " \t", "", false,
       "请输入邮箱验证码"},
      {R"({"invite_force":true})", "{}", "bob@x.org", "12345678", "12345678", "", "   ", false,
       "请输入邀请码"},
      {R"({"tos_url":"https://tos"})", "{}", "bob@x.org", "12345678", "12345678", "", "", false,
       "请先阅读并同意用户条款和隐私政策"},
      {"{}", R"({"privacy_url":"https://p"})", "bob@x.org", "12345678", "12345678", "", "", false,
       "请先阅读并同意用户条款和隐私政策"},
  };
  for (const Case& c : cases) {
    // A new model per case starts without a toast, so the message of the previous case cannot pass
    // for this one.
    restartWithInfo(c.info);
    AuthView& view = registration(c.guest);
    const AuthView::Parts& p = view.parts();
    p.regName->setText(u(c.name));
    p.regPassword->setText(u(c.password));
    p.regPassword2->setText(u(c.password2));
    p.regCode->setText(u(c.code));
    p.regInvite->setText(u(c.invite));
    p.agree->setChecked(c.agree);
    tap(p.registerButton);
    EXPECT_EQ(view.state().error, u(c.message)) << c.name << " " << c.message;
    EXPECT_EQ(toast(), u(c.message)) << c.name;
  }
  // The core has outlived the models of the loop, so this covers every case.
  EXPECT_TRUE(requestsTo(u("/v1/register")).isEmpty());
}

TEST_F(AuthViewTest, RegistrationSendsAllFourKeysAndRemembersTheAddress) {
  routes.json("GET /v1/info", R"({"terms_url":"https://t"})");
  AuthView& view = screen();
  // Registration remembers the address even with the switch off, as the stored value below shows.
  view.parts().remember->setChecked(false);
  // Returns the view that screen() already built, so the reference above stays valid.
  registration(R"({"email_suffixes":["qq.com","gmail.com"],"email_verify":false})");
  // A code typed under an earlier visit is still sent, trimmed.
  view.edit([](AuthView::State& s) { s.regCode = u(" 4242 "); });
  const AuthView::Parts& p = view.parts();
  p.regName->setText(u(" Alice "));
  p.suffix->setSelection(u("@gmail.com"));
  // Sets the state as well as the control, so the test does not depend on setSelection reporting
  // its change.
  view.edit([](AuthView::State& s) { s.regSuffix = u("@gmail.com"); });
  // Eight spaces satisfy the length rule and are sent untrimmed.
  p.regPassword->setText(u("        "));
  p.regPassword2->setText(u("        "));
  // The terms address in the info answer makes the agreement necessary.
  p.agree->setChecked(true);
  tap(p.registerButton);
  EXPECT_EQ(bodyOf(u("/v1/register")), (QJsonObject{{"email", "Alice@gmail.com"},
                                                    {"password", "        "},
                                                    {"email_code", "4242"},
                                                    {"invite_code", ""}}));
  EXPECT_EQ(defaults().string(u(Defaults::kRememberEmail)), u("Alice@gmail.com"));
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
  EXPECT_EQ(view.state().regPassword, QString());
  EXPECT_EQ(view.state().regPassword2, QString());
  EXPECT_EQ(freshScreen().state().email, u("Alice@gmail.com"));
}

// Unlike a refused sign-in, a refused registration shows its message both in the error line and as
// a toast.
TEST_F(AuthViewTest, RegistrationRefusalShowsTwice) {
  routes.error("POST /v1/register", u("邮箱已被注册"), QString());
  AuthView& view = registration("{}");
  view.parts().regName->setText(u("bob@x.org"));
  view.parts().regPassword->setText(u("12345678"));
  view.parts().regPassword2->setText(u("12345678"));
  tap(view.parts().registerButton);
  EXPECT_EQ(view.state().error, u("邮箱已被注册"));
  EXPECT_EQ(toast(), u("邮箱已被注册"));
  EXPECT_EQ(model->phase(), AppModel::Phase::auth);
}

// What counts is the panel that is open when the failure arrives, not the one the request came
// from.
TEST_F(AuthViewTest, SignInFailureAfterSwitchingToRegistrationAlsoToasts) {
  ScriptedReply slow = ScriptedReply::json(R"({"error":"密码错误","kind":""})", 400);
  slow.delay = std::chrono::milliseconds(150);
  routes.set("POST /v1/login", slow);
  AuthView& view = screen();
  view.parts().email->setText(u("a@b.co"));
  view.parts().password->setText(u("password"));
  // Spawned directly, without settling, so the request is still open when the panel changes.
  Tasks::spawn(view.login());
  EXPECT_TRUE(view.state().working);
  Tasks::spawn(view.toRegister());
  settle();
  EXPECT_EQ(view.state().panel, Panel::registration);
  EXPECT_EQ(view.state().error, u("密码错误"));
  EXPECT_EQ(toast(), u("密码错误"));
}

// --- Reset and the e-mail code ---------------------------------------------------------

TEST_F(AuthViewTest, ResetRulesFillOnlyTheErrorLine) {
  // The third case has a blank code and a password that is too short: the code is reported, so it
  // is checked before the password.
  struct Case {
    const char* email;
    const char* code;
    const char* password;
    const char* message;
  } cases[] = {
      {"", "123", "12345678", "请输入正确的邮箱地址"},
      {"a@b", "123", "12345678", "请输入正确的邮箱地址"},
      {"a@b.co", " ", "1234567", "请输入邮箱验证码"},
      {"a@b.co", "123", "1234567", "新密码至少 8 位"},
      {"a@b.co", "123",
       "\xE6\x96\xB0\xE5\xAF\x86\xE7\xA0\x81\xE4\xB8\x83\xE4\xB8\xAA\xE5\xAD\x97",  // 5 characters
       "新密码至少 8 位"},
  };
  AuthView& view = screen();
  tap(view.parts().forgot);
  for (const Case& c : cases) {
    view.parts().resetEmail->setText(u(c.email));
    view.parts().code->setText(u(c.code));
    view.parts().newPassword->setText(u(c.password));
    tap(view.parts().resetButton);
    EXPECT_EQ(view.state().error, u(c.message)) << c.email << c.code;
    EXPECT_FALSE(toast().has_value());
  }
  EXPECT_TRUE(requestsTo(u("/v1/password/reset")).isEmpty());
}

// The address typed at sign-in carries over to the reset panel. It is trimmed in the request but
// not in the field, and the password's leading space is sent and counts towards the eight
// characters.
TEST_F(AuthViewTest, ResetSendsItsBodyAndReturnsToSignIn) {
  AuthView& view = screen();
  view.parts().email->setText(u(" a@b.co "));
  tap(view.parts().forgot);
  view.parts().code->setText(u(" 123456 "));
  view.parts().newPassword->setText(u(" 8 chars"));
  tap(view.parts().resetButton);
  EXPECT_EQ(bodyOf(u("/v1/password/reset")),
            (QJsonObject{{"email", "a@b.co"}, {"email_code", "123456"}, {"password", " 8 chars"}}));
  EXPECT_EQ(view.state().panel, Panel::login);
  EXPECT_EQ(view.state().newPassword, QString());
  // Success clears the new password but leaves the code as it was typed.
  EXPECT_EQ(view.state().code, u(" 123456 "));
  EXPECT_EQ(view.parts().email->text(), u(" a@b.co "));
  EXPECT_EQ(toast(), u("密码已重置，请用新密码登录"));
}

// An empty address has a message of its own here, where sign-in would call it incorrect. A request
// that fails these rules does not start the countdown.
TEST_F(AuthViewTest, CodeRequestRulesShowTwice) {
  struct Case {
    const char* email;
    const char* message;
  } cases[] = {
      {"", "请输入邮箱地址"},
      {"   ", "请输入邮箱地址"},
      {"a@b", "请输入正确的邮箱地址"},
  };
  AuthView& view = screen();
  tap(view.parts().forgot);
  for (const Case& c : cases) {
    view.parts().resetEmail->setText(u(c.email));
    tap(view.parts().codeButton);
    EXPECT_EQ(view.state().error, u(c.message)) << c.email;
    EXPECT_EQ(toast(), u(c.message)) << c.email;
    EXPECT_EQ(view.state().countdown, 0);
  }
  EXPECT_TRUE(requestsTo(u("/v1/email-code")).isEmpty());

  // From the registration panel the address rules of registration come first.
  registration(R"({"email_suffixes":["qq.com"],"email_verify":true})");
  tap(view.parts().regCodeButton);
  EXPECT_EQ(view.state().error, u("请输入邮箱前缀"));
  EXPECT_EQ(toast(), u("请输入邮箱前缀"));
  view.parts().regName->setText(u("bob"));
  tap(view.parts().regCodeButton);
  // The code goes to the composed address, with the chosen suffix added to "bob".
  EXPECT_EQ(bodyOf(u("/v1/email-code")), (QJsonObject{{"email", "bob@qq.com"}}));
}

TEST_F(AuthViewTest, CodeCountdownRunsSixtySecondsOnBothButtons) {
  ScriptedReply slow = ScriptedReply::json("{}");
  // Long enough to look at the count before the answer is in.
  slow.delay = std::chrono::milliseconds(100);
  routes.set("POST /v1/email-code", slow);
  AuthView& view = screen();
  tap(view.parts().forgot);
  view.parts().resetEmail->setText(u(" a@b.co"));
  view.parts().codeButton->click();
  // Counting starts with the request, before the answer.
  EXPECT_EQ(view.state().countdown, 60);
  EXPECT_FALSE(Busy::pressable(view.parts().codeButton));
  // Waiting for the reply does not move the virtual clock, so the label still says 60 afterwards.
  settle();
  EXPECT_EQ(bodyOf(u("/v1/email-code")), (QJsonObject{{"email", "a@b.co"}}));
  EXPECT_EQ(toast(), u("验证码已发送，请查收邮件"));
  EXPECT_EQ(view.parts().codeButton->text(), u("60s 后重发"));

  advance(1000);
  EXPECT_EQ(view.state().countdown, 59);
  // The registration panel's button shares the count.
  routes.json("GET /v1/guest-config", R"({"email_verify":true})");
  tap(view.parts().toRegister);
  // One second has passed already, so another 29 leave 60 - 30 = 30. The next 29 leave 1, and one
  // more second ends the count. Changing the panel in between must not restart it.
  advance(29'000);
  EXPECT_EQ(view.parts().regCodeButton->text(), u("30s 后重发"));
  EXPECT_EQ(view.parts().codeButton->text(), u("30s 后重发"));
  EXPECT_FALSE(Busy::pressable(view.parts().regCodeButton));
  EXPECT_FALSE(Busy::pressable(view.parts().codeButton));
  advance(29'000);
  EXPECT_EQ(view.state().countdown, 1);
  advance(1000);
  EXPECT_EQ(view.state().countdown, 0);
  EXPECT_EQ(view.parts().regCodeButton->text(), u("发送验证码"));
  EXPECT_TRUE(Busy::pressable(view.parts().regCodeButton));
  EXPECT_TRUE(Busy::pressable(view.parts().codeButton));
  // Time beyond the end must not take the count below zero.
  advance(5000);
  EXPECT_EQ(view.state().countdown, 0);
  // No task is left waiting on the clock, so the countdown has really ended.
  EXPECT_EQ(clock.sleepers(), 0);
}

// The count starts with the request, so a refusal has to set it back to 0; otherwise the user
// would wait a minute for a code that was not sent.
TEST_F(AuthViewTest, RefusedCodeRequestResetsTheCountdown) {
  routes.error("POST /v1/email-code", u("发送过于频繁"), QString(), 429);
  AuthView& view = screen();
  tap(view.parts().forgot);
  view.parts().resetEmail->setText(u("a@b.co"));
  tap(view.parts().codeButton);
  EXPECT_EQ(view.state().countdown, 0);
  EXPECT_TRUE(Busy::pressable(view.parts().codeButton));
  EXPECT_EQ(view.parts().codeButton->text(), u("发送验证码"));
  EXPECT_EQ(view.state().error, u("发送过于频繁"));
  EXPECT_EQ(toast(), u("发送过于频繁"));
}

TEST_F(AuthViewTest, CodeRequestIgnoresTheBusyFlag) {
  ScriptedReply slow = ScriptedReply::json("{}");
  slow.delay = std::chrono::milliseconds(150);
  routes.set("POST /v1/password/reset", slow);
  AuthView& view = screen();
  tap(view.parts().forgot);
  view.edit([](AuthView::State& s) {
    s.email = u("a@b.co");
    s.code = u("1");
    s.newPassword = u("12345678");
  });
  // Clicked directly because tap() would settle and so finish the reset before the code is
  // requested.
  view.parts().resetButton->click();
  EXPECT_TRUE(view.state().working);
  EXPECT_EQ(view.parts().resetButton->text(), u("正在提交…"));
  // A running reset does not block the code button, and both requests must arrive once.
  EXPECT_TRUE(Busy::pressable(view.parts().codeButton));
  view.parts().codeButton->click();
  settle();
  EXPECT_EQ(requestsTo(u("/v1/email-code")).size(), 1);
  EXPECT_EQ(requestsTo(u("/v1/password/reset")).size(), 1);
}

}  // namespace
}  // namespace account_test

namespace account_test {
namespace {

TEST_F(AuthViewTest, LanguageChangeRedrawsTheFixedTexts) {
  AuthView& view = screen();
  L::apply(QStringLiteral("en"));
  // The test sends the signal itself, and the open view must then replace its texts without being
  // rebuilt.
  emit AppEvents::instance()->languageChanged();
  EXPECT_EQ(view.parts().title->text(), QStringLiteral("Sign in to your account"));
  EXPECT_EQ(view.parts().forgot->text(), QStringLiteral("Forgot password?"));
  EXPECT_EQ(view.parts().email->lineEdit()->placeholderText(), QStringLiteral("Email address"));
  L::apply(QStringLiteral("zh"));
  emit AppEvents::instance()->languageChanged();
  EXPECT_EQ(view.parts().forgot->text(), QString::fromUtf8("忘记密码？"));
}

}  // namespace
}  // namespace account_test

namespace account_test {
namespace {

TEST_F(AuthViewTest, LegalLinksOpenInTheBrowser) {
  routes.json("GET /v1/info", R"({"privacy_url":"https://p.example","terms_url":""})");
  QList<QUrl> opened;
  AuthView& view = registration(R"({"tos_url":"https://tos.example"})");
  // Replaces the hook that opens addresses, so the links are recorded in click order and no
  // browser starts.
  model->openExternally = [&opened](const QUrl& url) {
    opened.append(url);
    return true;
  };
  ASSERT_TRUE(view.parts().agreeRow->isVisibleTo(&view));
  EXPECT_TRUE(view.parts().agreeAnd->isVisibleTo(&view));
  // With an empty terms_url, the terms link of the agreement row and the one in the sign-in footer
  // both fall back to tos_url.
  view.parts().agreeTerms->click();
  view.parts().agreePrivacy->click();
  view.parts().backToLogin->click();
  view.parts().terms->click();
  view.parts().privacy->click();
  EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://tos.example"), QUrl("https://p.example"),
                                 QUrl("https://tos.example"), QUrl("https://p.example")}));
}

}  // namespace
}  // namespace account_test
