#pragma once

#include <QLayout>

#include <optional>

// Holds one item at most `maxWidth` wide (the full width when absent), centred
// in the width it is given; the item is left-aligned inside its column and as
// tall as it asks for at the column width.
class CenteredColumn : public QLayout {
  Q_OBJECT

 public:
  CenteredColumn(std::optional<double> maxWidth, QWidget* parent = nullptr);
  ~CenteredColumn() override;

  // The column's rectangle within `rect`.
  QRect columnRect(const QRect& rect) const;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int columnWidth(int width) const;
  int itemHeight(int width) const;

  std::optional<double> maxWidth_;
  QLayoutItem* item_ = nullptr;
};
