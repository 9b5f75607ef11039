/*
 * Shows an HTML fragment by handing its cached parsed tree to one HTMLLayout, which measures,
 * hit-tests, selects and paints. Changes of text, provider info or style go through reload(),
 * which sets the tree again and drops the kept sizes, while a mere colour change is caught at
 * paint time and restyles the same tree. Parents ask for sizes at widths other than the current
 * one, so code that needs positions first lays the document out at width(). A left press either
 * arms a link, opened by a release over the same address, or anchors a selection that later moves
 * extend.
 */
#include "richtext/HTMLBlockView.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "richtext/HTMLDocCache.h"
#include "ui/access/Accessibility.h"
#include "ui/text/ToolTip.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace {
// What the view asks for when nothing constrains its width.
constexpr qreal kPreferredWidth = 480;
}  // namespace

HTMLBlockView::HTMLBlockView(AppModel& model, const QString& html, qreal size, ColorSource color,
                             qreal lineHeight, qreal gap, QWidget* parent)
    : QWidget(parent),
      model_(&model),
      html_(html),
      size_(size),
      color_(color ? std::move(color) : ColorSource([] { return Theme::text(); })),
      lineHeight_(lineHeight),
      gap_(gap) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Without tracking, moves arrive only while a button is held, and the cursor could not change
  // over links.
  setMouseTracking(true);
  // The info carries the website that relative links resolve against, so a change of it can call
  // for another tree.
  connect(&model, &AppModel::infoChanged, this, [this] {
    reload();
    update();
  });
  reload();
}

HTMLBlockView::HTMLBlockView(AppModel& model, const QString& html, qreal size, const QColor& color,
                             qreal lineHeight, qreal gap, QWidget* parent)
    : HTMLBlockView(model, html, size, ColorSource([color] { return color; }), lineHeight, gap,
                    parent) {}

void HTMLBlockView::setHtml(const QString& html) {
  if (html == html_) return;
  html_ = html;
  reload();
  update();
  Accessibility::nameChanged(this);
}

void HTMLBlockView::reload() {
  // The model is held weakly: once it is gone, the fragment still loads, without a base for its
  // links.
  const std::optional<QString> website = model_ ? model_->info().website : std::nullopt;
  builtColor_ = color_();
  builtDark_ = Theme::isDark();
  layout_.setDocument(HTMLDocCache::root(html_, size_, lineHeight_, gap_, website), builtColor_);
  // The kept hint and heights belong to the previous document. updateGeometry() then makes the
  // parent layout ask for them again.
  hint_.reset();
  heights_.clear();
  updateGeometry();
}

// Compares against what reload() or the last restyling recorded. The dark flag is checked as well
// because link and muted colours come from the theme and can change while color_() returns the
// same fixed colour. Kept heights stay, as colours do not affect them.
void HTMLBlockView::refreshColours() const {
  const QColor colour = color_();
  if (colour == builtColor_ && Theme::isDark() == builtDark_) return;
  builtColor_ = colour;
  builtDark_ = Theme::isDark();
  // The tree stays; only the texts are styled again.
  layout_.setColor(colour);
}

int HTMLBlockView::heightForWidth(int width) const {
  return heights_.at(width, [this](int w) { return int(std::ceil(layout_.heightFor(w))); });
}

int HTMLBlockView::heightUpTo(int width, int limit) const {
  // A height already known is only capped: 900 with a limit of 300 gives 300. A height computed
  // below is not stored, since it may be the limit and not the full height that heightForWidth()
  // must return.
  if (const int* kept = heights_.find(width)) return std::min(*kept, limit);
  return int(std::ceil(layout_.heightUpTo(width, limit)));
}

QSize HTMLBlockView::sizeHint() const {
  if (!hint_) {
    // A text 900 wide on its own asks for 480, one 200 wide for 200.
    const int w = int(std::min<qreal>(layout_.naturalWidth(), kPreferredWidth));
    hint_ = QSize(w, heightForWidth(w));
  }
  return *hint_;
}

QSize HTMLBlockView::minimumSizeHint() const {
  // Lets a parent layout squeeze the view to any size instead of holding a window open.
  return {0, 0};
}

std::optional<QString> HTMLBlockView::linkAt(QPoint point) const {
  layout_.layout(width());
  return layout_.linkAt(point);
}

void HTMLBlockView::paintEvent(QPaintEvent* event) {
  refreshColours();
  layout_.layout(width());
  QPainter painter(this);
  layout_.paint(painter, event->rect());
}

void HTMLBlockView::setSelectable(bool selectable) {
  selectable_ = selectable;
  // Key events reach only a focused widget, so the copy and select-all shortcuts depend on the
  // click giving focus.
  setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
  if (!selectable) layout_.clearSelection();
  update();
}

QString HTMLBlockView::selectedText() const { return layout_.selectedText(); }

void HTMLBlockView::selectAll() {
  layout_.layout(width());
  layout_.selectAll();
  update();
}

void HTMLBlockView::mousePressEvent(QMouseEvent* event) {
  // A press of another button also disarms a link left from before.
  pressed_ = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : std::nullopt;
  if (pressed_ || !selectable_ || event->button() != Qt::LeftButton) {
    // The base handler ignores the event, which sends it on to the parent; a press on a link is
    // kept here.
    if (!pressed_) QWidget::mousePressEvent(event);
    return;
  }
  // A press on the text starts a selection there (a link keeps its click).
  layout_.layout(width());
  const std::optional<HTMLLayout::TextPos> at = layout_.textPosAt(event->position());
  layout_.clearSelection();
  // A press that hits no text position still drops the old selection but starts no new one.
  selecting_ = at.has_value();
  if (at) anchor_ = *at;
  update();
}

void HTMLBlockView::mouseReleaseEvent(QMouseEvent* event) {
  selecting_ = false;
  // Taken out before anything else, so one press can open at most one link, whatever opening it
  // sets off.
  const std::optional<QString> pressed = std::exchange(pressed_, std::nullopt);
  if (event->button() != Qt::LeftButton || !pressed) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // Addresses are compared, not places: pressing link A and releasing over link B opens nothing.
  if (linkAt(event->position().toPoint()) == pressed && model_) model_->open(pressed);
}

void HTMLBlockView::mouseMoveEvent(QMouseEvent* event) {
  // The held button is checked too, so if a release did not arrive, later moves count as hovering.
  if (selecting_ && (event->buttons() & Qt::LeftButton)) {
    layout_.layout(width());
    // Where the pointer has no text position, the selection stays as it was.
    if (const std::optional<HTMLLayout::TextPos> at = layout_.textPosAt(event->position())) {
      layout_.select(anchor_, *at);
      update();
    }
    return;
  }
  const bool overLink = linkAt(event->position().toPoint()).has_value();
  setCursor(overLink ? Qt::PointingHandCursor : selectable_ ? Qt::IBeamCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void HTMLBlockView::keyPressEvent(QKeyEvent* event) {
  if (selectable_ && event->matches(QKeySequence::Copy)) {
    // The shortcut is consumed even with nothing selected, and the clipboard then keeps its
    // content.
    if (layout_.hasSelection()) QGuiApplication::clipboard()->setText(layout_.selectedText());
    return;
  }
  if (selectable_ && event->matches(QKeySequence::SelectAll)) {
    selectAll();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HTMLBlockView::contextMenuEvent(QContextMenuEvent* event) {
  if (!selectable_) {
    QWidget::contextMenuEvent(event);
    return;
  }
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(L::translate(QStringLiteral("复制")));
  // Decided when the menu opens; the text itself is read when the entry is triggered, because
  // popup() returns at once.
  copy->setEnabled(layout_.hasSelection());
  QPointer<HTMLBlockView> self(this);
  connect(copy, &QAction::triggered, this, [self] {
    if (self) QGuiApplication::clipboard()->setText(self->selectedText());
  });
  menu->popup(event->globalPos());
}

void HTMLBlockView::leaveEvent(QEvent* event) {
  unsetCursor();
  QWidget::leaveEvent(event);
}

void HTMLBlockView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::FontChange) {
    reload();
    update();
  }
  QWidget::changeEvent(event);
}

bool HTMLBlockView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    layout_.layout(width());
    const std::optional<QString> tip = layout_.toolTipAt(help->pos());
    if (tip && !tip->isEmpty())
      QToolTip::showText(help->globalPos(), ToolTip::plain(*tip), this);
    else
      QToolTip::hideText();
    // Handled even without a tip, so the base class does not go on to show a tip of its own.
    return true;
  }
  return QWidget::event(event);
}
