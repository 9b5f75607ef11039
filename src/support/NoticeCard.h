#pragma once

#include "core/SupportModels.h"
#include "ui/paint/Card.h"

#include <functional>

class HTMLInlineText;
class HoverButton;
class SymbolView;
class TextLabel;

// The card of one notice: its title, a two-line excerpt, the date and the
// read mark ("已读", or "未读" in the warning red). The whole card is a button
// that opens the notice it shows; the list fills one card with notice after
// notice as they scroll by.
class NoticeCard : public Card {
  Q_OBJECT

 public:
  NoticeCard(const Notice& notice, bool read, std::function<void(const Notice&)> open,
             QWidget* parent = nullptr);

  const Notice& notice() const { return notice_; }
  // Another notice, or a newer copy of the same one, with its mark.
  void setNotice(const Notice& notice, bool read);
  bool read() const { return read_; }
  void setRead(bool read);

  HoverButton* button() const { return button_; }
  HTMLInlineText* title() const { return title_; }
  HTMLInlineText* excerpt() const { return excerpt_; }
  TextLabel* dateLabel() const { return date_; }
  TextLabel* markLabel() const { return mark_; }

  // The date a notice shows: its publication, else its last change, else none.
  static QString date(const Notice& notice);
  // The excerpt's source: the lines joined with single blanks.
  static QString excerptText(const Notice& notice);
  // What a screen reader hears of a notice: title, read or unread, date.
  static QString spokenName(const Notice& notice, bool read);

 private:
  Notice notice_;
  bool read_ = false;
  bool markShown_ = false;
  HoverButton* button_;
  HTMLInlineText* title_;
  HTMLInlineText* excerpt_;
  TextLabel* date_;
  TextLabel* mark_;
  SymbolView* chevron_;
};
