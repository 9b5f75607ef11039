#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// One picture of the snapshot tool: a named view, built fresh for each
// appearance and language and rendered offscreen to PNG.
struct Scene {
  QString name;
  std::function<QWidget*()> build;
};

QList<Scene>& scenes();

// Registers a scene from a file-level static: `static SceneRegistration r{"name", [] {...}};`
struct SceneRegistration {
  SceneRegistration(const QString& name, std::function<QWidget*()> build) {
    scenes().append({name, std::move(build)});
  }
};
