/*
 * Keeps a frameless line edit in the theme's colours by checking them at each paint, just before
 * QLineEdit draws, so a theme change needs only a repaint to show.
 */
#include "ui/ThemedLineEdit.h"

#include "base/Theme.h"
#include "ui/Paint.h"

namespace {

// Sets the colours when they changed: setting a palette relays the widget out.
void follow(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colours) {
  // Starts from the widget's current palette, so roles not listed keep their colours and do not
  // affect the comparison.
  QPalette pal = widget->palette();
  for (const auto& [role, colour] : colours) pal.setColor(role, colour);
  if (pal != widget->palette()) widget->setPalette(pal);
}

}  // namespace

ThemedLineEdit::ThemedLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setFrame(false);
  setFont(Paint::font(13));
  setAttribute(Qt::WA_MacShowFocusRect, false);
}

void ThemedLineEdit::paintEvent(QPaintEvent* event) {
  follow(this, {{QPalette::Base, Qt::transparent},
                {QPalette::Text, Theme::text()},
                {QPalette::PlaceholderText, Theme::faint()},
                {QPalette::Highlight, Theme::accentSoft()},
                {QPalette::HighlightedText, Theme::text()}});
  QLineEdit::paintEvent(event);
}
