#pragma once

#include <QLineEdit>

// A frameless one-line field for a box drawn behind it: transparent, its
// text, placeholder and selection in the theme's colours, read again each
// time it paints so that it follows the appearance.
class ThemedLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ThemedLineEdit(const QString& text = QString(), QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
