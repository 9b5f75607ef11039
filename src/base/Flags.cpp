#include "base/Flags.h"

#include <QHash>

#include <mutex>

#ifdef YARVO_HAVE_FLAGS
// Resources compiled into a static library need their initialiser called once;
// it must be expanded outside any namespace.
static void initFlagResources() {
  Q_INIT_RESOURCE(flags);
}
#endif

namespace Flags {
namespace {

std::mutex gLock;
// Codes without a picture are kept too, as null pictures: the pictures are
// compiled in, so a missing one stays missing, and node rows ask on every paint.
QHash<QString, QImage> gCache;

bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

std::optional<QImage> image(const std::optional<QString>& code) {
  if (!code || code->size() != 2 || !isAsciiLetter(code->at(0)) || !isAsciiLetter(code->at(1))) {
    return std::nullopt;
  }
#ifdef YARVO_HAVE_FLAGS
  static const bool registered = [] {
    initFlagResources();
    return true;
  }();
  (void)registered;
#endif
  const QString key = code->toLower();
  const std::lock_guard guard(gLock);
  const auto cached = gCache.constFind(key);
  if (cached != gCache.cend()) {
    if (cached->isNull()) return std::nullopt;
    return *cached;
  }
  QImage picture(QStringLiteral(":/Flags/%1.png").arg(key));
  gCache.insert(key, picture);
  if (picture.isNull()) return std::nullopt;
  return picture;
}

}  // namespace Flags
