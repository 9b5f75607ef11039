/*
 * Paints two rounded picture tiles that fall back to a drawn mark when their image is null.
 * LogoView reads the model at each paint and repaints on two of its signals, while FlagView looks
 * its picture up once, in the constructor, and keeps it. Both set a rounded clip before
 * drawFilled, which may draw past the tile.
 */
#include "ui/controls/LogoView.h"

#include "base/Flags.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "ui/paint/Paint.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// Draws `image` over `rect` scaled to fill, keeping its aspect ratio; the
// painter's clip cuts what overflows.
void drawFilled(QPainter& p, const QRectF& rect, const QImage& image) {
  // A 200 x 100 image in a 40 x 40 tile at the origin becomes 80 x 40 placed at x = -20, so 20 is
  // cut off on either side.
  const QSizeF scaled = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target(rect.center().x() - scaled.width() / 2, rect.center().y() - scaled.height() / 2,
                      scaled.width(), scaled.height());
  p.drawImage(target, image);
}

}  // namespace

LogoView::LogoView(AppModel& m, double size, QWidget* parent) : QWidget(parent), m_(&m), size_(size) {
  const int side = int(std::lround(size));
  setFixedSize(side, side);
  connect(&m, &AppModel::logoChanged, this, qOverload<>(&QWidget::update));
  connect(&m, &AppModel::helloChanged, this, qOverload<>(&QWidget::update));
}

QString LogoView::fallbackMark() const {
  // The QPointer turns null once the model is destroyed, which this view may outlive.
  if (!m_) return QString();
  const QString name = m_->appName();
  if (name.isEmpty()) return QString();
  // A grapheme can span several UTF-16 units, such as a surrogate pair or a letter with combining
  // marks; cutting at its boundary keeps it whole.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = finder.toNextBoundary();
  return name.left(end > 0 ? end : 1);
}

void LogoView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = rect();
  p.setClipPath(Paint::rounded(r, size_ * 0.24));
  if (m_ && !m_->logo().isNull()) {
    drawFilled(p, r, m_->logo());
    return;
  }
  p.fillRect(r, Theme::cta());
  p.setPen(Theme::onCta());
  p.setFont(Paint::font(size_ * 0.5, QFont::Bold));
  p.drawText(r, Qt::AlignCenter, fallbackMark());
}

FlagView::FlagView(const std::optional<QString>& region, double width, double height, QWidget* parent)
    : QWidget(parent) {
  setFixedSize(int(std::lround(width)), int(std::lround(height)));
  if (std::optional<QImage> image = Flags::image(region)) image_ = *image;
}

void FlagView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF r = rect();
  if (image_.isNull()) {
    Paint::fill(p, r, 3, Theme::accentSoft());
    Paint::icon(p, r, QStringLiteral("globe"), height() * 0.62 / 1.15, Theme::secondary());
    return;
  }
  p.save();
  p.setClipPath(Paint::rounded(r, 3));
  drawFilled(p, r, image_);
  // Ends the clip, so that it does not trim the outline drawn next.
  p.restore();
  Paint::stroke(p, r, 3, QColor(0, 0, 0, int(std::lround(0.13 * 255))), 0.5);
}
