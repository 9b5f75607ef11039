#include "shell/ToastPanel.h"

#include "ui/ToastView.h"

#include <cmath>

ToastPanel::ToastPanel(QWidget* window) : QWidget(window) {
  setObjectName(QStringLiteral("ToastPanel"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void ToastPanel::showToast(const std::optional<QString>& text) {
  QWidget* window = parentWidget();
  if (!text || !window || !window->isVisible()) {
    hide();
    return;
  }
  // A fresh view for each text, as the panel's content is replaced.
  delete view_;
  view_ = new ToastView(*text, this);
  const QSize size = view_->sizeHint();
  view_->setGeometry(0, 0, size.width(), size.height());
  view_->show();
  const int x = int(std::round(window->width() / 2.0 - size.width() / 2.0));
  setGeometry(x, window->height() - size.height(), size.width(), size.height());
  raise();
  show();
}

QString ToastPanel::text() const { return view_ && isVisible() ? view_->text() : QString(); }
