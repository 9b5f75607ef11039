/*
 * Builds a dialog that shows a rule's entries in a bordered, scrolling frame, below their count
 * and a line with the rule's name and exit type.
 */
#include "network/BoundNodesDialog.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "network/ChainPage.h"
#include "network/NodeRowsView.h"
#include "network/NodeSub.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/paint/RoundedPanel.h"
#include "ui/text/TextLabel.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxListHeight = 420;

// The list in a scroll view as tall as its rows, up to a limit.
QScrollArea* scroller(QWidget* rows) {
  QScrollArea* scroll = ThinScrollBar::verticalArea(nullptr);
  scroll->setWidgetResizable(true);
  // The scroll area takes ownership of the rows and turns their background filling on, so the call
  // that turns it off must come after this one.
  scroll->setWidget(rows);
  // The rows lie on the dialog's surface, not on the window colour a scroll area fills with.
  rows->setAutoFillBackground(false);
  // The 2 leaves room for the frame's inset of 1 above and below: rows 600 tall get a list of 418
  // in a frame of 420, rows 300 tall keep their 300. The height is set once, from the rows' size
  // at this moment.
  scroll->setFixedHeight(std::min(rows->sizeHint().height(), kMaxListHeight - 2));
  return scroll;
}

}  // namespace

QString BoundNodesDialog::title(const ChainRule& rule) {
  return L::format(QStringLiteral("已绑定节点 · %d"), rule.entries.size());
}

BoundNodesDialog::BoundNodesDialog(AppModel& m, const ChainRule& rule, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  column->addWidget(new DialogTitle(m, title(rule), true));
  auto* line = new TextLabel(ChainPage::ruleName(rule) + QStringLiteral(" · ") + ChainPage::exitType(rule), 12,
                             QFont::Normal, Theme::secondary);
  column->addSpacing(4);
  column->addWidget(line);
  column->addSpacing(14);
  AppModel* model = &m;
  rows_ = new NodeRowsView(m, NodeRowsView::Look::numbered, rule.entries,
                           [model](const QString& tag) { return nodeSub(*model, tag); });
  rows_->setAccessibleName(title(rule));
  scroll_ = scroller(rows_);
  auto* frame = new RoundedPanel(12, {}, Theme::border);
  auto* inset = new QVBoxLayout(frame);
  inset->setContentsMargins(1, 1, 1, 1);
  inset->addWidget(scroll_);
  column->addWidget(frame);
}

void BoundNodesDialog::open(AppModel& m, const ChainRule& rule) {
  // The factory holds its own copy of the rule, so the caller's may go; the model is held by
  // pointer and must outlive it.
  AppModel* model = &m;
  m.showDialog([model, rule] { return new BoundNodesDialog(*model, rule); }, 480, false);
}
