#pragma once

#include "model/AppModel.h"

#include <QAbstractButton>
#include <QWidget>

class FittedText;
class TextLine;
class SymbolView;

// One navigation item of the sidebar.
class SidebarItem : public QAbstractButton {
  Q_OBJECT

 public:
  SidebarItem(bool selected, QString icon, QString title, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  bool hovered() const { return hover_; }
  QString title() const { return title_; }
  QSize sizeHint() const override { return {140, 44}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  bool selected_;
  QString icon_;
  QString title_;
  bool hover_ = false;
};

// The left column of the main view: logo and name, the five pages in two
// groups, and the connection state with the version at the bottom.
class Sidebar : public QWidget {
  Q_OBJECT

 public:
  explicit Sidebar(AppModel& m, QWidget* parent = nullptr);

  // The name's point size by its length in user-perceived characters.
  static double nameSize(const QString& name);
  static QString footerText(const QString& appName, const Info& info,
                            const std::optional<Hello>& hello);
  static QString storeSymbol();

  QList<SidebarItem*> items() const { return items_; }
  QString shownFooter() const;
  QString shownState() const;
  FittedText* nameView() const { return name_; }
  QWidget* divider() const { return divider_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  AppModel& m_;
  FittedText* name_;
  // What the name and footer were last built from: a model change that
  // leaves them alone costs nothing, however long the name is.
  std::optional<QString> shownName_;
  QString shownVersion_;
  std::optional<bool> shownConnected_;
  QList<SidebarItem*> items_;
  QList<Page> pages_;
  QWidget* divider_ = nullptr;
  QWidget* dot_;
  TextLine* state_;
  TextLine* footer_;
  QWidget* footerBox_;
};
