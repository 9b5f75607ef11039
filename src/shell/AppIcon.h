#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The application's icon as the window, the task bar and the tray menu draw
// it: made once, at the sizes desktops ask for, never at the 1024 pixels of
// the full design (4 MB of pixels for a picture seen at 48).
namespace AppIcon {

// 16, 24, 32, 48, 64, 128 and 256 pixels.
const QList<int>& sizes();

// The program's own icon (its SVG, compiled in) at side × side pixels; the
// icon theme's bitmap is rendered by this too, at build time.
QImage rendered(int side);

// The program's own icon, shown until the provider's logo arrives. The
// caller keeps it (the application's window icon): nothing here holds a copy.
QIcon standard();

// The provider's logo on the white tile (LogoArt::dockIcon) at every size.
QIcon fromLogo(const QImage& logo);

}  // namespace AppIcon
