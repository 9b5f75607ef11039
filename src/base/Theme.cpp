#include "base/Theme.h"

#include "base/Hex.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Theme {
namespace {

std::atomic<bool> gDark{false};
std::optional<QColor> gBrand;

QColor rgb(quint32 value, double alpha = 1.0) {
  QColor colour(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF));
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

Dyn dyn(quint32 dark, quint32 light, double alphaLight = 1.0) {
  return Dyn{rgb(dark), rgb(light, alphaLight)};
}

// Palette values, built once.
const Dyn& bgValue() {
  static const Dyn v = dyn(0x181D23, 0xF2F3F5);
  return v;
}
const Dyn& surfaceValue() {
  static const Dyn v = dyn(0x222830, 0xFCFCFD);
  return v;
}
const Dyn& meterNeutralValue() {
  static const Dyn v = dyn(0x88919B, 0x637D98);
  return v;
}
const Dyn& accentSoftValue() {
  static const Dyn v = dyn(0x1D242C, 0xF0F3F6);
  return v;
}
const Dyn& linkValue() {
  static const Dyn v = dyn(0x88919B, 0x516B85);
  return v;
}

// Spaces (any Unicode blank) and tabs; line breaks are not blanks.
bool isBlank(QChar c) {
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Relative luminance as WCAG 2.0 defines it.
double luminance(const QColor& colour) {
  if (!colour.isValid()) return 0.0;
  const QColor c = colour.toRgb();
  auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(double a, double b) {
  const double lighter = std::max(a, b);
  const double darker = std::min(a, b);
  return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace

double contrast(const QColor& a, const QColor& b) { return contrast(luminance(a), luminance(b)); }

void setDark(bool dark) {
  gDark.store(dark, std::memory_order_relaxed);
}
bool isDark() {
  return gDark.load(std::memory_order_relaxed);
}

QColor bg() {
  return bgValue().resolve();
}
QColor surface() {
  return surfaceValue().resolve();
}
QColor surfaceTint() {
  static const Dyn v = dyn(0x1F252C, 0xF8F9FA);
  return v.resolve();
}
QColor text() {
  static const Dyn v = dyn(0xE7EBF0, 0x272E36);
  return v.resolve();
}
QColor secondary() {
  static const Dyn v = dyn(0xA2ACB7, 0x65707D);
  return v.resolve();
}
// Placeholders, often a field's only label, and hints are text: 4.5:1 on
// every fill they stand on. The light #8B97A2 and dark #7C8691 reached 2.91
// and 4.01 in a field; in the light appearance no grey lighter than the
// secondary text is readable there.
QColor faint() {
  static const Dyn v = dyn(0x858F99, 0x65707D);
  return v.resolve();
}
// The faint grey as it was before placeholders needed 4.5:1: in the light
// appearance Theme::faint is now the secondary grey, and a disabled text in
// it would read as an enabled one.
QColor dim() {
  static const Dyn v = dyn(0x7C8691, 0x8B97A2);
  return v.resolve();
}
QColor border() {
  static const Dyn v = dyn(0x343D48, 0xE4E7EB);
  return v.resolve();
}
QColor cardBorder() {
  static const Dyn v = dyn(0x343D48, 0xE4E7EB, 189.0 / 255.0);
  return v.resolve();
}
QColor controlBorder() {
  static const Dyn v = dyn(0x647283, 0x868C99);
  return v.resolve();
}
QColor markBorder() {
  static const Dyn v = dyn(0x4A5461, 0xD8DADE);
  return v.resolve();
}
QColor accentSoft() {
  return accentSoftValue().resolve();
}
// Theme::accentSoft, the selection before, read at 1.09:1 (light) and
// 1.05:1 (dark) on a field: a selection could not be seen.
QColor selection() {
  static const Dyn v = dyn(0x3B506C, 0xB4C8DE);
  return v.resolve();
}
QColor good() {
  static const Dyn v = dyn(0x8DC4AB, 0x34765F);
  return v.resolve();
}
QColor online() {
  static const Dyn v = dyn(0x34D399, 0x22C55E);
  return v.resolve();
}
QColor danger() {
  static const Dyn v = dyn(0xEF9F98, 0xB94942);
  return v.resolve();
}
// Light #B26A00 read at 4.13:1 on a card.
QColor warning() {
  static const Dyn v = dyn(0xE3A44A, 0xA16000);
  return v.resolve();
}
QColor link() {
  return linkValue().resolve();
}
// On Theme::border the link reads at 3.45:1 (dark) and 4.46:1 (light).
QColor softInk() {
  static const Dyn v = dyn(0x9FA7AF, 0x516A84);
  return v.resolve();
}
QColor meterNeutral() {
  return meterNeutralValue().resolve();
}

QColor onCta() {
  return QColor(Qt::white);
}
QColor iconBg() {
  return accentSoft();
}
QColor iconInk() {
  return link();
}

QColor cta() {
  return gBrand ? *gBrand : rgb(0x2D3946);
}

namespace {
// The light variant of the fixed accent, for the dark appearance.
constexpr quint32 kPrimaryOnDark = 0xC7D2DE;
bool lightPrimary() { return !gBrand && isDark(); }
}  // namespace

QColor primary() {
  return lightPrimary() ? rgb(kPrimaryOnDark) : cta();
}
QColor onPrimary() {
  return lightPrimary() ? rgb(0x1A2027) : onCta();
}
QColor focusRing() {
  return primary();
}

Dyn powerRingDyn() {
  if (gBrand) return Dyn{rgb(0xA2ACB7), *gBrand};
  return dyn(0xA2ACB7, 0x2D3946);
}
QColor powerRing() {
  return powerRingDyn().resolve();
}

Dyn meterDyn() {
  const Dyn& neutral = meterNeutralValue();
  if (!gBrand) return neutral;
  const QColor b = *gBrand;
  const Dyn& back = bgValue();
  const Dyn& surf = surfaceValue();
  return Dyn{meterUsable(b, back.dark, surf.dark) ? b : neutral.dark,
             meterUsable(b, back.light, surf.light) ? b : neutral.light};
}
QColor meter() {
  return meterDyn().resolve();
}

Dyn bgDyn() {
  return bgValue();
}
Dyn surfaceDyn() {
  return surfaceValue();
}
Dyn meterNeutralDyn() {
  return meterNeutralValue();
}

std::optional<QColor> brand() {
  return gBrand;
}
void setBrand(const std::optional<QColor>& colour) {
  gBrand = colour;
}

std::optional<QColor> parse(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  qsizetype begin = 0;
  qsizetype end = text->size();
  while (begin < end && isBlank(text->at(begin))) ++begin;
  while (end > begin && isBlank(text->at(end - 1))) --end;
  QStringView rest = QStringView(*text).mid(begin, end - begin);
  if (rest.isEmpty()) return std::nullopt;
  if (rest.front() == QLatin1Char('#')) rest = rest.mid(1);
  if (rest.size() != 6) return std::nullopt;
  quint32 value = 0;
  for (QChar c : rest) {
    const int digit = Hex::digit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<quint32>(digit);
  }
  return rgb(value);
}

bool meterUsable(const QColor& brandColour, const QColor& background, const QColor& surfaceColour) {
  if (!brandColour.isValid()) return false;
  const QColor c = brandColour.toRgb();
  const double r = c.redF();
  const double g = c.greenF();
  const double b = c.blueF();
  const double high = std::max({r, g, b});
  const double low = std::min({r, g, b});
  const double chroma = high - low;
  const double lum = luminance(c);
  if (chroma < 0.15 || lum < 0.1) return false;
  if (high > 0 && chroma > 0 && chroma / high >= 0.3) {
    double sector = 0;
    if (high == r)
      sector = std::fmod((g - b) / chroma, 6.0);
    else if (high == g)
      sector = (b - r) / chroma + 2;
    else
      sector = (r - g) / chroma + 4;
    double hue = sector * 60;
    if (hue < 0) hue += 360;
    if (hue < 40 || hue > 330) return false;
  }
  if (contrast(lum, luminance(background)) < 1.8) return false;
  if (contrast(lum, luminance(surfaceColour)) < 1.8) return false;
  return true;
}

}  // namespace Theme
