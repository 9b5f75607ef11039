// The layers of src/ point one way: a file uses only the layers before its
// own, in the order the README gives. The libraries link in that order, yet
// a header of a later layer can still be included where nothing needs its
// code; this scan of the sources finds it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kSourceDir = QStringLiteral(YARVO_SOURCE_DIR);

// Each uses only those before it.
const QStringList kLayers = {
    QStringLiteral("base"),    QStringLiteral("core"),     QStringLiteral("model"),
    QStringLiteral("ui"),      QStringLiteral("richtext"), QStringLiteral("shell"),
    QStringLiteral("account"), QStringLiteral("shop"),     QStringLiteral("wallet"),
    QStringLiteral("support"), QStringLiteral("network"),  QStringLiteral("app")};

// One `#include "folder/…"` of a source file.
struct Include {
  QString place;   // "src/shell/Tray.cpp:12"
  QString folder;  // the first folder of the included path
};

// The includes of every .h and .cpp below src/<layer> that name a folder.
QList<Include> folderIncludes(const QString& layer) {
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"/]+)/)"));
  QList<Include> found;
  QDirIterator it(kSourceDir + QStringLiteral("/src/") + layer,
                  {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "cannot read " << path.toStdString();
      continue;
    }
    const QString relative = QDir(kSourceDir).relativeFilePath(path);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QRegularExpressionMatch m = include.match(lines[i]);
      if (!m.hasMatch()) continue;
      found.append({relative + QLatin1Char(':') + QString::number(i + 1), m.captured(1)});
    }
  }
  return found;
}

TEST(LayerOrder, NoFileIncludesAHeaderOfALaterLayer) {
  QStringList wrong;
  qsizetype scanned = 0;
  for (qsizetype rank = 0; rank < kLayers.size(); ++rank) {
    for (const Include& include : folderIncludes(kLayers[rank])) {
      ++scanned;
      const qsizetype target = kLayers.indexOf(include.folder);
      if (target < 0) {
        wrong << include.place + QStringLiteral(" includes from \"") + include.folder +
                     QStringLiteral("\", which is no layer");
      } else if (target > rank) {
        wrong << include.place + QStringLiteral(" (") + kLayers[rank] +
                     QStringLiteral(") includes a header of the later layer ") + include.folder;
      }
    }
  }
  // A scan of the wrong folder would find nothing wrong.
  EXPECT_GT(scanned, 1000);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST(LayerOrder, IsTheReadmesOrderAndCoversEveryFolderOfTheSources) {
  QFile readme(kSourceDir + QStringLiteral("/README.md"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  QString readmeOrder;
  for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().startsWith(QStringLiteral("base < "))) readmeOrder = line.trimmed();
  }
  EXPECT_EQ(readmeOrder.toStdString(), kLayers.join(QStringLiteral(" < ")).toStdString());

  QStringList folders =
      QDir(kSourceDir + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QStringList layers = kLayers;
  folders.sort();
  layers.sort();
  EXPECT_EQ(folders.join(QLatin1Char(' ')).toStdString(),
            layers.join(QLatin1Char(' ')).toStdString());
}

}  // namespace
