/*
 * Builds small text blocks, each a label inside a margin-only layout. The subclasses differ just
 * in the label they create and the space they pass; the shared constructor takes the label in and
 * derives the block's size policy from it. That policy is read once, so a label must have its mode
 * set before it is handed over.
 */
#include "ui/text/TextParts.h"

#include "base/Theme.h"
#include "ui/access/Accessibility.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

#include <cmath>

TextBlock::TextBlock(TextLabel* label, int left, int bottom, QWidget* parent)
    : TextBlock(label, QMargins(left, 0, 0, bottom), parent) {}

TextBlock::TextBlock(TextLabel* label, const QMargins& space, QWidget* parent) : QWidget(parent), label_(label) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(space);
  box->setSpacing(0);
  box->addWidget(label_);
  // A label whose height follows its width passes that on to the block, with a vertical policy
  // that lets it grow; other labels keep the block at its hinted height.
  QSizePolicy sp(QSizePolicy::Preferred, label_->hasHeightForWidth() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  sp.setHeightForWidth(label_->hasHeightForWidth());
  setSizePolicy(sp);
}

QString TextBlock::text() const { return label_->text(); }

SectionHeading::SectionHeading(const QString& text, QWidget* parent)
    : TextBlock(new TextLabel(text, 13, QFont::DemiBold, Theme::secondary), 2, 10, parent) {}

ShopDialogTitle::ShopDialogTitle(const QString& text, QWidget* parent)
    : TextBlock(Accessibility::heading(new TextLabel(text, 17, QFont::DemiBold, Theme::text)), 0, 10, parent) {}

namespace {
TextLabel* footnoteLabel(const QString& text) {
  auto* label = new TextLabel(text, 12, QFont::Normal, Theme::secondary);
  // Wrapping is switched on before the label reaches TextBlock, which asks for its
  // height-for-width during construction.
  label->setMode(TextLabel::Mode::wrap);
  return label;
}

TextLabel* bodyLabel(const QString& text) {
  auto* label = new TextLabel(text, 13, QFont::Normal, Theme::secondary);
  label->setMode(TextLabel::Mode::wrap);
  label->setLineSpacing(3);
  return label;
}
}  // namespace

// The margin is whole pixels, so a fractional bottom is rounded to the nearest: 17.5 becomes 18.
ShopDialogBody::ShopDialogBody(const QString& text, double bottom, QWidget* parent)
    : TextBlock(bodyLabel(text), 0, int(std::lround(bottom)), parent) {}

ShopFieldLabel::ShopFieldLabel(const QString& text, QWidget* parent)
    : TextBlock(new TextLabel(text, 13, QFont::Normal, Theme::secondary), 0, 8, parent) {}

PageFootnote::PageFootnote(const QString& text, int top, QWidget* parent)
    : TextBlock(footnoteLabel(text), QMargins(2, top, 0, 0), parent) {}
