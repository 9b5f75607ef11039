#pragma once

#include <QWidget>

class QScrollArea;

// The sheet of the one modal dialog: the dialog's view in a scroll area on
// the surface colour, rounded, with a hairline. The dialog host keeps one
// sheet for each kind of dialog, so that a screen reader, which keeps the
// role it first learnt of an object, meets a confirmation always as an alert
// and any other dialog always as a dialog.
class DialogSheet : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { dialog, confirmation };

  DialogSheet(Kind kind, QWidget* parent);

  Kind kind() const { return kind_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // The dialog's own view, or null while the sheet holds none.
  QWidget* view() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const Kind kind_;
  QScrollArea* scroll_;
};
