#pragma once

#include "ui/text/TextFit.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// A row of segments in a track; shows the selection it is given and reports a
// tap on another segment through onSelect. It keeps no selection of its own.
// A reader meets it as a group of radio buttons named by what it chooses:
// give it that name (setAccessibleName) where it is built.
class Segmented : public QWidget {
  Q_OBJECT

 public:
  using Options = QList<QPair<QString, QString>>;  // key, label

  Segmented(Options options, const QString& selection, std::optional<double> segmentWidth,
            std::function<void(const QString&)> onSelect, QWidget* parent = nullptr);

  void setSelection(const QString& key);
  // New labels (a count in a label changed); the selection stays.
  void setOptions(Options options);
  QString selection() const { return selection_; }
  const Options& options() const { return options_; }
  // The rectangle of segment i, for clicks in tests.
  QRectF segmentRect(int index) const;

  // A label as it is drawn in a segment of the given width: a longer
  // translation shrinks a little before it is cut.
  static TextFit::Result fitLabel(const QString& label, double segmentWidth, bool selected);
  static void drawLabel(QPainter& p, const QRectF& segment, const QString& label, bool selected);

  // -1 or 1 for an arrow key, which moves the selection to a neighbouring
  // segment, as in a group of radio buttons; 0 for any other key.
  static int arrowStep(const QKeyEvent* event);

  // Chooses segment i as a click on it does (a reader's press).
  void choose(int index);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void selected(const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  Options options_;
  QString selection_;
  std::optional<double> segmentWidth_;
  std::function<void(const QString&)> onSelect_;
};
