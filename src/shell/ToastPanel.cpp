#include "shell/ToastPanel.h"

#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/ToastView.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>

#include <cmath>

namespace {

// Whether a message line in sight in `window` (a form's failure line) says
// `text`: a reader has heard it from there, as it appeared.
bool saidInWindow(const QWidget* window, const QString& text) {
  const QString said = SpokenText::of(text);
  for (const QWidget* widget : window->findChildren<QWidget*>()) {
    if (!Accessibility::isLive(widget) || !widget->isVisible()) continue;
    const QAccessibleInterface* reader =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    if (reader && reader->text(QAccessible::Name) == said) return true;
  }
  return false;
}

}  // namespace

ToastPanel::ToastPanel(QWidget* window)
    : QWidget(window), active_(QGuiApplication::applicationState() == Qt::ApplicationActive) {
  setObjectName(QStringLiteral("ToastPanel"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &ToastPanel::followApplicationState);
}

void ToastPanel::showToast(const std::optional<QString>& text) {
  QWidget* window = parentWidget();
  if (!text || !window || !window->isVisible()) {
    // A toast for a hidden window is not kept for later.
    current_.reset();
    hide();
    return;
  }
  current_ = text;
  place();
}

void ToastPanel::followApplicationState(Qt::ApplicationState state) {
  active_ = state == Qt::ApplicationActive;
  if (!active_) {
    hide();
    return;
  }
  if (current_ && parentWidget() && parentWidget()->isVisible()) place();
}

void ToastPanel::place() {
  // A fresh view for each text, as the panel's content is replaced.
  delete view_;
  view_ = new ToastView(*current_, this);
  const QSize size = view_->sizeHint();
  view_->setGeometry(0, 0, size.width(), size.height());
  view_->show();
  QWidget* window = parentWidget();
  const int x = int(std::round(window->width() / 2.0 - size.width() / 2.0));
  setGeometry(x, window->height() - size.height(), size.width(), size.height());
  raise();
  setVisible(active_);
  // A toast is a live region: a reader reads it out as it appears, unless it
  // repeats what a message line of the window has just said (a sign-in
  // failure is both): one outcome is heard once.
  if (active_ && !saidInWindow(window, *current_)) Accessibility::announce(view_);
}

QString ToastPanel::text() const { return view_ && isVisible() ? view_->text() : QString(); }
