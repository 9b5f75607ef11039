#pragma once

#include "ui/controls/HoverButton.h"

class SymbolView;
class TextLabel;

// One tile of the account page's quick links: a symbol, a title and a line
// under it, centred; the line turns red when it calls for attention. The
// whole tile is the button and lies on Theme.accentSoft while hovered.
class QuickLink : public HoverButton {
  Q_OBJECT

 public:
  QuickLink(const QString& icon, const QString& title, std::function<void()> action, QWidget* parent = nullptr);

  void setSub(const QString& sub, bool highlight);
  QString title() const;
  QString sub() const;
  // The title and the line as painted at the tile's width.
  QString shownTitle() const;
  QString shownSub() const;
  bool highlighted() const { return highlight_; }

 private:
  TextLabel* title_;
  TextLabel* sub_;
  bool highlight_ = false;
};
