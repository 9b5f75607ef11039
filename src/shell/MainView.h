#pragma once

#include "model/AppModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <any>
#include <functional>

class Sidebar;

// The signed-in layout: sidebar, divider, and the current page or the sub-page
// on top of the stack. A sub-page replaces the page view; the page is built
// afresh when the stack empties again.
class MainView : public QWidget {
  Q_OBJECT

 public:
  explicit MainView(AppModel& m, QWidget* parent = nullptr);

  // The feature layers' pages come from the model's feature slots; a page
  // without one shows its title on an empty frame.
  static QWidget* buildPage(AppModel& m, Page page);
  static const char* pageTitle(Page page);

  QWidget* content() const { return content_; }
  Sidebar* sidebar() const { return sidebar_; }
  // Gives the keyboard focus to the first control of the page shown (the
  // page itself while it has none yet), as after signing in.
  void focusPage();

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void refresh();
  void noteCoveredFocus();
  void setContent(QWidget* widget, const std::any& focusBack);
  void tellPageFromSidebar(const QString& title);

  AppModel& m_;
  Sidebar* sidebar_;
  QWidget* contentHost_;
  QPointer<QWidget> content_;
  // What the content shows: a sub-page's id, or a page while the stack is empty.
  QUuid shownSubPage_;
  std::optional<Page> shownPage_;
};
