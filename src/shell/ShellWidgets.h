#pragma once

#include "ui/paint/LineCache.h"
#include "ui/paint/Paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

// Small painted building blocks of the shell's views. They read their colours
// through Paint::Color each time they paint, so a switch of appearance or of
// the brand colour shows on the next repaint without rebuilding anything.

// One line of plain text, elided at the end when it does not fit. The text is
// measured once when it changes and the cut text kept for the width it was
// cut for: setting the same text again or repainting costs nothing, however
// long the text.
class TextLine : public QWidget {
  Q_OBJECT

 public:
  TextLine(double pt, QFont::Weight weight, Paint::Color colour, QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return text_; }
  void setColour(Paint::Color colour);
  void setFontSpec(double pt, QFont::Weight weight);
  void setUnderline(bool on);
  void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
  // Widest the line asks for; 0 means its text width.
  void setMaxWidth(int width);
  // Digits of equal width, so that a changing number keeps its width.
  void setTabularDigits(bool on);
  // Fills its box in this colour, which must be the one behind it: a text
  // redrawn every second (a rate) then repaints alone, not the card under it.
  void setBackground(Paint::Color colour);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The widest minimumSizeHint() asks for, whatever the text.
  int widestMinimumWidth() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  const QFont& font() const;
  void remeasure();
  int advance() const;
  const QString& shownAt(int width) const;

  QString text_;
  // Made once per size and weight: a font made anew looks its engine up again each
  // time it is measured or drawn, which a rate drawn every second repeats.
  mutable std::optional<QFont> font_;
  mutable std::optional<int> advance_;
  mutable std::optional<std::pair<int, QString>> elided_;
  // The tabular digits and the runs between them, shaped once: a rate drawn
  // every second then draws kept glyphs instead of shaping each digit again.
  mutable LineCache digits_;
  double pt_;
  QFont::Weight weight_;
  Paint::Color colour_;
  Paint::Color background_;
  bool underline_ = false;
  bool tabular_ = false;
  int maxWidth_ = 0;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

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
  void setFixedHint(QSize size);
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
