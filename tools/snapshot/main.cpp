// The snapshot tool: renders every registered scene offscreen to PNG, once per
// appearance and language, so that the controls can be looked at without the
// program: yarvo_snapshot --out DIR [--only TEXT]
#include "Scene.h"
#include "SceneSupport.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

// The list is created on the first call, so registrations that run during static initialization in
// other files can use it whatever order those files start in.
QList<Scene>& scenes() {
  static QList<Scene> list;
  return list;
}

namespace {

// Carries the width from sized() to render() as a dynamic property on the scene's outermost
// widget.
const char* kWidthProperty = "snapshotWidth";

// The window background behind a scene, with a margin around it.
class Backdrop : public QWidget {
 public:
  // The layout makes the scene a child of the backdrop, which then deletes it. The margins of 16
  // on each side are the 32 that render() adds to the width.
  explicit Backdrop(QWidget* scene) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 16);
    box->addWidget(scene);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Theme::bg());
  }
};

// The dialog surface of the dialog slot.
class DialogSurface : public QWidget {
 public:
  explicit DialogSurface(QWidget* content) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Theme::surface());
  }
};

// Starts from the current palette and replaces only these roles. It reads Theme, so it has to run
// after Theme::setDark().
void applyPalette() {
  QPalette pal = QApplication::palette();
  pal.setColor(QPalette::Window, Theme::bg());
  pal.setColor(QPalette::WindowText, Theme::text());
  pal.setColor(QPalette::Base, Theme::surface());
  pal.setColor(QPalette::Text, Theme::text());
  pal.setColor(QPalette::Button, Theme::surface());
  pal.setColor(QPalette::ButtonText, Theme::text());
  pal.setColor(QPalette::PlaceholderText, Theme::faint());
  QApplication::setPalette(pal);
}

// Returns false when the scene builds nothing or the picture cannot be saved. The backdrop is
// local, so the built widgets are gone on return.
bool render(const Scene& scene, const QString& path) {
  QWidget* built = scene.build();
  if (!built) return false;
  Backdrop backdrop(built);
  // A scene that never went through sized() gets 360; a dialog of 460 becomes a picture 492 wide.
  const int width = built->property(kWidthProperty).isValid() ? built->property(kWidthProperty).toInt() : 360;
  const int outer = width + 32;
  // Set before show(), so the widget is laid out as if visible but no window appears.
  backdrop.setAttribute(Qt::WA_DontShowOnScreen);
  backdrop.show();
  // Wrapped text gets taller as the width shrinks, so the height is asked for at the final width
  // where the layout supports it. The minimum hint below keeps content from being cut off.
  const int height = backdrop.hasHeightForWidth() ? backdrop.heightForWidth(outer) : backdrop.sizeHint().height();
  backdrop.resize(outer, std::max(height, backdrop.minimumSizeHint().height()));
  QApplication::processEvents();
  return backdrop.grab().save(path);
}

}  // namespace

namespace SceneSupport {

// One model shared by all callers, created on first use and never deleted. The socket path points
// into a folder that is not expected to exist, so the model finds no core there.
AppModel& model() {
  static AppModel* m = [] {
    AppModel::Environment env;
    env.socketPaths = QStringList{QStringLiteral("/nonexistent/yarvo-snapshot.sock")};
    return new AppModel(QStringLiteral("snapshot"), env);
  }();
  return *m;
}

QWidget* sized(QWidget* scene, int width) {
  scene->setProperty(kWidthProperty, width);
  return scene;
}

// The width goes on the surface, not the content, because render() reads it from the widget the
// scene returns.
QWidget* dialog(QWidget* content, int width) {
  auto* surface = new DialogSurface(content);
  return sized(surface, width);
}

}  // namespace SceneSupport

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform on construction. A value already in
  // the environment wins over offscreen.
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."), QStringLiteral("dir")});
  parser.addOption({QStringLiteral("only"), QStringLiteral("Only scenes whose name contains this."),
                    QStringLiteral("text")});
  parser.process(app);
  const QString out = parser.value(QStringLiteral("out"));
  if (out.isEmpty()) {
    std::fprintf(stderr, "yarvo_snapshot: --out DIR is required\n");
    return 2;
  }
  QDir().mkpath(out);
  const QString only = parser.value(QStringLiteral("only"));
  int failures = 0, written = 0;
  for (const bool dark : {false, true}) {
    // Appearance and language are set before the scenes are built, so new widgets pick them up.
    // Each selected scene is rendered 2 x 3 = 6 times.
    Theme::setDark(dark);
    applyPalette();
    for (const char* lang : {"zh", "en", "ja"}) {
      L::apply(QString::fromLatin1(lang));
      for (const Scene& scene : scenes()) {
        if (!only.isEmpty() && !scene.name.contains(only)) continue;
        // For example, wallet-transfer-dialog-dark-ja.png. Passing all four values in one arg()
        // call keeps a percent sign in the folder name from being replaced.
        const QString path = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(out, scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                      QString::fromLatin1(lang));
        if (render(scene, path)) {
          ++written;
        } else {
          // A failed scene is counted and reported, and the run goes on with the next.
          ++failures;
          std::fprintf(stderr, "yarvo_snapshot: could not render %s\n", qPrintable(scene.name));
        }
      }
    }
  }
  std::printf("%d pictures written to %s\n", written, qPrintable(out));
  // Exit code 1 means at least one picture failed, 2 a missing folder option. A filter that
  // matches nothing writes 0 pictures and still returns 0.
  return failures == 0 ? 0 : 1;
}
