#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// The frame of a page whose feature is not part of this build yet: the page's
// title on the page background, and nothing else.
class PlaceholderPage : public QWidget {
  Q_OBJECT

 public:
  // titleKey is the untranslated title; it is translated where it is shown.
  explicit PlaceholderPage(const char* titleKey, QWidget* parent = nullptr);
  QString title() const { return title_; }

  // A factory for the model's page stack.
  static std::function<QWidget*()> factory(const char* titleKey);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString title_;
};
