#pragma once

#include <QWidget>

#include <optional>

class QLayout;
class QScrollArea;

// The frame of the scrolling pages and sub-pages: a fixed header above a
// vertically scrolling content column, both held to an optional maximum width
// and centred, with a hairline under the header that shows only while the
// content is scrolled away from its top. While the scroll bar shows, it takes
// its width from the header's side too, so that the header lines up with the
// content. Draws no background of its own.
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Rule;
  void followScroll();
  // Gives the header the scroll bar's width on its right while the bar shows.
  void alignHeader();

  QWidget* header_;
  QWidget* content_;
  QScrollArea* scroll_;
  QLayout* headerColumn_ = nullptr;
  Rule* rule_ = nullptr;
  bool scrolled_ = false;
};
