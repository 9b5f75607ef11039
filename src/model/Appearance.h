#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The light, dark or follow-the-system appearance of the whole application.
// It is our own state: Theme reads its one input (Theme::setDark) from here,
// and "follow the system" reads the lightness of the platform's window colour.
// Main thread only. The shell must not replace the application palette, or
// following the system would read our own colours back.
namespace Appearance {

enum class Mode { system, light, dark };

// "light" and "dark" force that appearance; anything else follows the system.
Mode modeFromSetting(const QString& theme);

// Stores theme under "theme" in the standard defaults, whatever its value,
// and applies it.
void apply(const QString& theme);

// Applies a mode without storing it.
void setMode(Mode mode);
Mode mode();

// Whether the dark appearance is in effect now.
bool isDark();
// Whether the system's own appearance is dark.
bool systemIsDark();

// Replaces how the system appearance is read (tests); an empty function
// restores the palette probe.
void setSystemProbe(std::function<bool()> probe);

// Reads the system appearance again; called when the platform palette changes.
void refresh();

// Emits changed() whenever the appearance in effect may have changed.
class Signals : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
 signals:
  void changed(bool dark);
};
Signals* notifier();

}  // namespace Appearance
