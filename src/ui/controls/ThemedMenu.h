#pragma once

#include <QMenu>

// A pop-up menu in the theme's colours (ThemePalette::menu), read again each
// time it opens; the highlighted entry lies on the selection colour. An entry
// marked destructive ("删除") is drawn in the danger colour, and in the text
// colour while highlighted.
class ThemedMenu : public QMenu {
  Q_OBJECT

 public:
  explicit ThemedMenu(QWidget* parent = nullptr);

  static void markDestructive(QAction* action);
  static bool destructive(const QAction* action);

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};
