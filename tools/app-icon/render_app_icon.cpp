// Renders the application icon, as the program draws it, to a square PNG for
// the icon theme:
//   yarvo-render-app-icon <side in pixels> <out.png>
#include "shell/AppIcon.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <side> <out.png>\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int side = QByteArray(argv[1]).toInt();
  if (side < 1 || side > 4096) {
    std::fprintf(stderr, "%s: no side of %s px\n", argv[0], argv[1]);
    return 2;
  }
  if (!AppIcon::rendered(side).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
