#pragma once

#include <QPointer>
#include <QWidget>

// A place that shows one view at a time: a new view takes the place of the
// one shown, which goes once control returns to the event loop (a view may
// be replaced from its own button's click).
class ContentSlot : public QWidget {
  Q_OBJECT

 public:
  explicit ContentSlot(QWidget* parent = nullptr);

  void setView(QWidget* view);
  QWidget* view() const { return view_; }

 private:
  QPointer<QWidget> view_;
};
