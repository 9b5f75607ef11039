#pragma once

#include <QWidget>

class TextLabel;

// Small text blocks of dialogs and pages. Each shows its text unchanged (the
// caller translates it) with the space below that its place needs.
class TextBlock : public QWidget {
  Q_OBJECT

 public:
  TextLabel* label() const { return label_; }
  QString text() const;

 protected:
  TextBlock(TextLabel* label, int left, int bottom, QWidget* parent);
  TextBlock(TextLabel* label, const QMargins& space, QWidget* parent);

 private:
  TextLabel* label_;
};

// The heading above a group of fields or cards: 13-point semibold secondary,
// 2 of inset before it and 10 below.
class SectionHeading : public TextBlock {
  Q_OBJECT

 public:
  explicit SectionHeading(const QString& text, QWidget* parent = nullptr);
};

// The title line of a shop dialog: 17-point semibold, 10 below.
class ShopDialogTitle : public TextBlock {
  Q_OBJECT

 public:
  explicit ShopDialogTitle(const QString& text, QWidget* parent = nullptr);
};

// A paragraph of dialog text: 13-point secondary, 3 between lines, wrapping,
// `bottom` below.
class ShopDialogBody : public TextBlock {
  Q_OBJECT

 public:
  ShopDialogBody(const QString& text, double bottom, QWidget* parent = nullptr);
};

// The note under a page's list: 12-point secondary, wrapping, 2 of inset
// before it and `top` above.
class PageFootnote : public TextBlock {
  Q_OBJECT

 public:
  PageFootnote(const QString& text, int top, QWidget* parent = nullptr);
};

// The label above a dialog field: 13-point secondary, 8 below.
class ShopFieldLabel : public TextBlock {
  Q_OBJECT

 public:
  explicit ShopFieldLabel(const QString& text, QWidget* parent = nullptr);
};
