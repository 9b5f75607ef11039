#pragma once

#include <QObject>

// Application-wide notifications that are not tied to one object.
class AppEvents : public QObject {
  Q_OBJECT
 public:
  static AppEvents* instance();

 signals:
  // Posted after the language setting changed; the main menu is rebuilt.
  void languageChanged();

 private:
  using QObject::QObject;
};
