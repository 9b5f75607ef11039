#pragma once

#include "ui/page/FocusMemory.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

#include "shell/DialogSheet.h"

class AppModel;
class QMouseEvent;
class QScrollArea;

// The one modal dialog of the main window: an overlay over the whole window
// content that dims the page and holds the model's dialog, at the model's
// width, on the surface colour. Esc dismisses it unless it is locked; clicks
// on the dimmed page do nothing but hand the keyboard focus back to the
// dialog, and Tab cycles within the dialog. Never a nested event loop.
//
// A dialog taller than the window scrolls inside its sheet rather than being
// cut, and it receives the keyboard focus when it opens, so that Return
// reaches its default action without a click first: its first field, its
// text selected, else the button it starts on (a confirmation's, ringed),
// else its first control, never its nameless self; unless it placed the
// focus itself as it was shown. When it closes, the focus goes back to what
// opened it: the control clicked to open it, else the widget that had the
// focus (a dialog that replaces another keeps the first one's opener). An
// opener made again meanwhile (cards rebuilt from new data) is found again
// in its place; one whose page went, not: the fallback takes the focus.
// While it is open, a focus dropped or moved to the page under it comes
// back.
class DialogHost : public QWidget {
  Q_OBJECT

 public:
  explicit DialogHost(AppModel& m, QWidget* parent);

  // The dialog's own view, or null while no dialog is open.
  QWidget* dialogView() const { return view_; }
  // The sheet and scroll area of the dialog shown (or shown last): a
  // confirmation has a sheet of its own, which a reader meets as an alert.
  QWidget* sheet() const { return sheet_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // Esc, as the key does it.
  void escape();
  // Where the focus goes when a dialog closes and the widget that opened it
  // is gone or hidden: the window's content takes it.
  void setFocusFallback(std::function<void()> fallback) { focusFallback_ = std::move(fallback); }

  // The space kept free between the sheet and the window's top and bottom edges.
  static constexpr int kMargin = 20;

 signals:
  // A dialog went away (closed by its code, by Esc or replaced).
  void sheetEnded();

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  DialogSheet* sheetFor(DialogSheet::Kind kind) const;
  void useSheet(DialogSheet* sheet);
  void place();
  void dropView();
  void focusInto(QWidget* view, bool opening = false);
  bool holdsFocus() const;
  void noteOpener();
  void giveFocusBack();
  void keepFocus(QWidget* old, QWidget* now);
  void notePress(QObject* target, const QMouseEvent* press);

  AppModel& m_;
  // Two of each kind: a dialog and a confirmation.
  QList<DialogSheet*> sheets_;
  DialogSheet* sheet_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> view_;
  QUuid shown_;
  // What opened the dialog, and where it was in the window, to find it
  // again once it was made anew.
  QPointer<QWidget> opener_;
  FocusMemory::Mark openerMark_;
  // The control under the last pointer press in the window, and that press.
  QPointer<QWidget> pressed_;
  QPointer<QWidget> pressedOn_;
  quint64 pressedAt_ = 0;
  std::function<void()> focusFallback_;
};
