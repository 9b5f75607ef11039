/*
 * A line edit that refreshes its palette from the theme just before Qt paints it.
 */
#include "ui/controls/ThemedLineEdit.h"

#include "base/Theme.h"
#include "ui/paint/Paint.h"
#include "ui/paint/ThemePalette.h"

ThemedLineEdit::ThemedLineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setFrame(false);
  setFont(Paint::font(13));
  setAttribute(Qt::WA_MacShowFocusRect, false);
}

void ThemedLineEdit::paintEvent(QPaintEvent* event) {
  // Must come before the base paint, which draws with these palette colours; the transparent base
  // lets the box behind show.
  ThemePalette::follow(this, {{QPalette::Base, Qt::transparent},
                              {QPalette::Text, Theme::text()},
                              {QPalette::PlaceholderText, Theme::faint()},
                              {QPalette::Highlight, Theme::selection()},
                              {QPalette::HighlightedText, Theme::text()}});
  QLineEdit::paintEvent(event);
}
