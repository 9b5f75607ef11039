#pragma once

#include <QWidget>

#include <optional>

class TextLabel;

// The red error line of a dialog: 12-point Theme.danger text wrapping over as
// many lines as it needs, with its space above and below, hidden while there
// is no error.
class ErrorLine : public QWidget {
  Q_OBJECT

 public:
  ErrorLine(int top, int bottom, QWidget* parent = nullptr);

  void set(const std::optional<QString>& error);
  QString text() const;
  TextLabel* label() const { return label_; }

 private:
  TextLabel* label_;
};
