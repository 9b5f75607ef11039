#pragma once

#include "core/SupportModels.h"

#include <QMargins>
#include <QWidget>

#include <optional>

class SelectableParagraph;
class TextLabel;

class QBoxLayout;

// One message of a ticket conversation: the label "我" or "客服" with its time,
// and the text exactly as received (selectable, no markup undone) in a bubble
// at most 400 wide. The user's own messages sit at the left edge, the
// support's at the right. The conversation fills one bubble with message
// after message as they scroll by.
class TicketBubble : public QWidget {
  Q_OBJECT

 public:
  explicit TicketBubble(const TicketMessage& message, QWidget* parent = nullptr);

  // Another message, or a newer copy of the same one.
  void setMessage(const TicketMessage& message);

  bool mine() const { return mine_; }
  TextLabel* label() const { return label_; }
  SelectableParagraph* text() const { return text_; }
  QWidget* bubble() const;

  // "我 · 05/01 10:30", "客服 · " without a time.
  static QString labelText(const TicketMessage& message);
  // The margin around the sender line and the bubble, where the focus ring
  // of the conversation's current message runs clear of them.
  static QMargins ringMargins();

 private:
  class Box;
  bool mine_ = false;
  std::optional<TicketMessage> shown_;
  TextLabel* label_;
  SelectableParagraph* text_;
  Box* bubble_;
  QBoxLayout* row_;
};
