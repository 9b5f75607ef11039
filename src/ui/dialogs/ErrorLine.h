#pragma once

#include <QWidget>

#include <optional>

class TextLabel;

// The red error line of a dialog: 12-point Theme.danger text wrapping over as
// many lines as it needs, with its space above and below, hidden while there
// is no error.
//
// What it says is heard: its text is a live message (Accessibility::setLive),
// read out once as it appears or changes, in the words shown. A dialog that
// lays its error text out itself takes it from text(), live alike.
class ErrorLine : public QWidget {
  Q_OBJECT

 public:
  ErrorLine(int top, int bottom, QWidget* parent = nullptr);

  // The outcome of what the user just did, or none. A message is heard also
  // when it is the one shown already: the same failure once more is news.
  void set(const std::optional<QString>& error);
  QString text() const;
  TextLabel* label() const { return label_; }

  // The red text alone, live, empty: for an error a dialog shows and hides
  // itself. It is heard as it appears with a new text or its text changes.
  static TextLabel* newText();

 private:
  TextLabel* label_;
};
