// Scenes of the registration form in the window, at the default size and the
// narrowest: the form as it opens, and after a failed rule, with the error
// line under the form scrolled into view and the toast at the bottom.
#include "Scene.h"
#include "SceneSupport.h"
#include "SceneWorld.h"

#include "account/AccountFeature.h"
#include "account/AuthView.h"
#include "ui/controls/StyledButton.h"

#include <QApplication>

#include <memory>

namespace {

using SceneWorldData::settle;

// The registration form of a signed-out window, with a code row, a suffix
// list and the agreement row; `failed` presses "注册" on the empty form.
QWidget* registration(QSize size, bool failed) {
  auto world = std::make_unique<SceneWorld>();
  world->set("GET /v1/hello", R"({"logged_in":false,"app_name":"Yarvo","version":"1.9.0"})");
  world->set("GET /v1/guest-config",
             R"({"tos_url":"https://example.com/tos","email_verify":true,)"
             R"("invite_force":false,"email_suffixes":["gmail.com","qq.com"]})");
  AccountFeature::install(world->model());
  world->signIn();
  QWidget* frame = SceneWorldData::window(std::move(world), size);
  auto* view = frame->findChild<AuthView*>();
  if (!view) return frame;
  // On screen, as in the window: only a shown form scrolls to its error.
  frame->setAttribute(Qt::WA_DontShowOnScreen);
  frame->show();
  view->parts().toRegister->click();
  settle();
  if (failed) {
    view->parts().registerButton->click();
    settle();
  }
  // The form's first field and the error line are placed once the events
  // queued by the clicks have run.
  QApplication::processEvents();
  return frame;
}

SceneRegistration opened{QStringLiteral("auth-registration"), [] {
                           return registration(
                               QSize(SceneWorldData::kWindowWidth, SceneWorldData::kWindowHeight),
                               false);
                         }};

SceneRegistration failedRule{
    QStringLiteral("auth-registration-failed-rule"), [] {
      return registration(QSize(SceneWorldData::kWindowWidth, SceneWorldData::kWindowHeight), true);
    }};

SceneRegistration failedRuleNarrowest{
    QStringLiteral("auth-registration-failed-rule-narrowest"),
    [] { return registration(SceneWorldData::kNarrowest, true); }};

}  // namespace
