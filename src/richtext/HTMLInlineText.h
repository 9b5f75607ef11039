#pragma once

#include "base/WidthCache.h"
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
  // The document laid out at the width, cut to the line limit; the last few
  // widths asked for are kept, so that the layout's questions and the paint
  // do not undo each other's work.
  const QTextDocument& document(int width) const;
  // Lays the text out at the width. With a line limit only a start of the
  // text is laid out, long enough to fill the lines; the rest is never seen.
  std::unique_ptr<QTextDocument> fit(qreal width) const;
  // The width of the text on one line, no more than kMaxNaturalWidth.
  qreal naturalWidth() const;
  void rebuild();
  // Styles the text again with the current colours (the appearance changed).
  void restyle() const;
  void forgetLayouts() const;

  // Wider than any screen: a size hint beyond it changes nothing.
  static constexpr qreal kMaxNaturalWidth = 16384;

  std::optional<QString> html_;
  qreal size_;
  QFont::Weight weight_;
  ColorSource color_;
  std::optional<int> lines_;
  mutable HTMLAttributed text_;
  mutable qsizetype textLength_ = 0;
  mutable WidthCache<std::unique_ptr<QTextDocument>, 3> fitted_;
  mutable std::optional<QSize> natural_;
  mutable QColor builtColor_;
  mutable bool builtDark_ = false;
};
