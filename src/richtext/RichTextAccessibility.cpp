/*
 * Registers a maker for each of the two panel text widgets; both wrap the widget in an
 * AccessibleText whose callback takes the words from the widget itself.
 */
#include "richtext/RichTextAccessibility.h"

#include "base/TextBounds.h"
#include "richtext/HTML.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "ui/access/Accessibility.h"
#include "ui/access/AccessibleText.h"

namespace {

// The cast holds because install() pairs this maker with HTMLBlockView alone. Capping comes before
// HTML::plain, so the conversion is bounded too.
QAccessibleInterface* block(QObject* object) {
  return new AccessibleText(static_cast<QWidget*>(object), [](const QWidget* w) {
    // A fragment of a megabyte shows a bounded start; the reader gets the same.
    return HTML::plain(TextBounds::capped(static_cast<const HTMLBlockView*>(w)->html()));
  });
}

QAccessibleInterface* inlineText(QObject* object) {
  return new AccessibleText(static_cast<QWidget*>(object), [](const QWidget* w) {
    return static_cast<const HTMLInlineText*>(w)->shownText();
  });
}

}  // namespace

namespace RichTextAccessibility {

void install() {
  Accessibility::add<HTMLBlockView>(&block);
  Accessibility::add<HTMLInlineText>(&inlineText);
}

}  // namespace RichTextAccessibility
