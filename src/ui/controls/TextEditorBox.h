#pragma once

#include <QWidget>

class QPlainTextEdit;

// The boxed multi-line text editor of dialogs, in the look of the one-line
// fields: 13-point plain text on Theme.surface inside a 1-point Theme.border
// outline of radius 9, 8 of inset left and right and 6 above and below, the
// placeholder in Theme.faint at the text's own start while nothing is typed,
// and the thin scroll bar. Only plain text goes in (pasted rich text arrives
// as its characters). The caller gives the height.
class TextEditorBox : public QWidget {
  Q_OBJECT

 public:
  TextEditorBox(const QString& placeholder, const QString& text, QWidget* parent = nullptr);

  QPlainTextEdit* editor() const { return edit_; }
  QString text() const;
  void setText(const QString& text);
  QString placeholder() const;
  void setPlaceholder(const QString& placeholder);
  // While the text is being sent: the editor keeps the cursor and the
  // keyboard focus but takes no typing, and looks disabled (Busy.h).
  void setBusy(bool busy);

 signals:
  void textChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QPlainTextEdit* edit_;
};
