#pragma once

#include "ui/paint/Paint.h"

#include <QAbstractButton>
#include <QRectF>
#include <QWidget>

#include <functional>

class TextLabel;

// A label on the left and a value on the right, one line, cut in the middle
// when too long; 10 of space below.
class KeyValueRow : public QWidget {
  Q_OBJECT

 public:
  KeyValueRow(const QString& key, const QString& value, Paint::Color color, bool bold, double size,
              QWidget* parent = nullptr);

  TextLabel* valueLabel() const { return value_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TextLabel* value_;
};

// A selectable tile around any content: Theme.accentSoft with a 2-point accent
// border when selected, Theme.surface with a 1-point Theme.border otherwise.
class SelectTile : public QAbstractButton {
  Q_OBJECT

 public:
  SelectTile(bool selected, double minWidth, std::function<void()> action, QWidget* content,
             QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return selected_; }
  // Where the chosen tile's check mark lies in a tile of that rectangle.
  static QRectF markRect(const QRectF& tile);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_;
};
