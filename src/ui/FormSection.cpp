/*
 * Builds a form from an optional header, a painted card of rows and a footer. Rows of both kinds
 * go through add, which appends to rowList_ and dividers_ together, so the same index in both
 * lists means the same row; placeDividers relies on that. Hide and show rows through
 * setRowVisible, because a row's own setVisible leaves the dividers as they were.
 */
#include "ui/FormSection.h"

#include "base/Theme.h"
#include "ui/Dividers.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 40;
constexpr int kRowInset = 12;
constexpr double kRadius = 10;

// The fields' colours follow the theme; a palette that is already right is not set again.
void followTheme(QLineEdit* edit) {
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Text, Theme::text());
  pal.setColor(QPalette::PlaceholderText, Theme::faint());
  pal.setColor(QPalette::Highlight, Theme::accentSoft());
  pal.setColor(QPalette::HighlightedText, Theme::text());
  if (pal != edit->palette()) edit->setPalette(pal);
}

}  // namespace

// The card of the rows: the recessed fill of a form on the dialog surface.
class FormSection::Body : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    // The search is recursive, so it finds fields nested inside the rows. They take on a new theme
    // when the card repaints.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) followTheme(edit);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Paint::fill(p, rect(), kRadius, Theme::bg());
    Paint::stroke(p, rect(), kRadius, Theme::border());
  }
};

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
  // Made without a parent: the column is already installed on this widget, so adding the body
  // there gives it one.
  body_ = new Body;
  rows_ = new QVBoxLayout(body_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  column->addWidget(body_);
  footer_ = new QVBoxLayout;
  footer_->setContentsMargins(4, 0, 4, 0);
  footer_->setSpacing(6);
  column->addLayout(footer_);
}

QWidget* FormSection::headerText(const QString& text) {
  return new TextLabel(text, 12, QFont::Normal, Theme::secondary);
}

// The field has no parent yet, so the caller owns it until a row's layout takes it.
QLineEdit* FormSection::textField(const QString& placeholder, const QString& text, bool secure) {
  auto* edit = new QLineEdit(text);
  edit->setPlaceholderText(placeholder);
  edit->setFrame(false);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edit->setFont(Paint::font(13));
  edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  if (secure) edit->setEchoMode(QLineEdit::Password);
  followTheme(edit);
  edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return edit;
}

QWidget* FormSection::add(QWidget* row) {
  if (!rowList_.isEmpty()) {
    auto* divider = new CardDivider;
    dividers_.append(divider);
    rows_->addWidget(divider);
  } else {
    // The null stands for the first row's absent divider and keeps both lists the same length.
    dividers_.append(nullptr);
  }
  rowList_.append(row);
  rows_->addWidget(row);
  placeDividers();
  return row;
}

// Returns the row, not the control, since setRowVisible works on rows. With stretch the control
// takes the spare width; without it a spacer does, pushing the control to the right at its own
// size.
QWidget* FormSection::addRow(const QString& label, QWidget* control, bool stretch) {
  auto* row = new QWidget;
  row->setMinimumHeight(kRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowInset, 1, kRowInset, 1);
  line->setSpacing(12);
  line->addWidget(new TextLabel(label, 13, QFont::Normal, Theme::text));
  if (stretch) {
    line->addWidget(control, 1);
  } else {
    line->addStretch(1);
    line->addWidget(control, 0, Qt::AlignVCenter);
  }
  return add(row);
}

QWidget* FormSection::addWidgetRow(QWidget* content) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(kRowInset, 0, kRowInset, 0);
  line->addWidget(content);
  return add(row);
}

void FormSection::setRowVisible(QWidget* row, bool visible) {
  row->setVisible(visible);
  placeDividers();
}

void FormSection::placeDividers() {
  // A hairline above every shown row but the first shown one.
  bool first = true;
  for (qsizetype i = 0; i < rowList_.size(); ++i) {
    // isHidden is used because isVisible is also false while a parent is not shown yet. With rows
    // A, B, C and A hidden, B is the first shown and loses its divider, while C keeps its own.
    const bool shown = !rowList_[i]->isHidden();
    if (dividers_[i]) dividers_[i]->setVisible(shown && !first);
    if (shown) first = false;
  }
}
