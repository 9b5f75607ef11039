#include "ui/lists/ListFrame.h"

#include "base/L.h"
#include "base/Theme.h"
#include "ui/layout/ContentSlot.h"
#include "ui/page/TabStops.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QVBoxLayout>

namespace {

QVBoxLayout* stack(QWidget* owner) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

ListFrame::ListFrame(QWidget* list, Count count, MakePanel make, QWidget* parent)
    : QWidget(parent), make_(std::move(make)) {
  // No holder around the count line and the list: a grid shows its first
  // cells once every layout above it has placed it, one turn of the event
  // loop for each.
  column_ = stack(this);
  slot_ = new ContentSlot;
  column_->addWidget(slot_);
  if (count == Count::line) {
    count_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
    countLine_ = Forms::padded(count_, {2, 0, 0, 12});
    column_->addWidget(countLine_);
  }
  column_->addWidget(list);
  list_ = list;
  showListParts(false);
}

void ListFrame::showListParts(bool shown) {
  if (countLine_) countLine_->setVisible(shown);
  list_->setVisible(shown);
}

ListFrame::Panel ListFrame::panelFor(const Panels& panels, const Outcome& outcome) {
  const auto shown = [](const char* key) { return L::translate(QString::fromUtf8(key)); };
  const QString warning = QStringLiteral("exclamationmark.triangle");
  if (outcome.tooLarge) {
    return {warning, shown(panels.tooLarge), shown(panels.tooLargeText), std::nullopt};
  }
  const bool loaded = outcome.loaded;
  if (!loaded && outcome.error)
    return {warning, shown(panels.failed), *outcome.error, L::translate("重试")};
  const QString icon = QString::fromLatin1(panels.icon);
  if (!loaded) return {icon, shown(panels.loading), L::translate("请稍候。"), std::nullopt};
  return {icon, shown(panels.empty), shown(panels.emptyText), std::nullopt};
}

void ListFrame::showPanel(const Panel& panel) {
  const QString kind = panel.title + QLatin1Char('\n') + panel.text;
  if (kind_ == kind) return;
  kind_ = kind;
  listShown_ = false;
  showListParts(false);
  slot_->setView(make_(panel));
}

void ListFrame::showList(const QString& count) {
  if (!listShown_) {
    listShown_ = true;
    kind_.reset();
    // A panel that held the focus ("loading") hands it to the list that
    // takes its place, before it goes.
    const bool handOver = slot_->view() && TabStops::holds(slot_->view(), window()->focusWidget());
    showListParts(true);
    if (handOver) TabStops::focusFirst(list_);
    slot_->setView(nullptr);
  }
  if (count_) count_->setText(count);
}

QWidget* ListFrame::panel() const {
  return kind_ ? slot_->view() : nullptr;
}

TextLabel* ListFrame::countLine() const {
  return listShown_ ? count_ : nullptr;
}
