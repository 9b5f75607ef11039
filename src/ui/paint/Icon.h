#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The interface's icon set: small line icons compiled into the program under
// the platform symbol names the pages use ("chevron.left", "eye.slash" …),
// drawn in any single colour. Main thread only, like every pixmap.
namespace Icon {

// Stroke weights, after the symbol weights the pages ask for.
enum class Weight { Light, Regular, Medium, Semibold, Bold, Heavy };

// Registers the compiled-in icon files; every function below calls it, so
// callers only need it to read ":/icons/…" themselves.
void ensureResources();

// Whether the set holds an icon of that name.
bool exists(const QString& symbol);

// The icon in `tint` (its alpha included) on a transparent square of `sizePx`
// logical pixels, rendered for `devicePixelRatio`. An unknown name or a size
// that is not positive gives an empty pixmap. Rendered pixmaps are cached.
QPixmap pixmap(const QString& symbol, int sizePx, const QColor& tint,
               qreal devicePixelRatio = 1.0, Weight weight = Weight::Regular);

// The same icon as a QIcon that renders sharply at whatever size and scale a
// widget asks for; the disabled mode is drawn faded. An unknown name gives a
// null icon.
QIcon icon(const QString& symbol, const QColor& tint, Weight weight = Weight::Regular);

// For menus that the desktop may show itself (the tray menu on a
// StatusNotifier host): the desktop theme's icon of a freedesktop name
// ("system-shutdown"), which a host finds by that name in its own theme, or,
// where the theme has none, ours drawn in `tint`, which a host takes as
// pixels.
QIcon themed(const QString& themeName, const QString& symbol, const QColor& tint);

}  // namespace Icon
