/*
 * Assembles a form section as a column of optional header, rounded panel and footer. Rows reach
 * the panel only through add(), which hands them to DividedRows. The methods that add a row return
 * the widget they built, and that widget, not the control inside it, is what setRowVisible takes.
 * Header and footer are inset by 4 from the card's edges, row content by 12.
 */
#include "ui/dialogs/FormSection.h"

#include "base/Theme.h"
#include "ui/controls/ThemedLineEdit.h"
#include "ui/paint/RoundedPanel.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 40;
constexpr int kRowInset = 12;
constexpr double kRadius = 10;

}  // namespace

FormSection::FormSection(QWidget* header, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (header) {
    auto* headerBox = new QHBoxLayout;
    headerBox->setContentsMargins(4, 0, 4, 6);
    headerBox->addWidget(header);
    column->addLayout(headerBox);
  }
  // The recessed fill of a form on the dialog surface.
  body_ = new RoundedPanel(kRadius, Theme::bg, Theme::border);
  auto* rows = new QVBoxLayout(body_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows_ = std::make_unique<DividedRows>(rows);
  column->addWidget(body_);
  footer_ = new QVBoxLayout;
  footer_->setContentsMargins(4, 0, 4, 0);
  footer_->setSpacing(6);
  column->addLayout(footer_);
}

QWidget* FormSection::headerText(const QString& text) {
  return new TextLabel(text, 12, QFont::Normal, Theme::secondary);
}

QLineEdit* FormSection::textField(const QString& placeholder, const QString& text, bool secure) {
  auto* edit = new ThemedLineEdit(text);
  // The row's label names it to a reader (addRow); Qt reads the
  // placeholder as its description.
  edit->setPlaceholderText(placeholder);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (secure) edit->setEchoMode(QLineEdit::Password);
  edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return edit;
}

QWidget* FormSection::add(QWidget* row) {
  rows_->add(row);
  return row;
}

QWidget* FormSection::addRow(const QString& label, QWidget* control, bool stretch) {
  auto* row = new QWidget;
  // A minimum, not a fixed height: a taller control grows the row, and at 40 the margins of 1
  // above and below leave the control 38.
  row->setMinimumHeight(kRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowInset, 1, kRowInset, 1);
  line->setSpacing(12);
  line->addWidget(new TextLabel(label, 13, QFont::Normal, Theme::text));
  // A reader hears the control by its label, not by its value or example.
  if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
  // With stretch the control gets the width left after the label; without it the empty stretch
  // takes that width and pushes the control, at its own size, to the right end.
  if (stretch) {
    line->addWidget(control, 1);
  } else {
    line->addStretch(1);
    line->addWidget(control, 0, Qt::AlignVCenter);
  }
  return add(row);
}

// Unlike addRow, this sets no minimum height, vertical margin or accessible name, so the content
// must bring what it needs of these.
QWidget* FormSection::addWidgetRow(QWidget* content) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowInset, 0, kRowInset, 0);
  line->addWidget(content);
  return add(row);
}

void FormSection::setRowVisible(QWidget* row, bool visible) {
  rows_->setRowVisible(row, visible);
}
