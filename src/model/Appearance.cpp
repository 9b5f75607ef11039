/*
 * Keeps one mode for the process and turns it into a light or dark theme. A setting's text goes
 * through apply(), which stores it, to setMode(), which records the mode and publishes the
 * outcome. While the mode is system, a palette change of the platform reaches refresh() through an
 * event filter on the application object and publishes again.
 */
#include "model/Appearance.h"

#include "base/Theme.h"
#include "model/Defaults.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace Appearance {

namespace {

struct State {
  Mode mode = Mode::system;
  std::function<bool()> probe;
};

State& state() {
  static State s;
  return s;
}

bool paletteIsDark() {
  // An application object without a GUI, or none at all, has no palette to ask, so the system
  // counts as light.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

// Follows the platform palette while the appearance follows the system.
class PaletteWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange && state().mode == Mode::system) {
      refresh();
    }
    // The event is only observed: returning true would keep it from the application itself.
    return false;
  }
};

void ensureWatch() {
  static bool installed = false;
  // Without an application object the flag stays false, so a later setMode() tries again.
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  auto* watch = new PaletteWatch(notifier());
  QCoreApplication::instance()->installEventFilter(watch);
}

void publish() {
  const bool dark = isDark();
  // Theme changes before the signal goes out, so a slot that repaints on changed() already finds
  // the new state.
  Theme::setDark(dark);
  emit notifier()->changed(dark);
}

}  // namespace

Mode modeFromSetting(const QString& theme) {
  if (theme == QLatin1String("light")) return Mode::light;
  if (theme == QLatin1String("dark")) return Mode::dark;
  return Mode::system;
}

Signals* notifier() {
  static Signals* instance = new Signals();  // lives for the process
  return instance;
}

void apply(const QString& theme) {
  Defaults::standard().set(QString::fromLatin1(Defaults::kTheme), theme);
  setMode(modeFromSetting(theme));
}

void setMode(Mode mode) {
  ensureWatch();
  state().mode = mode;
  publish();
}

Mode mode() {
  return state().mode;
}

bool systemIsDark() {
  const auto& probe = state().probe;
  return probe ? probe() : paletteIsDark();
}

bool isDark() {
  switch (state().mode) {
    case Mode::light:
      return false;
    case Mode::dark:
      return true;
    case Mode::system:
      return systemIsDark();
  }
  return false;
}

void setSystemProbe(std::function<bool()> probe) {
  state().probe = std::move(probe);
}

void refresh() {
  if (state().mode == Mode::system) publish();
}

}  // namespace Appearance
