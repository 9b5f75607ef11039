#pragma once

#include "model/AppModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class Sidebar;

// The signed-in layout: sidebar, divider, and the current page or the sub-page
// on top of the stack. A sub-page replaces the page view; the page is built
// afresh when the stack empties again.
class MainView : public QWidget {
  Q_OBJECT

 public:
  using PageFactory = std::function<QWidget*(AppModel&)>;

  explicit MainView(AppModel& m, QWidget* parent = nullptr);

  // Pages of features built elsewhere register here; a page without a factory
  // shows its title on an empty frame.
  static void setPageFactory(Page page, PageFactory factory);
  static QWidget* buildPage(AppModel& m, Page page);
  static const char* pageTitle(Page page);

  QWidget* content() const { return content_; }
  Sidebar* sidebar() const { return sidebar_; }

 private:
  void refresh();
  void setContent(QWidget* widget);

  AppModel& m_;
  Sidebar* sidebar_;
  QWidget* contentHost_;
  QPointer<QWidget> content_;
  // What the content shows: a sub-page's id, or a page while the stack is empty.
  QUuid shownSubPage_;
  std::optional<Page> shownPage_;
};
