#include "ui/page/PageScaffold.h"

#include "base/Theme.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/layout/CenteredColumn.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kSide = 24, kHeaderTop = 16, kContentTop = 2, kContentBottom = 24;
}

// The hairline along the bottom of the header block, over the header's last row.
class PageScaffold::Rule : public QWidget {
 public:
  explicit Rule(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setVisible(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Theme::border());
  }
};

namespace {

// The header block: keeps the rule on its bottom edge.
class HeaderBlock : public QWidget {
 public:
  HeaderBlock(QWidget* rule) : rule_(rule) {}
  void setRule(QWidget* rule) { rule_ = rule; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (rule_) {
      rule_->setGeometry(0, height() - 1, width(), 1);
      rule_->raise();
    }
    QWidget::resizeEvent(event);
  }

 private:
  QWidget* rule_;
};

}  // namespace

PageScaffold::PageScaffold(std::optional<double> maxWidth, QWidget* header, QWidget* content, QWidget* parent)
    : QWidget(parent), header_(header), content_(content) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* block = new HeaderBlock(nullptr);
  auto* headerColumn = new CenteredColumn(maxWidth, block);
  headerColumn->setContentsMargins(kSide, kHeaderTop, kSide, 0);
  if (header_) headerColumn->addWidget(header_);
  headerColumn_ = headerColumn;
  rule_ = new Rule(block);
  block->setRule(rule_);
  block->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  outer->addWidget(block);

  scroll_ = ThinScrollBar::verticalArea(this);
  scroll_->setWidgetResizable(true);
  // No style sheet here: one would put every field of every page under the
  // style-sheet style, which ignores the palettes they set to follow the
  // appearance. The area and its viewport fill nothing already.

  auto* inner = new QWidget;
  auto* stack = new QVBoxLayout(inner);
  stack->setContentsMargins(kSide, kContentTop, kSide, kContentBottom);
  stack->setSpacing(0);
  auto* columnHolder = new QWidget;
  auto* column = new CenteredColumn(maxWidth, columnHolder);
  if (content_) column->addWidget(content_);
  stack->addWidget(columnHolder);
  stack->addStretch(1);
  scroll_->setWidget(inner);
  // A scroll area fills the widget it is given with the platform's window
  // colour; the page's own background shows through instead, in either appearance.
  inner->setAutoFillBackground(false);
  outer->addWidget(scroll_, 1);

  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { followScroll(); });
  // The view narrows while the area shows its bar beside it.
  scroll_->viewport()->installEventFilter(this);
}

bool PageScaffold::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) alignHeader();
  return QWidget::eventFilter(watched, event);
}

void PageScaffold::alignHeader() {
  const int taken = std::max(0, scroll_->width() - scroll_->viewport()->width());
  const QMargins margins = headerColumn_->contentsMargins();
  if (margins.right() == kSide + taken) return;
  headerColumn_->setContentsMargins(kSide, margins.top(), kSide + taken, margins.bottom());
}

PageScaffold* PageScaffold::fill(QWidget* page, std::optional<double> maxWidth, QWidget* header,
                                 QWidget* content) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scaffold = new PageScaffold(maxWidth, header, content);
  layout->addWidget(scaffold);
  return scaffold;
}

double PageScaffold::contentTop() const { return kContentTop - scroll_->verticalScrollBar()->value(); }

void PageScaffold::followScroll() {
  const bool s = contentTop() < -1;
  if (s == scrolled_) return;
  scrolled_ = s;
  rule_->setVisible(s);
}
