#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;

// The service logo in a square with rounded corners (radius 0.24 × the side);
// without a logo, the accent colour with the first character of the service
// name. Follows the model when the logo or the name changes.
class LogoView : public QWidget {
  Q_OBJECT

 public:
  LogoView(AppModel& m, double size, QWidget* parent = nullptr);

  // The character drawn while there is no logo (empty for an empty name).
  QString fallbackMark() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<AppModel> m_;
  double size_;
};

// A country flag tile, or the globe tile when there is no picture for the code.
class FlagView : public QWidget {
  Q_OBJECT

 public:
  FlagView(const std::optional<QString>& region, double width, double height, QWidget* parent = nullptr);

  bool hasPicture() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};
