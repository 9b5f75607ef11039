#pragma once

#include <QWidget>

#include <optional>

class AppModel;
class TextLine;
class TextLabel;

// The splash: logo, name, a spinning indicator with a note, and an optional
// detail and hint. The texts come translated from the caller.
class SplashView : public QWidget {
  Q_OBJECT

 public:
  SplashView(AppModel& m, QString note, std::optional<QString> detail = std::nullopt,
             std::optional<QString> hint = std::nullopt, QWidget* parent = nullptr);

  void set(QString note, std::optional<QString> detail, std::optional<QString> hint);
  QString note() const { return note_; }
  std::optional<QString> detail() const { return detail_; }
  std::optional<QString> hint() const { return hint_; }
  bool detailShown() const;
  bool hintShown() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void refresh();

  AppModel& m_;
  QString note_;
  std::optional<QString> detail_;
  std::optional<QString> hint_;
  QWidget* logo_;
  TextLine* name_;
  QWidget* spinner_;
  TextLine* noteLine_;
  TextLabel* detailLine_;
  TextLabel* hintLine_;
};
