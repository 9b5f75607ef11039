#include "support/panel/ChatPanelView.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/text/TextLabel.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The status line is at most the panel's width less this.
constexpr int kStatusInset = 48;

}  // namespace

ChatPanelView::ChatPanelView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SupportChat"));
  setFocusPolicy(Qt::StrongFocus);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  status_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  status_->setMode(TextLabel::Mode::wrap);
  // The line says why the chat has not opened: a reader hears it as it changes.
  Accessibility::setLive(status_);
  status_->setMaximumLines(3);
  status_->setAlignment(Qt::AlignHCenter);
  // The line takes the whole width of its row, less the insets, and centres
  // its text: a row narrower than the width it was measured at would cut the
  // last line away.
  statusBox_ = new QWidget;
  auto* centre = new QVBoxLayout(statusBox_);
  centre->setContentsMargins(kStatusInset / 2, 0, kStatusInset / 2, 0);
  centre->addStretch(1);
  centre->addWidget(status_);
  centre->addStretch(1);
  layout->addWidget(statusBox_, 1);

  for (const QKeySequence& key :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
}

void ChatPanelView::setStatus(const QString& text) {
  const bool changed = text != status_->text();
  status_->setText(text);
  if (changed && !text.isEmpty()) Accessibility::announce(status_);
}

void ChatPanelView::setPage(QWidget* page) {
  page_ = page;
  page_->setVisible(false);
  static_cast<QVBoxLayout*>(layout())->addWidget(page_, 1);
}

void ChatPanelView::showPage() {
  if (!page_) return;
  pageShown_ = true;
  page_->show();
  statusBox_->hide();
  if (!focusWidget() || focusWidget() == this) page_->setFocus(Qt::OtherFocusReason);
}

void ChatPanelView::takeFocus() {
  QWidget* target = pageShown_ && page_ ? page_ : this;
  target->setFocus(Qt::ActiveWindowFocusReason);
}

void ChatPanelView::appearanceChanged() {
  update();
  for (QWidget* child : findChildren<QWidget*>()) child->update();
}

void ChatPanelView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
}

void ChatPanelView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}
