/*
 * Builds a one-row header for the node list and keeps it in step with the model. The constructor
 * makes the widgets with empty labels, and refresh() then fills in text, busy marks and the
 * enabled state. A click only starts a model task; the progress a button shows comes back through
 * nodesChanged and is read from the list's own flags.
 */
#include "shell/NodesHeader.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shell/ShellWidgets.h"
#include "ui/controls/Busy.h"
#include "ui/controls/StyledButton.h"
#include "ui/page/ShownRefresh.h"

#include <QBoxLayout>

NodesHeader::NodesHeader(AppModel& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  title_ = new TextLine(15, QFont::DemiBold, Theme::text, this);
  count_ = new TextLine(12, QFont::Normal, Theme::secondary, this);
  count_->setContentsMargins(8, 2, 10, 0);
  update_ = new StyledButton(QString(), TextButtonStyle{Theme::link}, this);
  update_->setIconSymbol(QStringLiteral("arrow.clockwise"));
  latency_ = new StyledButton(QString(), TextButtonStyle{Theme::link}, this);
  latency_->setIconSymbol(QStringLiteral("clock"));
  connect(update_, &QAbstractButton::clicked, this, [this] { Tasks::spawn(m_.updateNodes()); });
  connect(latency_, &QAbstractButton::clicked, this, [this] { Tasks::spawn(m_.testLatency()); });
  row->addWidget(title_, 0, Qt::AlignVCenter);
  row->addWidget(count_, 0, Qt::AlignVCenter);
  row->addWidget(update_, 0, Qt::AlignVCenter);
  // The stretch takes the spare width, so the latency button sits at the right edge while the rest
  // stay packed at the left.
  row->addStretch(1);
  row->addWidget(latency_, 0, Qt::AlignVCenter);
  (new ShownRefresh(this, [this] { refresh(); }))->on(&m_, &AppModel::nodesChanged);
  refresh();
}

void NodesHeader::refresh() {
  const NodeList& list = m_.nodes();
  // An absent list counts as 0, the same as an empty one.
  const qsizetype count = list.nodes ? list.nodes->size() : 0;
  const bool updating = list.updating.value_or(false);
  const bool testing = list.testing.value_or(false);
  title_->setText(L::translate("节点"));
  // A list too large to read has no count to show; the core still tests it.
  count_->setText(m_.nodesTooLarge() ? QString() : QString::number(count));
  update_->setText(updating ? L::translate("正在更新…") : L::translate("更新节点"));
  Busy::set(update_, updating);
  latency_->setText(testing ? L::translate("测速中…") : L::translate("延迟测试"));
  Busy::set(latency_, testing);
  // Asks the model instead of count, which says nothing of a list that was too large.
  latency_->setEnabled(m_.hasNodes());
}

QString NodesHeader::shownCount() const { return count_->text(); }
