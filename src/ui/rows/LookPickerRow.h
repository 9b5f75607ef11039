#pragma once

#include "ui/controls/ChoiceMenu.h"

#include <QAbstractButton>

#include <functional>

class QMenu;
class QAction;

// The menu-style picker of a settings row: the chosen title and up-down
// chevrons at their natural size; a click pops the choices up at the pointer.
// Choosing the entry that is already selected reports nothing.
class MenuPicker : public QAbstractButton {
  Q_OBJECT

 public:
  using Options = ChoiceMenu::Options;

  MenuPicker(Options options, const QString& selection, std::function<void(const QString&)> onChange,
             QWidget* parent = nullptr);

  void setSelection(const QString& value);
  QString selection() const { return selection_; }
  QString shownTitle() const;
  QMenu* buildMenu(QAction** positioning = nullptr);
  void popUp();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void choose(const QString& value);

  Options options_;
  QString selection_;
  std::function<void(const QString&)> onChange_;
};

// A settings row: icon tile, title and a menu picker of choices. It stores no
// choice: the owner updates the selection after onChange.
class LookPickerRow : public QWidget {
  Q_OBJECT

 public:
  LookPickerRow(const QString& icon, const QString& title, const QString& selection, MenuPicker::Options options,
                std::function<void(const QString&)> onChange, QWidget* parent = nullptr);

  MenuPicker* picker() const { return picker_; }
  void setSelection(const QString& value);

 private:
  MenuPicker* picker_;
};
