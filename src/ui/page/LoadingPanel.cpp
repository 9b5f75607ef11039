/*
 * Keeps a spinner box and a content box in one column and shows one of them at a time. setReady()
 * swaps them, and ready() reads the state back from the content box.
 */
#include "ui/page/LoadingPanel.h"

#include "ui/controls/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

LoadingPanel::LoadingPanel(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  spinner_ = new QWidget;
  auto* spinnerBox = new QHBoxLayout(spinner_);
  spinnerBox->setContentsMargins(40, 40, 40, 40);
  spinnerBox->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
  outer->addWidget(spinner_);
  content_ = new QWidget;
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  outer->addWidget(content_);
  setReady(false);
}

void LoadingPanel::setReady(bool ready) {
  spinner_->setVisible(!ready);
  content_->setVisible(ready);
}

// isHidden() reflects the panel's own choice even while its window is not shown; isVisible() would
// not.
bool LoadingPanel::ready() const { return !content_->isHidden(); }
