#pragma once

#include "base/WidthCache.h"
#include "richtext/HTMLLayout.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;

// One panel HTML fragment (a notice body, a plan description) shown as native
// blocks: styled paragraphs, boxes, rules and rows of chips, as wide as it is
// given and as tall as the text needs. A fragment of a megabyte shows a
// bounded start of itself (see HTMLDocCache). Parsed trees come from the process-wide
// document cache; relative links resolve against the provider's website, and
// every link or chip address goes to AppModel::open, never to Qt's own link
// handling.
class HTMLBlockView : public QWidget {
  Q_OBJECT

 public:
  // The default text colour, read each time the text is built so that it can
  // follow the appearance (pass Theme::text, say).
  using ColorSource = std::function<QColor()>;

  HTMLBlockView(AppModel& model, const QString& html, qreal size, ColorSource color,
                qreal lineHeight, qreal gap, QWidget* parent = nullptr);
  HTMLBlockView(AppModel& model, const QString& html, qreal size, const QColor& color,
                qreal lineHeight, qreal gap, QWidget* parent = nullptr);

  QString html() const { return html_; }
  void setHtml(const QString& html);

  // The link or chip address under a point of the view.
  std::optional<QString> linkAt(QPoint point) const;

  // Whether the text can be selected with the pointer and copied (Ctrl+C, the
  // context menu). Off by default.
  void setSelectable(bool selectable);
  bool selectable() const { return selectable_; }
  // The text selected now, paragraphs on lines of their own.
  QString selectedText() const;
  void selectAll();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The height at the width, or `limit` when it is at least that, laying out
  // no more of the text than the limit reaches.
  int heightUpTo(int width, int limit) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void reload();
  // Rebuilds the texts when the appearance or the default colour changed.
  void refreshColours() const;

  QPointer<AppModel> model_;
  QString html_;
  qreal size_;
  ColorSource color_;
  qreal lineHeight_;
  qreal gap_;
  mutable HTMLLayout layout_;
  // The size hint, kept so that asking for it again does not lay the
  // document out anew at the hint's width and then at the widget's.
  mutable std::optional<QSize> hint_;
  // More widths than a text's usual few: a view in a dialog is asked at the
  // dialog's hint width, its own hint width, the scroll area's width and its
  // own in every pass, and losing one lays the whole text out again.
  mutable WidthCache<int, 8> heights_;
  mutable QColor builtColor_;
  mutable bool builtDark_ = false;
  std::optional<QString> pressed_;
  bool selectable_ = false;
  bool selecting_ = false;
  HTMLLayout::TextPos anchor_;
};
