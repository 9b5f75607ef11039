#include "network/BoundNodesDialog.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "network/ChainPage.h"
#include "network/NodeRowsView.h"
#include "network/NodeSub.h"
#include "ui/DialogParts.h"
#include "ui/Forms.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/ThinScrollBar.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kMaxListHeight = 420;

// The list's frame: a rounded outline around a scroll view that is as tall as
// its rows, up to a limit.
class ListFrame : public QScrollArea {
 public:
  explicit ListFrame(QWidget* rows) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ThinScrollBar::install(this);
    Forms::hiddenScrollBackground(this);
    setViewportMargins(1, 1, 1, 1);
    setWidget(rows);
    setFixedHeight(std::min(rows->sizeHint().height() + 2, kMaxListHeight));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QScrollArea::paintEvent(event);
    QPainter p(this);
    Paint::stroke(p, rect(), 12, Theme::border());
  }
};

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
  scroll_ = new ListFrame(rows_);
  column->addWidget(scroll_);
}

void BoundNodesDialog::open(AppModel& m, const ChainRule& rule) {
  AppModel* model = &m;
  m.showDialog([model, rule] { return new BoundNodesDialog(*model, rule); }, 480, false);
}
