#pragma once

#include <QAction>

#include <functional>

// A menu entry that runs a stored operation when chosen. Its title is shown
// as given: an "&" stays an "&" instead of marking a shortcut letter.
class ClosureMenuItem : public QAction {
  Q_OBJECT

 public:
  ClosureMenuItem(const QString& title, std::function<void()> run, QObject* parent = nullptr);

  // Runs the stored operation (what choosing the entry does).
  void fire();

  // The title with every "&" doubled, as QMenu needs it to show one.
  static QString menuText(const QString& title);

 private:
  std::function<void()> run_;
};
