#pragma once

#include "base/WidthCache.h"
#include "ui/paint/Paint.h"

#include <QTextEdit>

#include <memory>
#include <optional>

class QTextDocument;

// A paragraph of plain text of any length that the user can select and copy
// (a message as it came): never rich text, wrapped at word boundaries or, for
// a word longer than the line (an address), anywhere; its height follows its
// width and it never scrolls by itself. SelectableText serves the short texts
// of a line or two.
//
// Qt lays a document out whole at every width, and a core can send a
// megabyte without a break: the screen shows a start of the text of
// TextBounds::kMaxLaidOutCharacters followed by "…". text() is the whole
// text, and so is what is copied: a selection that reaches the "…" copies to
// the end of the whole text.
class SelectableParagraph : public QTextEdit {
  Q_OBJECT

 public:
  SelectableParagraph(const QString& text, double pt, Paint::Color colour, QWidget* parent = nullptr);
  ~SelectableParagraph() override;

  QString text() const { return text_; }
  void setText(const QString& text);
  // Whether the screen shows only a start of the text.
  bool cut() const { return shownLength_ < text_.size(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // A copy of the shown document that is laid out at the widths asked about,
  // so that the shown layout stays as it is.
  QTextDocument& measurer() const;
  void keepShapedGlyphs();

  Paint::Color colour_;
  QString text_;
  qsizetype shownLength_ = 0;  // how much of text_ the document holds
  mutable std::unique_ptr<QTextDocument> measurer_;
  mutable std::optional<QSize> hint_;
  // A layout asks the same widths again and again.
  mutable WidthCache<int, 4> heights_;
};
