#include "network/RuleLineView.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/TextBounds.h"
#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kIndexWidth = 30;
constexpr double kMinGap = 8;
constexpr double kTypeWidth = 110;
constexpr double kTargetWidth = 90;
constexpr double kChevronGap = 10;
constexpr double kChevronPt = 12;

QFont valueFont() { return Paint::font(13, QFont::Medium); }
}  // namespace

RuleLineView::RuleLineView(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(contentHeight());
  setAttribute(Qt::WA_TranslucentBackground);
}

void RuleLineView::setFields(Fields fields) {
  if (fields == fields_) return;
  fields_ = std::move(fields);
  update();
}

int RuleLineView::contentHeight() { return QFontMetrics(valueFont()).height(); }

QColor RuleLineView::targetColor(const QString& target) {
  if (target == L::translate(QStringLiteral("拒绝访问"))) return Theme::danger();
  if (target == L::translate(QStringLiteral("直连"))) return Theme::good();
  return Theme::link();
}

void RuleLineView::paint(QPainter& p, const QRectF& box, const Fields& fields) {
  p.save();
  const auto text = [&p](const QRectF& r, const QFont& font, const QColor& colour, Qt::Alignment align,
                         const QString& s, Qt::TextElideMode elide) {
    p.setFont(font);
    p.setPen(colour);
    // A field of the core's can be a megabyte long; eliding all of it would
    // shape all of it at every paint.
    const int width = int(std::max(0.0, r.width()));
    const QString shown = QFontMetrics(font).elidedText(
        TextBounds::oneLineSource(s, elide, width, QFontMetricsF(font)), elide, width);
    p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  };
  double right = box.right();
  if (fields.chevron) {
    const double side = Paint::iconSide(kChevronPt);
    Paint::icon(p, QRectF(right - side, box.top(), side, box.height()), QStringLiteral("chevron.right"),
                kChevronPt, Theme::faint(), Icon::Weight::Medium);
    right -= side + kChevronGap;
  }
  const QRectF target(right - kTargetWidth, box.top(), kTargetWidth, box.height());
  text(target, Paint::font(12), targetColor(fields.target), Qt::AlignRight, fields.target, Qt::ElideRight);
  const QRectF type(target.left() - kTypeWidth, box.top(), kTypeWidth, box.height());
  text(type, Paint::font(11), Theme::secondary(), Qt::AlignLeft, fields.type, Qt::ElideRight);
  const QRectF index(box.left(), box.top(), kIndexWidth, box.height());
  text(index, Paint::font(12), Theme::secondary(), Qt::AlignLeft, QString::number(fields.index),
       Qt::ElideRight);
  const QRectF value(index.right(), box.top(), type.left() - kMinGap - index.right(), box.height());
  // Bounded before it is isolated: isolating copies the text a character at a time.
  const QString valueSource =
      TextBounds::oneLineSource(fields.value, Qt::ElideMiddle, value.width(),
                                QFontMetricsF(valueFont()));
  text(value, valueFont(), Theme::text(), Qt::AlignLeft, Format::isolated(valueSource), Qt::ElideMiddle);
  p.restore();
}

QSize RuleLineView::sizeHint() const { return {400, contentHeight()}; }

void RuleLineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  paint(p, rect(), fields_);
}
