#pragma once

#include "ui/layout/LayoutMath.h"

#include <QLayout>
#include <QList>

// Shared base of the adaptive layouts: keeps the items, and turns a pure
// placement (LayoutMath) into item geometry. Qt hands a layout its real width
// on every pass, so the layouts follow the width they are given and report
// their height for it.
class AdaptiveLayout : public QLayout {
  Q_OBJECT

 public:
  explicit AdaptiveLayout(QWidget* parent = nullptr);
  ~AdaptiveLayout() override;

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

  // The placement for a content width (margins excluded), of the visible items.
  virtual LayoutMath::Placement placement(double width) const = 0;

 protected:
  // The width the layout reports as its natural one when nothing is offered.
  virtual double naturalWidth() const = 0;
  // The narrowest content width that still makes sense.
  virtual double minimumWidth() const;

  QList<QLayoutItem*> visibleItems() const;
  static QSizeF idealSize(QLayoutItem* item);
  static double heightAt(QLayoutItem* item, double width);
  LayoutMath::HeightAt heightFunction() const;

 private:
  QList<QLayoutItem*> items_;
};
