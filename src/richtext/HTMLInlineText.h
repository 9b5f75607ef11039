#pragma once

#include "richtext/HTMLFormat.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

// A panel text (a plan or notice title, an excerpt) as one styled text: the
// fragment's inline runs in the given size, weight and default colour, links
// not active, on at most `lines` lines with an ellipsis at the end of the last
// one. Text without tags is shown exactly as written.
class HTMLInlineText : public QWidget {
  Q_OBJECT

 public:
  using ColorSource = std::function<QColor()>;

  HTMLInlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                 ColorSource color, std::optional<int> lines = std::nullopt,
                 QWidget* parent = nullptr);
  HTMLInlineText(const std::optional<QString>& html, qreal size, QFont::Weight weight,
                 const QColor& color, std::optional<int> lines = std::nullopt,
                 QWidget* parent = nullptr);
  ~HTMLInlineText() override;

  void setHtml(const std::optional<QString>& html);
  void setLines(std::optional<int> lines);

  // The characters shown at the current width, the ellipsis included.
  QString shownText() const;
  // How many lines are shown at the current width.
  int shownLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The document laid out at the width, cut to the line limit.
  const QTextDocument& document(qreal width) const;
  void rebuild();
  // Styles the text again with the current colours (the appearance changed).
  void restyle() const;

  std::optional<QString> html_;
  qreal size_;
  QFont::Weight weight_;
  ColorSource color_;
  std::optional<int> lines_;
  mutable HTMLAttributed text_;
  mutable std::unique_ptr<QTextDocument> doc_;
  mutable qreal docWidth_ = -1;
  // The size hint (the unwrapped width and the height there), kept apart from
  // doc_ so that asking for it does not throw away the document laid out at
  // the widget's own width.
  mutable std::optional<QSize> natural_;
  mutable QColor builtColor_;
  mutable bool builtDark_ = false;
};
