#pragma once

#include <QWidget>

#include <optional>

class QScrollArea;

// The frame of the scrolling pages and sub-pages: a fixed header above a
// vertically scrolling content column, both held to an optional maximum width
// and centred, with a hairline under the header that shows only while the
// content is scrolled away from its top. Draws no background of its own.
class PageScaffold : public QWidget {
  Q_OBJECT

 public:
  PageScaffold(std::optional<double> maxWidth, QWidget* header, QWidget* content, QWidget* parent = nullptr);

  // Makes a scaffold the whole of `page`.
  static PageScaffold* fill(QWidget* page, std::optional<double> maxWidth, QWidget* header, QWidget* content);

  QWidget* header() const { return header_; }
  QWidget* content() const { return content_; }
  QScrollArea* scrollArea() const { return scroll_; }
  bool scrolled() const { return scrolled_; }

  // The top of the content relative to the top of the viewport: 2 at rest,
  // falling as the content moves up.
  double contentTop() const;

 private:
  class Rule;
  void followScroll();

  QWidget* header_;
  QWidget* content_;
  QScrollArea* scroll_;
  Rule* rule_ = nullptr;
  bool scrolled_ = false;
};
