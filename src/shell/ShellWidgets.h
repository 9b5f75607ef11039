#pragma once

#include "ui/text/TextLine.h"
#include "ui/paint/Paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

// Small painted building blocks of the shell's views. They read their colours
// through Paint::Color each time they paint, so a switch of appearance or of
// the brand colour shows on the next repaint without rebuilding anything.

// A filled rectangle: dividers, rules and dots.
class FillRect : public QWidget {
 public:
  FillRect(Paint::Color colour, QWidget* parent = nullptr, double radius = 0);
  void setColour(Paint::Color colour);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Paint::Color colour_;
  double radius_;
};

// A button that draws itself through a callback and tracks the pointer.
class PaintedButton : public QAbstractButton {
 public:
  using Painter = std::function<void(QPainter&, const PaintedButton&)>;
  PaintedButton(Painter painter, QSize size, QWidget* parent = nullptr);

  bool hovered() const { return hover_; }
  QSize sizeHint() const override { return hint_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  Painter painter_;
  QSize hint_;
  bool hover_ = false;
};

// Doubles "&" so that a menu shows names from the core as they are.
QString menuText(const QString& text);

// The connect-or-disconnect label of the menus and the power button: "断开"
// while connected, else "连接" in its action role (English "Connect", not the
// connect page's title "Connection").
QString toggleConnectTitle(bool connected);

// A country flag tile; a globe on a soft tile when no picture exists.
class FlagTile : public QWidget {
 public:
  FlagTile(QSize size, QWidget* parent = nullptr);
  void setRegion(const std::optional<QString>& region);
  static void paintFlag(QPainter& p, const QRectF& box, const std::optional<QString>& region);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::optional<QString> region_;
};

// The rule and global picker: a track of segments, the selected one raised.
// It keeps no selection of its own; a tap on another segment reports its key.
// While the mode changes it is busy (Busy.h): it keeps the keyboard focus.
class ModePicker : public QWidget {
  Q_OBJECT

 public:
  struct Option {
    QString key;
    QString label;
    bool operator==(const Option&) const = default;
  };
  ModePicker(QList<Option> options, double segmentWidth, std::function<void(QString)> onSelect,
             QWidget* parent = nullptr);
  void setOptions(QList<Option> options);
  void setSelection(const QString& key);
  QString selection() const { return selection_; }
  const QList<Option>& options() const { return options_; }
  // The rectangle of segment i.
  QRectF segmentRect(int index) const;
  // Taps the segment of a key, as a click would.
  void tap(const QString& key);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  QList<Option> options_;
  double segmentWidth_;
  std::function<void(QString)> onSelect_;
  QString selection_;
};


class AppModel;

// The service logo in a rounded square, or the first letter of the name on
// the accent colour while the provider's logo has not arrived.
class LogoTile : public QWidget {
 public:
  LogoTile(AppModel& m, double size, QWidget* parent = nullptr);
  static void paintLogo(QPainter& p, const QRectF& box, const QImage& logo, const QString& name);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  AppModel& m_;
};
