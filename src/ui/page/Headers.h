#pragma once

#include "ui/controls/IconCircleButton.h"

#include <QWidget>

#include <optional>

class AppModel;
class IconCircleButton;
class TextLabel;

// The round buttons of the headers. Their help texts are the controls' own and
// follow the active language each time they are drawn.
namespace HeaderButtons {
// "chevron.left", "返回": AppModel::back.
IconCircleButton* back(AppModel& m);
// "headphones", "联系客服": AppModel::openSupport.
IconCircleButton* support(AppModel& m);
// "xmark", "关闭": runs close.
IconCircleButton* close(std::function<void()> close);
}  // namespace HeaderButtons

// The round headphones button that opens support (shop and store headers).
class ShopSupportButton : public IconCircleButton {
  Q_OBJECT

 public:
  explicit ShopSupportButton(AppModel& m, QWidget* parent = nullptr);
};

// The header row of a sub-page: back button, 24-point title and the trailing
// view at the right end; 16 of space below.
class SubPageHeader : public QWidget {
  Q_OBJECT

 public:
  SubPageHeader(AppModel& m, const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  TextLabel* titleLabel() const { return title_; }

 private:
  TextLabel* title_;
};

// The header of a top-level page: 24-point title, the trailing view and, when
// asked, the support button; 16 of space below.
class LookPageHeader : public QWidget {
  Q_OBJECT

 public:
  LookPageHeader(AppModel& m, const QString& title, bool support, QWidget* trailing = nullptr,
                 QWidget* parent = nullptr);

  IconCircleButton* supportButton() const { return support_; }

 private:
  IconCircleButton* support_ = nullptr;
};

// The header of a row-style sub-page: back button, title with an optional
// subtitle under it, the trailing view and, when asked, the support button.
class LookSubHeader : public QWidget {
  Q_OBJECT

 public:
  LookSubHeader(AppModel& m, const QString& title, const std::optional<QString>& subtitle, bool support,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);

  IconCircleButton* backButton() const { return back_; }
  IconCircleButton* supportButton() const { return support_; }
  TextLabel* subtitleLabel() const { return subtitle_; }

 private:
  IconCircleButton* back_;
  IconCircleButton* support_ = nullptr;
  TextLabel* subtitle_ = nullptr;
};

