#include "account/RefreshAccountButton.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "ui/controls/Busy.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"

#include <QPainter>
#include <QTimerEvent>

RefreshAccountButton::RefreshAccountButton(AppModel& m, QWidget* parent) : QAbstractButton(parent), m_(m) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::attach(this, 9);
  setFixedSize(18, 18);
  setToolTip(L::translate("刷新"));
  setAccessibleName(L::translate("刷新"));
  connect(this, &QAbstractButton::clicked, this, &RefreshAccountButton::refresh);
}

void RefreshAccountButton::refresh() {
  if (busy_) return;
  setBusy(true);
  Tasks::spawn(run(QPointer<RefreshAccountButton>(this), QPointer<AppModel>(&m_)));
}

// The reload belongs to the model, not to the button: it runs to its end when
// the page goes away, and its toast still reports it.
// A sign-in that ended meanwhile (the user's sign-out, or this reload's own
// "auth" answer) takes the report with it: it would speak of another user.
QCoro::Task<> RefreshAccountButton::run(QPointer<RefreshAccountButton> self, QPointer<AppModel> model) {
  if (!model) co_return;
  const quint64 generation = model->signInGeneration();
  const std::optional<QString> error = co_await model->reloadAccount();
  if (self) self->setBusy(false);
  if (!model || model->signInGeneration() != generation) co_return;
  if (model->features.refreshPendingOrder) model->features.refreshPendingOrder(true);
  model->show(error.value_or(L::translate("套餐信息已更新")));
}

void RefreshAccountButton::setBusy(bool busy) {
  busy_ = busy;
  Busy::set(this, busy);
  if (busy) {
    spin_.start(80, this);
  } else {
    spin_.stop();
  }
  update();
}

QSize RefreshAccountButton::sizeHint() const { return {18, 18}; }

void RefreshAccountButton::timerEvent(QTimerEvent* event) {
  if (event->timerId() != spin_.timerId()) return QAbstractButton::timerEvent(event);
  angle_ = (angle_ + 30) % 360;
  update();
}

void RefreshAccountButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0, 0, 18, 18);
  if (!busy_) {
    QColor colour = Theme::link();
    if (isDown()) colour.setAlphaF(colour.alphaF() * 0.6);
    Paint::icon(p, box, QStringLiteral("arrow.clockwise"), 13, colour);
    return;
  }
  // A small spinner, the size of the symbol scaled to 0.7.
  const double side = 18 * 0.7;
  const QRectF ring((18 - side) / 2 + 1, (18 - side) / 2 + 1, side - 2, side - 2);
  QPen pen(Theme::secondary(), 1.6);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.drawArc(ring, -angle_ * 16, 270 * 16);
}
