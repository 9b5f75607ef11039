/*
 * Paints a bare page from a title that is translated once, on construction.
 */
#include "shell/PlaceholderPage.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/paint/Paint.h"

#include <QPainter>

PlaceholderPage::PlaceholderPage(const char* titleKey, QWidget* parent)
    : QWidget(parent), title_(L::translate(QString::fromUtf8(titleKey))) {
  setObjectName(QStringLiteral("PlaceholderPage"));
}

std::function<QWidget*()> PlaceholderPage::factory(const char* titleKey) {
  // The lambda keeps only the pointer, so titleKey must outlive the factory, as a string literal
  // does. Each call makes a new page without a parent.
  return [titleKey] { return new PlaceholderPage(titleKey); };
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Theme::bg());
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(Paint::font(24, QFont::DemiBold));
  p.setPen(Theme::text());
  p.drawText(QRectF(24, 16, width() - 48, 40), Qt::AlignLeft | Qt::AlignVCenter, title_);
}
