// Arbitrary bytes as panel HTML through the whole renderer: block and inline
// parsing, the block geometry at two widths, the inline form, plain text and
// the entity, colour and link readers. Nothing may crash, leak or hang.
#include "richtext/HTML.h"
#include "richtext/HTMLLayout.h"
#include "richtext/HTMLRenderer.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  HTMLRenderer block(14, 1.6, false);
  block.gap = 8;
  block.linkBase = QStringLiteral("https://example.com/help");
  block.run(html);
  HTMLLayout layout;
  layout.setDocument(block.root, Qt::black);
  if (!(layout.layout(40) >= 0) || !(layout.layout(480) >= 0)) __builtin_trap();

  HTMLRenderer line(13, 0, true);
  line.run(html);
  for (const HTMLRun& run : line.inlineRuns)
    if (!run.isText()) __builtin_trap();

  HTML::inlineText(html, 13, QFont::Normal, Qt::black);
  HTML::plain(html);
  HTML::decode(html);
  HTML::color(html);
  if (const auto link = HTML::resolve(html, QStringLiteral("https://example.com/a"))) {
    if (!link->startsWith(QStringLiteral("http"), Qt::CaseInsensitive)) __builtin_trap();
  }
  return 0;
}
