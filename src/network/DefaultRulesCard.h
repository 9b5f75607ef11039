#pragma once

#include "network/RuleLineView.h"

#include <QList>
#include <QWidget>

// The read-only card of the core's default rules: up to a few hundred rows,
// painted in one widget (only the rows in sight are drawn), with the note
// that more exist when the list was cut.
class DefaultRulesCard : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    RuleLineView::Fields fields;
    bool dimmed = false;  // a line the core skipped
  };

  explicit DefaultRulesCard(QWidget* parent = nullptr);

  // The rows to show and whether to add the note under them.
  void setRows(QList<Row> rows, bool cut);
  const QList<Row>& rows() const { return rows_; }
  bool cut() const { return cut_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static int rowHeight();
  static int noteHeight();
  int contentHeight() const;

  QList<Row> rows_;
  bool cut_ = false;
};
