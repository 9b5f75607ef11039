#pragma once

#include "ui/page/Headers.h"

// The round "headphones" button with the help text "联系客服" in the notices
// page header: it opens support (AppModel::openSupport), like the shop's.
class SupportIconButton : public ShopSupportButton {
 public:
  using ShopSupportButton::ShopSupportButton;
};
