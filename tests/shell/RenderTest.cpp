// Renders the main views to PNG files when YARVO_SHELL_PNG names a folder, so
// that a person can look at them, and checks what each picture shows: drawn
// content over the background, in the appearance asked for.
#include "ShellFixture.h"

#include "base/L.h"
#include "base/Theme.h"
#include "harness/Pictures.h"
#include "shell/AboutDialog.h"
#include "shell/RootView.h"
#include "shell/UpdateDialog.h"
#include "ui/paint/ThemePalette.h"

#include <QDir>

namespace {

QImage save(QWidget& widget, const QString& name) {
  widget.resize(980, 660);
  // The palette the delegate gives the main window in this appearance.
  widget.setPalette(ThemePalette::window());
  widget.show();
  QCoreApplication::processEvents();
  const QImage image = widget.grab().toImage();
  EXPECT_EQ(image.size(), QSize(980, 660) * image.devicePixelRatio()) << name.toStdString();
  // Something drawn over the background (a title at least), not a flat fill.
  EXPECT_GT(Pictures::drawnShare(image), 0.0005) << name.toStdString();
  const double lightness = Pictures::meanLightness(image);
  if (Theme::isDark()) {
    EXPECT_LT(lightness, 0.4) << name.toStdString();
  } else {
    EXPECT_GT(lightness, 0.6) << name.toStdString();
  }
  const QString folder = qEnvironmentVariable("YARVO_SHELL_PNG");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
  }
  return image;
}

class RenderTest : public ShellTest {};

TEST_F(RenderTest, MainViewsPaintInEveryPhase) {
  for (const int pass : {0, 1, 2}) {
    const bool dark = pass == 1;
    Theme::setDark(dark);
    L::apply(pass == 2 ? QStringLiteral("en") : QStringLiteral("zh"));
    const QString suffix = pass == 2 ? QStringLiteral("-en") : dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    QImage starting;
    {
      RootView root(*model);
      starting = save(root, QStringLiteral("starting") + suffix);
    }
    signIn();
    {
      RootView root(*model);
      EXPECT_NE(save(root, QStringLiteral("main") + suffix), starting) << "each phase its own view";
      routes.json("GET /v1/status", R"({"state":"running"})");
      routes.json("GET /v1/traffic", R"({"up":1000000,"down":5000000})");
      advance(1000);
      advance(1000);
      save(root, QStringLiteral("connected") + suffix);
      UpdateInfo info;
      info.available = true;
      info.version_name = QStringLiteral("2.2.0");
      info.current_name = QStringLiteral("2.1.0");
      info.note = QStringLiteral("Faster start.\nFixes.");
      info.state = QStringLiteral("downloading");
      info.done = 5 * 1048576;
      info.total = 10 * 1048576;
      UpdateDialog::present(*model, info);
      save(root, QStringLiteral("update") + suffix);
      model->closeDialog(model->dialog()->id);
      model->showDialog(AboutDialog::factory(*model), 440, false);
      save(root, QStringLiteral("about") + suffix);
      model->closeDialog(model->dialog()->id);
      model->show(QStringLiteral("节点已更新"));
    }
    routes.json("GET /v1/status", R"({"state":"stopped"})");
    run(model->logout());
  }
  Theme::setDark(false);
  L::apply(QStringLiteral("zh"));
}

}  // namespace
