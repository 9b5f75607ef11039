#pragma once

#include <QAbstractButton>

#include <functional>

// A round 38-point button with an icon of the icon set, a tooltip and an
// optional badge dot; a click runs the action.
class IconCircleButton : public QAbstractButton {
  Q_OBJECT

 public:
  IconCircleButton(const QString& icon, const QString& help, bool dot, std::function<void()> action,
                   QWidget* parent = nullptr);

  QString iconName() const { return icon_; }
  bool dot() const { return dot_; }
  void setDot(bool dot);
  // The tooltip, which also names the button to a reader.
  void setHelp(const QString& help);
  QString help() const { return help_; }
  // A help text read again each time the button is drawn (a fixed text of a
  // control, which follows the active language).
  void setHelpSource(std::function<QString()> source);
  bool hovered() const { return hover_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QString icon_;
  bool dot_;
  bool hover_ = false;
  std::function<QString()> helpSource_;
  QString help_;
  bool helpSet_ = false;
};
