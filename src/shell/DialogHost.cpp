#include "shell/DialogHost.h"

#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/Paint.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

namespace {

// The sheet: the dialog on the surface colour, rounded, with a hairline.
class Sheet : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint::fill(p, rect(), 12, Theme::surface());
    Paint::stroke(p, rect(), 12, Theme::border());
  }
};

}  // namespace

DialogHost::DialogHost(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("DialogHost"));
  sheet_ = new Sheet(this);
  auto* layout = new QVBoxLayout(sheet_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  sheet_->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  hide();

  // Esc anywhere in the window while a dialog is open.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), parent, nullptr, nullptr,
                            Qt::WindowShortcut);
  connect(esc, &QShortcut::activated, this, &DialogHost::escape);

  connect(&m_, &AppModel::dialogChanged, this, &DialogHost::refresh);
  refresh();
}

void DialogHost::escape() {
  if (!m_.dialog()) return;
  m_.dismissDialog();
}

void DialogHost::refresh() {
  const std::optional<SubPage>& dialog = m_.dialog();
  if (!dialog) {
    if (view_) {
      view_->hide();
      view_->deleteLater();
      view_ = nullptr;
      shown_ = QUuid();
      emit sheetEnded();
    }
    hide();
    return;
  }
  if (dialog->id != shown_ || !view_) {
    const bool replaced = view_ != nullptr;
    if (view_) {
      view_->hide();
      view_->deleteLater();
    }
    shown_ = dialog->id;
    view_ = dialog->view ? dialog->view() : new QWidget;
    view_->setParent(sheet_);
    sheet_->layout()->addWidget(view_);
    view_->show();
    if (replaced) emit sheetEnded();
  }
  show();
  raise();
  place();
  setFocus();
}

void DialogHost::place() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  if (!view_) return;
  const int width = int(m_.dialogWidth());
  view_->setFixedWidth(width);
  const int height = std::min(view_->hasHeightForWidth() ? view_->heightForWidth(width)
                                                         : view_->sizeHint().height(),
                              this->height() - 40);
  const int h = std::max(height, view_->minimumSizeHint().height());
  sheet_->setGeometry((this->width() - width) / 2, std::max(20, (this->height() - h) / 2), width,
                      std::min(h, this->height() - 40));
}

void DialogHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sheet_ && event->type() == QEvent::LayoutRequest) place();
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
