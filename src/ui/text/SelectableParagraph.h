#pragma once

#include "base/WidthCache.h"
#include "ui/paint/Paint.h"

#include <QTextEdit>

#include <optional>

// A paragraph of plain text of any length that the user can select and copy
// (a message as it came): never rich text, wrapped at word boundaries or, for
// a word longer than the line (an address), anywhere; its height follows its
// width and it never scrolls by itself. SelectableText serves the short texts
// of a line or two.
class SelectableParagraph : public QTextEdit {
  Q_OBJECT

 public:
  SelectableParagraph(const QString& text, double pt, Paint::Color colour, QWidget* parent = nullptr);

  QString text() const { return toPlainText(); }
  void setText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Paint::Color colour_;
  mutable std::optional<QSize> hint_;
  // A layout asks the same widths again and again, and each answer lays the
  // whole text out.
  mutable WidthCache<int, 4> heights_;
};
