#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class AppModel;
class IconCircleButton;
class StyledButton;
class TextLabel;

// Dialog parts close only the dialog they were built for: each reads the
// identity of the open dialog when it is built, and a close after another
// dialog has taken the slot changes nothing.

// The title row of a dialog: 17-point semibold title and, when closable, an
// "xmark" button that closes the dialog (also a locked one).
class DialogTitle : public QWidget {
  Q_OBJECT

 public:
  DialogTitle(AppModel& m, const QString& text, bool closable, QWidget* parent = nullptr);

  IconCircleButton* closeButton() const { return close_; }

 private:
  IconCircleButton* close_ = nullptr;
};

// The header of a shop dialog: the same row with 12 of space below it.
class ShopDialogHeader : public QWidget {
  Q_OBJECT

 public:
  ShopDialogHeader(AppModel& m, const QString& title, bool closable, QWidget* parent = nullptr);

  IconCircleButton* closeButton() const { return close_; }

 private:
  IconCircleButton* close_ = nullptr;
};

// The right-aligned button row of a dialog: "取消" closes the dialog, the
// confirm button runs the action; both disabled while busy.
class ShopDialogButtons : public QWidget {
  Q_OBJECT

 public:
  ShopDialogButtons(AppModel& m, const QString& confirm, bool busy, std::function<void()> action,
                    QWidget* parent = nullptr);

  void setBusy(bool busy);
  StyledButton* cancelButton() const { return cancel_; }
  StyledButton* confirmButton() const { return confirm_; }

 private:
  StyledButton* cancel_;
  StyledButton* confirm_;
};

// Closes the dialog with that identity (no-op for another one or none).
void closeOwnDialog(AppModel& m, const QUuid& id);
// The identity of the dialog open now (null when none).
QUuid openDialogId(const AppModel& m);
