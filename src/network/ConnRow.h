#pragma once

#include "core/NetworkModels.h"

#include <QRect>
#include <QString>

class LineCache;
class QPainter;

// One live connection in the list: host over the process, protocol and
// duration; the route over the traffic; the "关闭" button at the end. Painted
// by the list for the rows in sight; the texts are built as they are drawn,
// so ten thousand connections cost only the rows on screen.
namespace ConnRow {

// process · protocol label · duration, the empty parts left out.
QString meta(const ConnItem& item, double nowSeconds);
// The protocol, "TLS" shown as "HTTPS", else the network, in capitals.
QString protocolLabel(const ConnItem& item);
// The route as sent; the translated "直连" when absent or "直连".
QString route(const ConnItem& item);
// "↓ 1.2 MB   ↑ 30 KB".
QString traffic(const ConnItem& item);

// Whether the row has a connection to close: the empty id would close all.
bool closable(const ConnItem& item);

// The row's height, and where its close button lies in a row at `box`.
int height();
QRect closeButton(const QRect& box);

struct State {
  bool first = false;     // no hairline above it
  bool selected = false;
  bool hovered = false;
  bool closeHovered = false;
};
// The texts are shaped once and drawn from `lines` at the next paints.
void paint(QPainter& p, LineCache& lines, const QRect& box, const ConnItem& item,
           const State& state, double nowSeconds);

}  // namespace ConnRow
