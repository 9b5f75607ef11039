/*
 * Draws the sign-in, registration, password-reset and change-password panels into images and
 * checks that each has content and suits its light or dark theme. One test loops over 2
 * appearances and 3 languages, saving 8 pictures per round, 48 in all. Theme and language are
 * global and are set before a round's widgets are built, while the model is shared by all rounds,
 * so what a round puts there must be taken back. save() does the rendering and the checks for
 * every picture.
 */
#include "AccountFixture.h"

#include "account/AuthView.h"
#include "account/ChangePasswordDialog.h"
#include "base/L.h"
#include "base/Theme.h"
#include "harness/Pictures.h"
#include "ui/controls/FieldBox.h"
#include "ui/controls/StyledButton.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <memory>

namespace account_test {
namespace {

QString u(const char* text) {
  return QString::fromUtf8(text);
}

// Renders every panel, with and without its error line, in both appearances
// and in Chinese, English and Japanese. The pictures are written only when
// YARVO_SNAPSHOT_DIR names a folder; each is checked for drawn content in the
// appearance asked for.
class AccountSnapshots : public AccountTest {
 protected:
  void SetUp() override {
    routes.json("GET /v1/hello",
                R"({"logged_in":false,"app_name":"Yarvo Cloud","slogan":"快速、稳定的全球加速"})");
    routes.json(
        "GET /v1/info",
        R"({"support_url":"https://help.example.com","privacy_url":"https://p","terms_url":"https://t"})");
    routes.json(
        "GET /v1/guest-config",
        R"({"email_suffixes":["qq.com","gmail.com"],"email_verify":true,"invite_force":false})");
    startSignedOut();
  }

  // Language and theme outlive the fixture, so they are put back for tests that run later in the
  // same process.
  void TearDown() override {
    L::apply(QStringLiteral("zh"));
    Theme::setDark(false);
  }

  void save(QWidget& widget, const QString& name) {
    // An explicit resize() sets WA_Resized, so sizes chosen by the caller are kept and other
    // widgets shrink to their size hint.
    if (!widget.testAttribute(Qt::WA_Resized)) widget.adjustSize();
    // Layouts settle only on a shown widget.
    widget.show();
    settle();
    // Dialogs draw no surface of their own: the host does.
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before drawing. DrawChildren
    // without DrawWindowBackground then keeps this surface visible behind the widget.
    image.fill(Theme::surface());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Drawn over the surface, in the appearance asked for.
    EXPECT_GT(Pictures::drawnShare(image), 0.005) << name.toStdString();
    const double lightness = Pictures::meanLightness(image);
    // The limits leave a gap from 0.4 to 0.6, so a picture of middling lightness fails in either
    // appearance.
    if (Theme::isDark()) {
      EXPECT_LT(lightness, 0.4) << name.toStdString();
    } else {
      EXPECT_GT(lightness, 0.6) << name.toStdString();
    }
    const QString folder = qEnvironmentVariable("YARVO_SNAPSHOT_DIR");
    // The checks above have already run, so the test verifies the panels even when nothing is
    // written.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
};

TEST_F(AccountSnapshots, EveryPanelRenders) {
  for (const bool dark : {false, true}) {
    for (const char* language : {"zh", "en", "ja"}) {
      Theme::setDark(dark);
      L::apply(u(language));
      // Gives names such as auth-login-zh-dark, so no round overwrites another's pictures.
      const QString suffix = QLatin1Char('-') + u(language) + (dark ? u("-dark") : u("-light"));

      AuthView login(*model);
      login.resize(720, 760);
      save(login, u("auth-login") + suffix);
      login.parts().email->setText(u("user@example"));
      login.parts().login->click();
      settle();
      model->setAuthNotice(L::translate(u("登录已失效，请重新登录。可能在其他设备上修改了密码。")));
      save(login, u("auth-login-error") + suffix);
      // The notice sits in the shared model and would otherwise show up in the views built next.
      model->setAuthNotice(std::nullopt);

      AuthView registration(*model);
      registration.resize(720, 860);
      registration.parts().toRegister->click();
      settle();
      save(registration, u("auth-register") + suffix);
      // The domain is not among the suffixes the guest configuration offers, qq.com and gmail.com.
      registration.parts().regName->setText(u("alice@other.org"));
      registration.parts().registerButton->click();
      settle();
      save(registration, u("auth-register-error") + suffix);

      AuthView forgot(*model);
      forgot.resize(720, 760);
      forgot.parts().forgot->click();
      save(forgot, u("auth-forgot") + suffix);
      // Sets the state directly, so the countdown and the error appear without a code being
      // requested.
      forgot.edit([](AuthView::State& s) {
        s.countdown = 42;
        s.error = L::translate(u("请输入邮箱验证码"));
      });
      save(forgot, u("auth-forgot-error") + suffix);

      ChangePasswordDialog dialog(*model);
      dialog.setFixedWidth(420);
      // The width is fixed first, then the height is taken from the size hint. The resize also
      // stops save() from adjusting the size.
      dialog.resize(420, dialog.sizeHint().height());
      save(dialog, u("change-password") + suffix);
      dialog.parts().old->setText(u("old"));
      // Five characters are below the minimum of eight, so the click yields the length message.
      dialog.parts().pw->setText(u("short"));
      dialog.parts().submit->click();
      settle();
      save(dialog, u("change-password-error") + suffix);
    }
  }
}

}  // namespace
}  // namespace account_test
