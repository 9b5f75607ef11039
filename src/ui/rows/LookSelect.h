#pragma once

#include "ui/controls/ChoiceMenu.h"

#include <QAbstractButton>

#include <functional>

class QMenu;
class QAction;

// A drop-down select: shows the title of the first option whose value is the
// selection (empty when none) and, on a click, pops a menu of the option
// titles up at the pointer; choosing one writes its value through onChange.
class LookSelect : public QAbstractButton {
  Q_OBJECT

 public:
  using Options = ChoiceMenu::Options;

  LookSelect(Options options, const QString& selection, std::function<void(const QString&)> onChange,
             QWidget* parent = nullptr);

  void setOptions(Options options);
  const Options& options() const { return options_; }
  void setSelection(const QString& value);
  QString selection() const { return selection_; }
  // The title shown in the closed control.
  QString shownTitle() const;
  bool hovered() const { return hover_; }

  // A fresh menu of the current options: a checked entry for each option whose
  // value is the selection; `positioning` gets the last of them (or null).
  QMenu* buildMenu(QAction** positioning = nullptr);
  // Builds the menu and shows it at the pointer, the selected entry under it.
  void popUp();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void selectionChanged(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void choose(const QString& value);

  Options options_;
  QString selection_;
  std::function<void(const QString&)> onChange_;
  bool hover_ = false;
};
