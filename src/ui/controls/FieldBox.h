#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;
class LookTextField;
class PasswordEye;

// The boxed one-line field shared by the form controls: 42 high, 12 of inset
// left and right, 13-point text on Theme.surface inside a 1-point Theme.border
// outline of radius 9, no focus ring and no focus or hover look of its own.
// Optionally masks its text, with or without a button that reveals it.
class FieldBox : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { plain, secure, revealable };

  FieldBox(const QString& placeholder, const QString& text, Kind kind, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);
  // The placeholder, which also names the field to a reader unless it has a
  // label.
  void setPlaceholder(const QString& placeholder);
  // The label shown above or beside the field, which names it to a reader.
  void setLabel(const QString& label);
  bool masked() const;

 signals:
  void textChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* edit_;
  QString label_;
};

// The row-style text or password field of the sign-in forms; a password field
// has an eye button that shows the text in the clear and masks it again.
class LookTextField : public FieldBox {
  Q_OBJECT

 public:
  LookTextField(const QString& placeholder, const QString& text, bool secure, QWidget* parent = nullptr);

  bool revealed() const { return reveal_; }
  void setRevealed(bool reveal);
  // The eye button; absent on a field that is not secure.
  QAbstractButton* revealButton() const;
  QString revealSymbol() const;
  // "显示密码" or "隐藏密码", in the active language.
  QString revealHelp() const;

 private:
  PasswordEye* eye_ = nullptr;
  bool secure_;
  bool reveal_ = false;
};

// The eye of a password field: a toggle, checked while the field shows its
// text, its help text saying what a press does. Tab reaches it after the
// field; a click leaves the focus in the field.
class PasswordEye : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PasswordEye(LookTextField* field);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LookTextField* field_;
};

// The boxed field of dialogs: masked when secure, never revealed.
class BoxField : public FieldBox {
  Q_OBJECT

 public:
  BoxField(const QString& placeholder, const QString& text, bool secure, QWidget* parent = nullptr);
};

// The one-line field of the shop and wallet forms (coupon, amounts).
class PlainField : public FieldBox {
  Q_OBJECT

 public:
  PlainField(const QString& placeholder, const QString& text, QWidget* parent = nullptr);
};
