#pragma once

#include "model/AppModel.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DialogHost;
class ToastPanel;

// The whole content of the main window: the splash, the sign-in screen or the
// main view by phase, the dialog host over it and the toast panel over both.
class RootView : public QWidget {
  Q_OBJECT

 public:
  explicit RootView(AppModel& m, QWidget* parent = nullptr);

  QWidget* phaseContent() const { return content_; }
  DialogHost* dialogHost() const { return dialogs_; }
  ToastPanel* toastPanel() const { return toast_; }

  QSize minimumSizeHint() const override { return {760, 560}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void refresh();
  void retranslate();
  void focusContent();
  void coverForReader();

  AppModel& m_;
  QPointer<QWidget> content_;
  std::optional<AppModel::Phase::Kind> shownKind_;
  DialogHost* dialogs_;
  ToastPanel* toast_;
  bool coveredForReader_ = false;
};
