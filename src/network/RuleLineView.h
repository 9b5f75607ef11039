#pragma once

#include <QString>
#include <QWidget>

#include <memory>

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
  ~RuleLineView() override;

  const Fields& fields() const { return fields_; }
  void setFields(Fields fields);

  // The height of the row's content, without its own padding.
  static int contentHeight();
  // Paints the row's content into `box`.
  static void paint(QPainter& p, const QRectF& box, const Fields& fields);
  // Theme.danger for the translated "拒绝访问", Theme.good for "直连",
  // Theme.link for anything else.
  static QColor targetColor(const QString& target);
  // The row as a reader hears it: the fields in the order they are drawn.
  static QString spoken(const Fields& fields);
  // Registers what a reader reads of a row: its text, which also names the
  // row's button on the rules page.
  static void installAccessibility();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // What a row keeps of its drawn fields between paints: the type and
  // target columns have fixed widths, so their elided texts stay; the value's
  // measured piece serves the nearby widths of a window being resized.
  struct Kept;
  static void paintRow(QPainter& p, const QRectF& box, const Fields& fields, Kept* kept);

  Fields fields_;
  std::unique_ptr<Kept> kept_;
};
