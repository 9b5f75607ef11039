#pragma once

#include "ui/rows/DividedRows.h"

#include <QWidget>

#include <memory>

class QLineEdit;
class QVBoxLayout;

// One section of a grouped form in a dialog: an optional header row, a
// rounded card of rows separated by hairlines, and a footer under the card.
// A labelled row puts its label at the left and its control at the right end;
// a hidden row takes its hairline along.
class FormSection : public QWidget {
  Q_OBJECT

 public:
  // header: the row above the card (FormSection::headerText for a plain one),
  // or none.
  explicit FormSection(QWidget* header = nullptr, QWidget* parent = nullptr);

  // Adds a row of a label and a control; `stretch` lets the control take the
  // width the label leaves (text fields), else it keeps its own width. The
  // label names the control to a reader unless it has a name already.
  QWidget* addRow(const QString& label, QWidget* control, bool stretch = false);
  // Adds a row of any content across the card.
  QWidget* addWidgetRow(QWidget* content);
  void setRowVisible(QWidget* row, bool visible);

  // Widgets under the card, 6 apart (notes, the error line); each brings the
  // space above it that it needs.
  QVBoxLayout* footer() const { return footer_; }

  // The plain header: 12-point secondary text.
  static QWidget* headerText(const QString& text);
  // The text field of a form row: no box of its own (the card is the box),
  // 13-point text aligned right, the placeholder in the faint colour; its
  // placeholder is what a reader hears after the row's label.
  static QLineEdit* textField(const QString& placeholder, const QString& text, bool secure = false);

 private:
  QWidget* add(QWidget* row);

  QWidget* body_;
  std::unique_ptr<DividedRows> rows_;
  QVBoxLayout* footer_;
};
