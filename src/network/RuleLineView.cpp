/*
 * Draws a rule row from its right edge inwards and gives the value whatever width is left between
 * the index and the type. paintRow() does the work for two callers: paint(), which has no widget
 * and measures everything anew, and paintEvent(), which passes the widget's Kept so that measured
 * texts are reused. That cache does not know which text or font it was made from, so setFields()
 * and changeEvent() have to empty it.
 */
#include "network/RuleLineView.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/TextBounds.h"
#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleText.h"
#include "ui/paint/Paint.h"

#include <QEvent>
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

// A null type or target means that the text has not been elided yet; resetting the whole struct
// makes the next paint measure again.
struct RuleLineView::Kept {
  QString type;    // as drawn in its column
  QString target;  // as drawn in its column
  TextBounds::MeasuredSource value;
};

RuleLineView::RuleLineView(Fields fields, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), kept_(std::make_unique<Kept>()) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(contentHeight());
  setAttribute(Qt::WA_TranslucentBackground);
}

// Defined here because unique_ptr needs the complete Kept type to delete it.
RuleLineView::~RuleLineView() = default;

QString RuleLineView::spoken(const Fields& fields) {
  return QStringList{QString::number(fields.index), fields.value, fields.type, fields.target}.join(
      QStringLiteral(", "));
}

// A row is refilled as the list scrolls: it sends no name change of its own,
// the list's record events tell a reader what moved.
void RuleLineView::installAccessibility() {
  Accessibility::add<RuleLineView>([](QObject* object) -> QAccessibleInterface* {
    return new AccessibleText(static_cast<QWidget*>(object), [](const QWidget* w) {
      return spoken(static_cast<const RuleLineView*>(w)->fields());
    });
  });
}

void RuleLineView::setFields(Fields fields) {
  // A refill with the same fields costs neither a repaint nor the kept measurements.
  if (fields == fields_) return;
  fields_ = std::move(fields);
  *kept_ = {};
  update();
}

// The value has the largest font in the row, 13 against 12 and 11, so its height is the one that
// counts.
int RuleLineView::contentHeight() { return QFontMetrics(valueFont()).height(); }

// Compares with translated labels, so the target has to be in the current language; text for a
// skipped rule, for example, gets the link colour.
QColor RuleLineView::targetColor(const QString& target) {
  if (target == L::translate(QStringLiteral("拒绝访问"))) return Theme::danger();
  if (target == L::translate(QStringLiteral("直连"))) return Theme::good();
  return Theme::link();
}

void RuleLineView::paint(QPainter& p, const QRectF& box, const Fields& fields) {
  paintRow(p, box, fields, nullptr);
}

void RuleLineView::paintRow(QPainter& p, const QRectF& box, const Fields& fields, Kept* kept) {
  p.save();
  const auto draw = [&p](const QRectF& r, const QFont& font, const QColor& colour,
                         Qt::Alignment align, const QString& shown) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
  };
  // A field of the core's can be a megabyte long; eliding all of it would
  // shape all of it at every paint.
  const auto elided = [](const QString& s, const QFont& font, double width,
                          Qt::TextElideMode elide) {
    // A box too narrow for its columns can give a negative width, which is taken as zero.
    const int w = int(std::max(0.0, width));
    return QFontMetrics(font).elidedText(
        TextBounds::oneLineSource(s, elide, w, QFontMetricsF(font)), elide, w);
  };
  // A fixed column's text, elided once for a kept row.
  const auto column = [&](QString* keptText, const QString& s, const QFont& font, double width) {
    // Without a cache, as for paint(), the text is elided on each call. With one it is elided
    // once, which holds only because the callers pass a constant width.
    if (!keptText) return elided(s, font, width, Qt::ElideRight);
    if (keptText->isNull()) *keptText = elided(s, font, width, Qt::ElideRight);
    return *keptText;
  };
  double right = box.right();
  if (fields.chevron) {
    const double side = Paint::iconSide(kChevronPt);
    Paint::icon(p, QRectF(right - side, box.top(), side, box.height()),
                QStringLiteral("chevron.right"), kChevronPt, Theme::dim(), Icon::Weight::Medium);
    // Moves the target and type columns left, and so narrows the value, only in rows with a
    // chevron.
    right -= side + kChevronGap;
  }
  const QRectF target(right - kTargetWidth, box.top(), kTargetWidth, box.height());
  const QFont targetFont = Paint::font(12);
  draw(target, targetFont, targetColor(fields.target), Qt::AlignRight,
       column(kept ? &kept->target : nullptr, fields.target, targetFont, kTargetWidth));
  const QRectF type(target.left() - kTypeWidth, box.top(), kTypeWidth, box.height());
  const QFont typeFont = Paint::font(11);
  draw(type, typeFont, Theme::secondary(), Qt::AlignLeft,
       column(kept ? &kept->type : nullptr, fields.type, typeFont, kTypeWidth));
  const QRectF index(box.left(), box.top(), kIndexWidth, box.height());
  const QFont indexFont = Paint::font(12);
  draw(index, indexFont, Theme::secondary(), Qt::AlignLeft,
       elided(QString::number(fields.index), indexFont, kIndexWidth, Qt::ElideRight));
  // In a box from 0 to 400 without a chevron, the target starts at 310 and the type at 200, so the
  // value runs from 30 to 192, 162 wide.
  const QRectF value(index.right(), box.top(), type.left() - kMinGap - index.right(), box.height());
  const int valueWidth = int(std::max(0.0, value.width()));
  const QFont font = valueFont();
  // Bounded before it is isolated: isolating copies the text a character at
  // a time. A kept row measures its piece again only when the width outgrows it.
  TextBounds::MeasuredSource measured;
  TextBounds::MeasuredSource& source = kept ? kept->value : measured;
  if (!source.serves(valueWidth))
    source = TextBounds::measuredSource(fields.value, Qt::ElideMiddle, valueWidth,
                                        QFontMetricsF(font));
  // The bounded piece is still elided to the exact width at each paint, since one piece can serve
  // several widths.
  draw(value, font, Theme::text(), Qt::AlignLeft,
       QFontMetrics(font).elidedText(Format::isolated(source.text), Qt::ElideMiddle, valueWidth));
  p.restore();
}

QSize RuleLineView::sizeHint() const { return {400, contentHeight()}; }

void RuleLineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  paintRow(p, rect(), fields_, kept_.get());
}

void RuleLineView::changeEvent(QEvent* event) {
  // The kept texts were cut to fit the old font's metrics, so they cannot be reused after a font
  // change.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
    *kept_ = {};
  QWidget::changeEvent(event);
}
