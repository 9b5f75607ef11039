// Costs of showing panel HTML: parsing a typical 20 KB notice into blocks, the
// second show of the same notice from the document cache, plain text, the
// one-line inline form, and laying the blocks out at a width. Run by hand, in
// a Release build: build/<dir>/bench/yarvo_bench_RichTextBench
#include "BenchMain.h"
#include "richtext/HTML.h"
#include "richtext/HTMLDocCache.h"
#include "richtext/HTMLLayout.h"
#include "richtext/HTMLRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// A notice as providers write them: headings, paragraphs with inline styling
// and links, lists, a coloured box with chips, entities; about 20 KB.
QString typicalNotice() {
  const QString section = QStringLiteral(
      "<h3>服务更新 &middot; Service update</h3>"
      "<p style=\"color:#374151;line-height:1.6\">尊敬的用户，为了提供更稳定的服务，我们将于 "
      "<b>12 月 20 日 02:00&ndash;04:00</b> 对部分节点进行维护。期间可能出现短暂断线，"
      "请<a href=\"/help/maintenance\">查看说明</a>或联系<a "
      "href=\"https://example.com/support\">客服</a>。</p>"
      "<ul><li>新增 <b>香港</b>、<b>日本</b>、<b>新加坡</b> 节点</li>"
      "<li>优化夜间高峰线路 <span style=\"color:#16a34a\">&#x2714; 已完成</span></li>"
      "<li>Latency down by <i>30%</i> on average</li></ul>"
      "<div style=\"background:#FFF7E6;border:1px solid #F5A623;border-radius:10px;padding:10px "
      "14px;margin:8px 0\">"
      "<p><span style=\"background:#10B981;border-radius:6px\">不限设备</span> "
      "<span style=\"background:#3B82F6;border-radius:6px\">Netflix</span> "
      "<a href=\"https://example.com/plans\"><span "
      "style=\"background:#7C3AED;border-radius:12px\">查看套餐 &rarr;</span></a></p>"
      "<p>限时优惠：年付套餐 <b style=\"color:#dc2626\">8 折</b>，&yen;199 起。</p></div>"
      "<ol><li>打开客户端</li><li>选择节点</li><li>点击连接</li></ol><hr>");
  QString html;
  while (html.size() * 2 < 20 * 1024) html += section;
  return html;
}

void ParseNotice(benchmark::State& state) {
  const QString html = typicalNotice();
  for (auto _ : state) {
    HTMLRenderer renderer(13, 1.6, false);
    renderer.gap = 8;
    renderer.linkBase = QStringLiteral("https://example.com");
    renderer.run(html);
    benchmark::DoNotOptimize(renderer.root);
  }
  state.SetBytesProcessed(state.iterations() * html.size() * 2);
  state.counters["bytes"] = double(html.size() * 2);
}
BENCHMARK(ParseNotice)->Unit(benchmark::kMillisecond);

void CachedNotice(benchmark::State& state) {
  const QString html = typicalNotice();
  const std::optional<QString> website = QStringLiteral("https://example.com");
  HTMLDocCache::root(html, 13, 1.6, 8, website);
  for (auto _ : state) benchmark::DoNotOptimize(HTMLDocCache::root(html, 13, 1.6, 8, website));
}
BENCHMARK(CachedNotice)->Unit(benchmark::kMicrosecond);

void LayoutNotice(benchmark::State& state) {
  const auto root = HTMLDocCache::root(typicalNotice(), 13, 1.6, 8, std::nullopt);
  for (auto _ : state) {
    HTMLLayout layout;
    layout.setDocument(root, Qt::black);
    benchmark::DoNotOptimize(layout.layout(480));
  }
}
BENCHMARK(LayoutNotice)->Unit(benchmark::kMillisecond);

void PlainNotice(benchmark::State& state) {
  const QString html = typicalNotice();
  for (auto _ : state) benchmark::DoNotOptimize(HTML::plain(html));
}
BENCHMARK(PlainNotice)->Unit(benchmark::kMillisecond);

void InlinePlanText(benchmark::State& state) {
  const QString html = QStringLiteral(
      "<b>年付套餐</b> <span style=\"color:#DC2626\">限时优惠</span>：每月 300 GB 流量，支持 5 "
      "台设备。");
  for (auto _ : state)
    benchmark::DoNotOptimize(HTML::inlineText(html, 13, QFont::Normal, Qt::black));
}
BENCHMARK(InlinePlanText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks<QGuiApplication>(argc, argv); }
