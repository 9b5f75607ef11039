#include "ui/paint/FocusRing.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace FocusRing {
namespace {

const char* const kRadiusProperty = "yarvoFocusRingRadius";
const char* const kInsetProperty = "yarvoFocusRingInset";
constexpr int kOutset = int(kWidth + kGap);

// The ring itself: a see-through widget laid over the focused one, in the
// nearest ancestor that has room for it, so that it may lie outside the
// widget's own rectangle.
class Overlay : public QWidget {
 public:
  Overlay() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("FocusRing"));
  }
  double radius = 0;
  // Laid inside the widget's edge, over its own fill.
  bool inside = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, rect(), radius);
    // Over a fill of the ring's own colour (a primary button) the ring alone
    // would vanish: a line of the surface colour inside it keeps it apart.
    if (inside) {
      Paint::stroke(p, QRectF(rect()).adjusted(kWidth, kWidth, -kWidth, -kWidth),
                    std::max(0.0, radius - kWidth), Theme::surface(), kInnerLine);
    }
  }
};

// The scroll areas' viewports clip what they show: a ring never leaves one.
bool isBoundary(const QWidget* w) {
  if (w->isWindow()) return true;
  const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return area && area->viewport() == w;
}

bool isPointerPress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

bool isBareModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// Follows the input and the focus for the whole application: one ring at a time.
class Tracker : public QObject {
 public:
  Tracker() {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
  }

  bool keyboard = false;

  // Switching between keyboard and pointer repaints the focused view, for
  // the views that draw the ring themselves.
  void setKeyboard(bool on) {
    keyboard = on;
    if (QWidget* w = QApplication::focusWidget()) w->update();
    follow();
  }

  void follow() {
    QWidget* w = QApplication::focusWidget();
    const bool wanted = keyboard && w && w->property(kRadiusProperty).isValid() && w->isVisible();
    if (!wanted) {
      setTarget(nullptr);
      if (overlay_) overlay_->hide();
      return;
    }
    if (w != target_) setTarget(w);
    place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
      if (!keyboard && !isBareModifier(static_cast<QKeyEvent*>(event)->key())) setKeyboard(true);
    } else if (isPointerPress(type)) {
      if (keyboard) setKeyboard(false);
    } else if (target_ && isWatched(watched)) {
      if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
          type == QEvent::ParentChange)
        follow();
    }
    return false;
  }

 private:
  bool isWatched(QObject* o) const {
    for (const QPointer<QWidget>& w : chain_)
      if (w == o) return true;
    return false;
  }

  void setTarget(QWidget* w) {
    target_ = w;
    chain_.clear();
  }

  void place() {
    QWidget* target = target_;
    const QMargins inset = target->property(kInsetProperty).value<QMargins>();
    const QRect shape = target->rect().marginsRemoved(inset);
    const QRect around = shape.marginsAdded(QMargins(kOutset, kOutset, kOutset, kOutset));
    const double shapeRadius = target->property(kRadiusProperty).toDouble();

    // The nearest ancestor with room for the ring outside the widget; the
    // widget's own parent, with the ring inside its edge, when none has.
    QWidget* host = nullptr;
    QRect ring;
    double radius = shapeRadius;
    bool inside = false;
    chain_ = {target};
    for (QWidget* a = target->parentWidget(); a; a = a->parentWidget()) {
      const QRect mapped(target->mapTo(a, around.topLeft()), around.size());
      if (a->rect().contains(mapped)) {
        host = a;
        ring = mapped;
        radius = shapeRadius + kOutset;
        break;
      }
      if (isBoundary(a)) break;
      chain_.append(a);
    }
    if (!host) {
      host = target->parentWidget();
      if (!host) return;
      chain_ = {target};
      ring = QRect(target->mapTo(host, shape.topLeft()), shape.size());
      inside = true;
    }
    if (!overlay_) overlay_ = new Overlay;
    if (overlay_->parentWidget() != host) overlay_->setParent(host);
    overlay_->radius = radius;
    overlay_->inside = inside;
    overlay_->setGeometry(ring);
    overlay_->raise();
    overlay_->show();
    overlay_->update();
  }

  QPointer<QWidget> target_;
  QList<QPointer<QWidget>> chain_;  // the target and the ancestors that move it within the host
  QPointer<Overlay> overlay_;
};

Tracker& tracker() {
  static Tracker* t = new Tracker;  // lives for the process, parented to nothing
  return *t;
}

}  // namespace

void attach(QWidget* widget, double radius, QMargins inset) {
  widget->setProperty(kRadiusProperty, radius);
  widget->setProperty(kInsetProperty, QVariant::fromValue(inset));
  tracker();
}

bool keyboardMode() { return tracker().keyboard; }

void showKeyboardFocus() {
  Tracker& t = tracker();
  if (t.keyboard) {
    t.follow();
  } else {
    t.setKeyboard(true);
  }
}

bool shows(const QWidget* widget) { return widget && widget->hasFocus() && keyboardMode(); }

void draw(QPainter& p, const QRectF& rect, double radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  Paint::stroke(p, rect, radius, Theme::focusRing(), kWidth);
  p.restore();
}

}  // namespace FocusRing
