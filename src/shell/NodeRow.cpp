/*
 * Paints one cell of the node list by hand and turns a click on it into a choice of its node. The
 * painting reads only the cell's data and its hover flag, so a change to either asks for a
 * repaint. A click hands the cell's tag to the model and leaves the cell as it is: the chosen look
 * appears only once setData brings data that says so.
 */
#include "shell/NodeRow.h"

#include "base/L.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "model/Tasks.h"
#include "shell/ShellWidgets.h"
#include "ui/paint/Paint.h"
#include "ui/text/ToolTip.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kBrandFallback(45, 57, 70);

}  // namespace

NodeRow::NodeRow(AppModel& m, Data data, QWidget* parent)
    : QAbstractButton(parent), m_(m), data_(std::move(data)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A click leaves the keyboard focus where it was, and Tab passes the cell by.
  setFocusPolicy(Qt::NoFocus);
  setToolTip(ToolTip::plain(data_.title));
  connect(this, &QAbstractButton::clicked, this, &NodeRow::tapped);
}

void NodeRow::setData(Data data) {
  if (data == data_) return;
  // Compared before the move below, which overwrites the old title.
  if (data.title != data_.title) setToolTip(ToolTip::plain(data.title));
  data_ = std::move(data);
  update();
}

void NodeRow::setHovered(bool hover) {
  // The grid calls this on its rows at each scroll step; only a row whose state flips repaints.
  if (hover == hover_) return;
  hover_ = hover;
  update();
}

QColor NodeRow::latencyColour(const QString& latency) {
  // Matches the translated words that NodesArea puts into the data, so both must translate the
  // same source text. Other text, such as "85 ms", gets the good colour.
  if (latency == L::translate("超时")) return Theme::danger();
  if (latency == L::translate("测试中")) return Theme::faint();
  return Theme::good();
}

void NodeRow::choose(AppModel& m, const Data& data) {
  if (data.chosen) return;
  Tasks::spawn(m.applyChoice(data.tag, m.mode()));
}

void NodeRow::tapped() { choose(m_, data_); }

void NodeRow::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void NodeRow::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void NodeRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
  const bool isChosen = chosen();
  const QRectF box = QRectF(rect());
  if (isChosen || hover_) p.fillRect(box, Theme::accentSoft());

  double x = 16;
  const double cy = box.height() / 2;
  // Tests presence, not content: a node with an empty region still takes the flag's branch, and
  // its text starts at 16 + 24 + 12 = 52.
  if (data_.region) {
    FlagTile::paintFlag(p, QRectF(x, cy - 9, 24, 18), data_.region);
    x += 24 + 12;
  } else {
    const QRectF tile(x, cy - 13.5, 25, 27);
    Paint::fill(p, tile, 8, Theme::accentSoft());
    Paint::icon(p, tile, QStringLiteral("bolt"), 13, Theme::link());
    x += 25 + 12;
  }

  // Mark and latency from the trailing edge.
  const double markRight = box.width() - 16;
  // Laid out leftwards from here: in a cell 240 wide the mark spans 206 to 224 and the latency
  // ends at 194.
  const QRectF mark(markRight - 18, cy - 9, 18, 18);
  if (isChosen) {
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::brand().value_or(kBrandFallback));
    p.drawEllipse(mark);
    Paint::icon(p, mark, QStringLiteral("checkmark"), 9, Theme::onCta());
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::markBorder(), 1));
    // Half a pixel in, so that the one-pixel outline stays within the mark's square.
    p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const QFont latencyFont = Paint::font(12, QFont::Medium);
  const double latencyWidth = Paint::tabularWidth(latencyFont, data_.latency);
  const double latencyRight = mark.left() - 12;
  p.setFont(latencyFont);
  p.setPen(latencyColour(data_.latency));
  Paint::drawTabular(p, QRectF(latencyRight - latencyWidth, 0, latencyWidth, box.height()),
                     Qt::AlignLeft, data_.latency);

  const double textRight = latencyRight - latencyWidth - 8;
  // A narrow cell with a long latency would otherwise give a negative width.
  const double textWidth = std::max(0.0, textRight - x);
  const QFont titleFont =
      Paint::font(14, isChosen || !data_.region ? QFont::DemiBold : QFont::Medium);
  const QFont subFont = Paint::font(12);
  const QFontMetricsF tm(titleFont);
  const QFontMetricsF sm(subFont);
  const double blockHeight = tm.height() + 2 + sm.height();
  const double top = cy - blockHeight / 2;
  p.setFont(titleFont);
  p.setPen(Theme::text());
  p.drawText(QRectF(x, top, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             tm.elidedText(data_.title, Qt::ElideRight, textWidth));
  p.setFont(subFont);
  p.setPen(Theme::secondary());
  p.drawText(QRectF(x, top + tm.height() + 2, textWidth, sm.height()),
             Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(data_.sub, Qt::ElideRight, textWidth));

  if (isChosen) p.fillRect(QRectF(0, cy - 12, 2, 24), Theme::link());
  p.fillRect(QRectF(0, box.height() - 1, box.width(), 1), Theme::border());
  if (data_.column == 0) p.fillRect(QRectF(box.width() - 1, 0, 1, box.height()), Theme::border());
}
