#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppModel;

// The one modal dialog of the main window: an overlay over the whole window
// content that dims the page and holds the model's dialog, at the model's
// width, on the surface colour. Esc dismisses it unless it is locked; clicks
// on the dimmed page do nothing. Never a nested event loop.
class DialogHost : public QWidget {
  Q_OBJECT

 public:
  explicit DialogHost(AppModel& m, QWidget* parent);

  // The dialog's own view, or null while no dialog is open.
  QWidget* dialogView() const { return view_; }
  QWidget* sheet() const { return sheet_; }
  // Esc, as the key does it.
  void escape();

 signals:
  // A dialog went away (closed by its code, by Esc or replaced).
  void sheetEnded();

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void place();

  AppModel& m_;
  QWidget* sheet_;
  QPointer<QWidget> view_;
  QUuid shown_;
};
