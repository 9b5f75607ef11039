#include "shell/ToastPanel.h"

#include "ui/access/Accessibility.h"
#include "ui/controls/ToastView.h"

#include <QGuiApplication>

#include <cmath>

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
  // A toast is a live region: a reader reads it out as it appears.
  if (active_) Accessibility::announce(view_);
}

QString ToastPanel::text() const { return view_ && isVisible() ? view_->text() : QString(); }
