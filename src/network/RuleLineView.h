#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// One row of a rule list: position, the matched value (cut in the middle),
// the rule type as stored, the target in its colour and, for an editable
// row, a trailing chevron. Painted by one function so that the long list of
// default rules draws its rows without a widget each.
class RuleLineView : public QWidget {
  Q_OBJECT

 public:
  struct Fields {
    int index = 0;   // 1-based, as shown
    QString value;
    QString type;    // untranslated
    QString target;  // already translated
    bool chevron = false;

    bool operator==(const Fields&) const = default;
  };

  explicit RuleLineView(Fields fields, QWidget* parent = nullptr);

  const Fields& fields() const { return fields_; }
  void setFields(Fields fields);

  // The height of the row's content, without its own padding.
  static int contentHeight();
  // Paints the row's content into `box`.
  static void paint(QPainter& p, const QRectF& box, const Fields& fields);
  // Theme.danger for the translated "拒绝访问", Theme.good for "直连",
  // Theme.link for anything else.
  static QColor targetColor(const QString& target);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Fields fields_;
};
