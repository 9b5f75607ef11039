#include "ui/rows/Forms.h"

#include "ui/controls/FieldFocus.h"
#include "ui/controls/ThinScrollBar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Watches a form until it is first shown, then hands the focus to its field.
class FirstFocus : public QObject {
 public:
  FirstFocus(QWidget* form, QWidget* field) : QObject(form), field_(field) { form->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QTimer::singleShot(0, field_, [field = field_] { FieldFocus::open(field); });
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* field_;
};

}  // namespace

namespace Forms {

QWidget* groupedForm(QWidget* rows, bool scrolls) {
  auto* inset = new QWidget;
  auto* box = new QVBoxLayout(inset);
  box->setContentsMargins(24, 12, 24, 12);
  box->setSpacing(0);
  box->addWidget(rows);
  box->addStretch(1);
  if (!scrolls) return inset;
  // Frameless, vertical only, no Tab stop of its own; the field that the
  // keyboard reaches scrolls into sight, also when the focus came from code
  // (a wrap from the dialog's last button to its first field), never under
  // a click.
  QScrollArea* scroll = ThinScrollBar::verticalArea(nullptr);
  scroll->setWidgetResizable(true);
  hiddenScrollBackground(scroll);
  scroll->setWidget(inset);
  // A scroll area fills the widget it is given; the form lies on its dialog's surface.
  inset->setAutoFillBackground(false);
  return scroll;
}

QWidget* padded(QWidget* child, int top, int bottom) { return padded(child, QMargins(0, top, 0, bottom)); }

void hiddenScrollBackground(QAbstractScrollArea* area) {
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  QPalette pal = area->viewport()->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  area->viewport()->setPalette(pal);
}

QWidget* padded(QWidget* child, const QMargins& space) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(space);
  layout->setSpacing(0);
  layout->addWidget(child);
  return box;
}

void focusWhenShown(QWidget* form, QWidget* field) { new FirstFocus(form, field); }

}  // namespace Forms
