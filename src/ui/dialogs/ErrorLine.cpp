#include "ui/dialogs/ErrorLine.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

TextLabel* ErrorLine::newText() {
  auto* label = new TextLabel(QString(), 12, QFont::Normal, Theme::danger);
  label->setMode(TextLabel::Mode::wrap);
  Accessibility::setLive(label);
  return label;
}

ErrorLine::ErrorLine(int top, int bottom, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, top, 0, bottom);
  layout->setSpacing(0);
  label_ = newText();
  layout->addWidget(label_);
  setVisible(false);
}

void ErrorLine::set(const std::optional<QString>& error) {
  // A new text, or the line appearing, is heard by itself; the same text
  // shown again is a new outcome all the same. Within one turn the line is
  // read out once.
  const bool again = error && !isHidden() && label_->text() == *error;
  // In sight first: a text that changes in sight is heard.
  setVisible(error.has_value());
  label_->setText(error.value_or(QString()));
  if (again) Accessibility::announce(label_);
}

QString ErrorLine::text() const {
  return isHidden() ? QString() : label_->text();
}
