/*
 * Uses the widget's own visibility as the record of whether an error is set.
 */
#include "wallet/ErrorLine.h"

#include "base/Theme.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

ErrorLine::ErrorLine(int top, int bottom, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, top, 0, bottom);
  layout->setSpacing(0);
  label_ = new TextLabel(QString(), 12, QFont::Normal, Theme::danger);
  label_->setMode(TextLabel::Mode::wrap);
  layout->addWidget(label_);
  setVisible(false);
}

void ErrorLine::set(const std::optional<QString>& error) {
  label_->setText(error.value_or(QString()));
  setVisible(error.has_value());
}

QString ErrorLine::text() const {
  // isHidden() reports the explicit flag, so the text reads correctly even before the dialog
  // itself is on screen.
  return isHidden() ? QString() : label_->text();
}
