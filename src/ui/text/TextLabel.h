#pragma once

#include "base/WidthCache.h"
#include "ui/paint/Paint.h"
#include "ui/text/TextWrap.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

// A line or paragraph of plain text that paints itself: never rich text, a
// colour read from the theme each time it is drawn, one line with an ellipsis
// or wrapped onto as many lines as it needs (its height follows the width).
//
// A text from the core can be a megabyte long, so what is laid out is
// bounded (see TextBounds): one line elides from a start just longer than the
// line; a wrapped text shows at most TextBounds::kMaxShownCharacters, with a
// line limit only the start that fills its lines, and a text of more than a
// few thousand characters finds its lines with TextWrap. The lines of the
// last few widths asked for are kept, since a layout pass asks for the height
// at several widths before it paints at one of them; only the lines in the
// exposed part are drawn.
class TextLabel : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { oneLine, wrap };

  TextLabel(const QString& text, double pt, QFont::Weight weight, Paint::Color colour,
            QWidget* parent = nullptr);
  ~TextLabel() override;

  QString text() const { return text_; }
  void setText(const QString& text);
  void setColor(Paint::Color colour);
  QColor color() const { return colour_(); }
  void setMode(Mode mode);
  Mode mode() const { return mode_; }
  // Where one line is cut when it does not fit (right by default).
  void setElide(Qt::TextElideMode elide);
  void setAlignment(Qt::Alignment alignment);
  // Space added between wrapped lines.
  void setLineSpacing(double extra);
  // In wrap mode, at most this many lines (0: no limit); the last one shown
  // ends with an ellipsis when text is left over.
  void setMaximumLines(int lines);
  // The text as painted at the current width (with its ellipsis).
  QString shownText() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Fitted;

  // The wrapped lines at the width, from the kept layouts when it was asked
  // for lately.
  const Fitted& fitted(int width) const;
  std::unique_ptr<Fitted> fit(int width) const;
  // The measured paragraphs of a long text, made on first use.
  const std::vector<TextWrap>& wraps() const;
  // Ends the last line shown with an ellipsis: the text left over is elided
  // from where that line starts.
  void cutLastLine(Fitted& fitted, double width) const;
  void forgetLayouts();
  // Where a line of the width starts, by the horizontal alignment.
  double lineOffset(double lineWidth, double width) const;

  QString text_;
  QStringList paragraphs_;  // the wrapped text's bounded start, split at line feeds
  bool measured_ = false;   // long enough for TextWrap
  mutable std::vector<TextWrap> wraps_;
  Paint::Color colour_;
  Mode mode_ = Mode::oneLine;
  Qt::TextElideMode elide_ = Qt::ElideRight;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  double lineSpacing_ = 0;
  int maxLines_ = 0;
  mutable WidthCache<std::unique_ptr<Fitted>> fitted_;
};
