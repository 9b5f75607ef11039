#include "shell/DialogHost.h"

#include "base/Theme.h"
#include "model/AppModel.h"
#include "shell/DialogSheet.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/FieldFocus.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogRoom.h"
#include "ui/page/TabStops.h"
#include "ui/paint/FocusRing.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace {

// Tells of every pointer press in the application.
class PressWatch : public QObject {
 public:
  using Pressed = std::function<void(QObject* target, const QMouseEvent* press)>;
  PressWatch(QObject* parent, Pressed pressed) : QObject(parent), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress)
      pressed_(watched, static_cast<QMouseEvent*>(event));
    return false;
  }

 private:
  Pressed pressed_;
};

// The height a dialog's content needs at a width: what its layout asks for
// the width, never below its minimum.
int heightAt(QWidget* view, int width) {
  const int wanted = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
  return std::max(wanted, view->minimumSizeHint().height());
}

// A field a user types into takes the focus first; a dialog without one takes
// it itself, which is enough for its keyboard shortcuts.
QWidget* firstTextInput(QWidget* view) {
  for (QWidget* w = view->nextInFocusChain(); w && w != view; w = w->nextInFocusChain()) {
    if (!view->isAncestorOf(w)) continue;
    const bool typedInto = qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    if (typedInto && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(view)) {
      return w;
    }
  }
  return nullptr;
}

}  // namespace

DialogHost::DialogHost(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("DialogHost"));
  for (DialogSheet::Kind kind : {DialogSheet::Kind::dialog, DialogSheet::Kind::confirmation}) {
    for (int i = 0; i < 2; ++i) sheets_.append(new DialogSheet(kind, this));
  }
  useSheet(sheets_.first());
  // A click on the dimmed page must not take the focus from the dialog, or
  // Return would stop reaching its default button.
  setFocusPolicy(Qt::NoFocus);
  hide();

  // Esc anywhere in the window while a dialog is open.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), parent, nullptr, nullptr,
                            Qt::WindowShortcut);
  connect(esc, &QShortcut::activated, this, &DialogHost::escape);

  connect(&m_, &AppModel::dialogChanged, this, &DialogHost::refresh);
  connect(qApp, &QApplication::focusChanged, this, &DialogHost::keepFocus);
  // A click does not move the focus onto a button: what a click opened is
  // told by the press.
  qApp->installEventFilter(new PressWatch(
      this, [this](QObject* target, const QMouseEvent* press) { notePress(target, press); }));
  refresh();
}

// A control that is disabled while it has the focus (the reply editor once a
// message is sent) drops it, and the next Tab would start on the page under
// the dialog: while a dialog is open, the focus stays in it.
void DialogHost::keepFocus(QWidget*, QWidget* now) {
  if (!view_ || !isVisible() || holdsFocus()) return;
  QWidget* win = window();
  if (!win->isActiveWindow()) return;
  if (now && now->window() != win) return;
  focusInto(view_);
}

void DialogHost::escape() {
  if (!m_.dialog()) return;
  m_.dismissDialog();
}

void DialogHost::dropView() {
  if (!view_) return;
  // No longer the dialog shown: the focus it drops as it hides is not kept.
  QPointer<QWidget> view = view_;
  view_ = nullptr;
  view->removeEventFilter(this);
  // The scroll area would delete its widget at once when given the next one,
  // while the view may still be running the code that closed it: it goes
  // later, and the host keeps owning it until then.
  scroll_->takeWidget();
  view->setParent(this);
  view->hide();
  view->deleteLater();
}

void DialogHost::refresh() {
  const std::optional<SubPage>& dialog = m_.dialog();
  if (!dialog) {
    const bool ended = view_ != nullptr;
    if (ended) {
      dropView();
      shown_ = QUuid();
    }
    hide();
    if (ended) {
      giveFocusBack();
      emit sheetEnded();
    }
    return;
  }
  bool opened = false;
  if (dialog->id != shown_ || !view_) {
    const bool replaced = view_ != nullptr;
    if (!replaced) noteOpener();
    dropView();
    shown_ = dialog->id;
    QWidget* view = dialog->view ? dialog->view() : nullptr;
    view_ = view ? view : new QWidget;
    view_->installEventFilter(this);
    useSheet(sheetFor(Accessibility::isAlert(view_) ? DialogSheet::Kind::confirmation
                                                    : DialogSheet::Kind::dialog));
    scroll_->setWidget(view_);
    // The sheet paints the surface behind the dialog.
    view_->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setValue(0);
    view_->show();
    opened = true;
    if (replaced) emit sheetEnded();
  }
  show();
  raise();
  place();
  // A dialog whose content was known as it was shown (a conversation read
  // before) may have placed the focus itself: it stays there.
  if (opened && !holdsFocus()) focusInto(view_, true);
}

// Each kind has two sheets, and each dialog shown takes the one the last
// dialog was not in: a dialog in another's place (the update found from the
// about dialog, which closes the about dialog and opens the update) is a new
// dialog to a reader, heard with its title and text as the focus enters it,
// not the old one renamed (a reader names the containers the focus enters,
// and the old sheet would be the same object under another name).
DialogSheet* DialogHost::sheetFor(DialogSheet::Kind kind) const {
  const int first = kind == DialogSheet::Kind::dialog ? 0 : 2;
  return sheets_[first] == sheet_ ? sheets_[first + 1] : sheets_[first];
}

void DialogHost::useSheet(DialogSheet* sheet) {
  sheet_ = sheet;
  scroll_ = sheet->scrollArea();
  for (DialogSheet* each : sheets_) each->setVisible(each == sheet);
}

void DialogHost::focusInto(QWidget* view, bool opening) {
  if (QWidget* input = firstTextInput(view)) {
    // Opened with a value (an amount, a rule being edited), the field has it
    // selected: what the user types replaces it. A focus given back later
    // leaves a selection alone.
    if (opening) {
      FieldFocus::open(input);
    } else {
      input->setFocus(Qt::OtherFocusReason);
    }
  } else if (QAbstractButton* start = DefaultButton::start(view)) {
    start->setFocus(Qt::OtherFocusReason);
    // As the dialog opens, also after a click: the ring says what Return does.
    if (opening) FocusRing::showKeyboardFocus();
  } else if (QWidget* first = TabStops::first(view)) {
    // A control that says what it is (the close button of a dialog that only
    // shows something), never the view itself, which a reader can only call
    // a nameless filler.
    first->setFocus(Qt::OtherFocusReason);
  } else {
    view->setFocus(Qt::OtherFocusReason);
  }
}

// The control just clicked when the pointer opened the dialog (a button
// keeps no focus from a click), else the widget with the focus.
void DialogHost::noteOpener() {
  QWidget* opener = window()->focusWidget();
  if (!FocusRing::keyboardMode() && pressed_ && pressed_->window() == window()) opener = pressed_;
  opener_ = (opener && !isAncestorOf(opener)) ? opener : nullptr;
  openerMark_ = opener_ ? FocusMemory::of(parentWidget(), opener_) : FocusMemory::Mark{};
}

void DialogHost::giveFocusBack() {
  const QPointer<QWidget> opener = std::exchange(opener_, nullptr);
  const FocusMemory::Mark mark = std::exchange(openerMark_, {});
  if (opener && opener->isVisible() && opener->isEnabled()) {
    opener->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Made anew while the dialog was open (the cards of a page rebuilt from
  // the data the dialog changed): the control now in its place. Only one
  // that says the same: an opener whose page went has no place to go back to.
  if (!opener && FocusMemory::restore(parentWidget(), mark, FocusMemory::Match::named)) return;
  if (focusFallback_) focusFallback_();
}

void DialogHost::notePress(QObject* target, const QMouseEvent* press) {
  auto* widget = qobject_cast<QWidget*>(target);
  if (!widget || widget->window() != window()) return;
  // A press that nobody takes climbs to the parents: the first one counts.
  if (press->timestamp() == pressedAt_ && TabStops::holds(widget, pressedOn_)) return;
  pressedAt_ = press->timestamp();
  pressedOn_ = widget;
  while (widget && !widget->isWindow() && !TabStops::isStop(widget))
    widget = widget->parentWidget();
  pressed_ = widget && !widget->isWindow() ? widget : nullptr;
}

bool DialogHost::holdsFocus() const {
  QWidget* focus = QApplication::focusWidget();
  return view_ && focus && (focus == view_ || view_->isAncestorOf(focus));
}

void DialogHost::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (view_ && !holdsFocus()) focusInto(view_);
}

// Tab and Shift+Tab go round the dialog's own controls, never to the page
// under it.
bool DialogHost::focusNextPrevChild(bool next) {
  if (!view_ || !isVisible()) return QWidget::focusNextPrevChild(next);
  QWidget* start = holdsFocus() ? QApplication::focusWidget() : view_.data();
  QWidget* w = start;
  do {
    w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    const bool takes = w && view_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                       w->isVisibleTo(view_) && !w->focusProxy();
    if (takes) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  } while (w && w != start);
  return true;
}

void DialogHost::place() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  if (!view_) return;
  // A reader at the end of a scrolled dialog stays there when the content
  // grows, so its buttons do not slip below the fold.
  QScrollBar* bar = scroll_->verticalScrollBar();
  const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
  const int width = int(m_.dialogWidth());
  const int room = std::max(0, height() - 2 * kMargin);
  DialogRoom::set(view_, room);
  int contentWidth = width;
  int contentHeight = heightAt(view_, width);
  if (contentHeight > room) {
    // The scroll bar takes its strip from the content, which wraps again for
    // the narrower width.
    contentWidth = std::max(0, width - bar->sizeHint().width());
    contentHeight = heightAt(view_, contentWidth);
  }
  view_->setFixedWidth(contentWidth);
  view_->resize(contentWidth, contentHeight);
  const int sheetHeight = std::min(contentHeight, room);
  sheet_->setGeometry((this->width() - width) / 2, std::max(kMargin, (height() - sheetHeight) / 2),
                      width, sheetHeight);
  if (atEnd) bar->setValue(bar->maximum());
}

void DialogHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
  // The content grew or shrank (an error line, the progress block): the sheet follows.
  if (watched == view_ && event->type() == QEvent::LayoutRequest) place();
  return QWidget::eventFilter(watched, event);
}

void DialogHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    escape();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DialogHost::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, Theme::isDark() ? 110 : 70));
}
