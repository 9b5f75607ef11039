// Sample panel HTML as the rich text renderer shows it: lists, boxes, chips,
// headings, odd CSS, links and the one-line inline form.
#include "Scene.h"
#include "SceneSupport.h"

#include "base/Theme.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

// Registers samples of rich text as named scenes whose lambdas run when the tool builds a picture,
// not at start-up. Block samples go through scene(), which puts the HTML in an HTMLBlockView on
// the shared model at a width of 420. The inline sample takes another way: it stacks
// HTMLInlineText widgets with column() at a width of 320. Widgets are made without a parent and
// pass to the layout or caller that receives them. Many samples state the expected result in their
// own text, so a change to the styling must keep that text true.
QWidget* column(const QList<QWidget*>& children, int spacing = 16) {
  auto* w = new QWidget;
  auto* box = new QVBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(spacing);
  for (QWidget* child : children) box->addWidget(child);
  return w;
}

// The literal's bytes are read as UTF-8, which the Chinese text and the symbols need. No scene
// overrides the defaults, and the labels in the odd CSS scene count from the size of 13.
QWidget* block(const char* html, qreal size = 13, qreal lineHeight = 1.6, qreal gap = 8) {
  return new HTMLBlockView(SceneSupport::model(), QString::fromUtf8(html), size, Theme::text,
                           lineHeight, gap);
}

QWidget* scene(const char* html, int width = 420) {
  return SceneSupport::sized(block(html), width);
}

SceneRegistration lists{QStringLiteral("html-lists"), [] {
                          return scene(R"html(<p>本月更新：</p>
<ul>
  <li>新增 <b>香港</b>、<b>日本</b> 节点</li>
  <li>优化线路<ul><li>夜间高峰更稳定</li><li>Latency down by <i>30%</i></li></ul></li>
</ul>
<ol><li>打开客户端</li><li>选择节点</li><li>点击连接</li></ol>
<ul style="list-style:none"><li>无圆点的列表项</li><li>Item without bullet</li></ul>
<blockquote>引用：服务条款第 3 条已更新。</blockquote>)html");
                        }};

SceneRegistration boxes{
    QStringLiteral("html-boxes"), [] {
      // The white box sits inside the dark one so that the text colour has to be chosen again for
      // the inner background, not inherited from the outer box.
      return scene(
          R"html(<div style="background:#FFF7E6;border:1px solid #F5A623;border-radius:10px;padding:10px 14px">
  <b>维护通知</b><br>12 月 20 日 02:00–04:00 部分节点维护，期间可能短暂断线。
</div>
<div style="background:#1F2937;border-radius:8px;padding:12px;margin-top:8px">
  深色背景上的文字自动变浅 · Light text on a dark box
  <div style="background:#ffffff;border-radius:6px;padding:8px;margin-top:8px">嵌套的白色盒子 · nested white box</div>
</div>
<div style="border:2px dashed #3B82F6;padding:8px;margin:8px 0">只有边框 · border only</div>
<hr>
<div style="padding-left:24px">左内边距 24px · padding-left</div>)html");
    }};

SceneRegistration chips{
    QStringLiteral("html-chips"), [] {
      // Chips with and without their own text colour and padding stand side by side, and two sit
      // inside links, where the chip's look meets the link's.
      return scene(R"html(<p><span style="background:#10B981;border-radius:6px">不限设备</span>
<span style="background:#3B82F6;border-radius:6px">Netflix</span>
<span style="background:#F59E0B;color:#111827;border-radius:6px;padding:3px 10px">ChatGPT</span>
<a href="https://example.com/plans"><span style="background:#7C3AED;border-radius:12px">查看套餐 →</span></a>
<b style="background:#EF4444;border-radius:4px">限时 8 折</b></p>
<p>行内标签 <span style="background:#E5E7EB;color:#374151;border-radius:4px">inline chip</span> 与文字混排，
<a href="https://example.com"><span style="background:#2563EB;border-radius:4px">link chip</span></a> 也可以点击。</p>)html");
    }};

SceneRegistration headings{
    QStringLiteral("html-headings"), [] {
      // The raw literal keeps its line breaks and blanks, and the pre block depends on them:
      // reindenting its lines changes the picture.
      return scene(
          R"html(<h1>一级标题 Heading 1</h1><h2>二级标题 Heading 2</h2><h3>三级标题 Heading 3</h3>
<h4>四级标题</h4><h5>五级标题</h5><h6>六级标题</h6>
<p>正文 <small>小字 small</small> <big>大字 big</big> <u>下划线</u> <s>删除线</s> <code>code</code></p>
<pre>  预格式文本
    keeps   its blanks</pre>
<p style="text-align:center">居中段落 · centered</p>
<p style="text-align:right">右对齐 · right</p>)html");
    }};

SceneRegistration oddCss{QStringLiteral("html-odd-css"), [] {
                           // The html delimiter is needed here: rgba(220,38,38,0.6)" holds a
                           // bracket followed by a quote, which would end a plain raw string. By
                           // the labels, 100px is held to three times the base size, 3 × 13 = 39,
                           // and 2px is raised to 11. The last colour is escaped twice: the first
                           // decoding turns &amp;#35; into &#35;, and the second gives the # of
                           // #9333EA.
                           return scene(R"html(<table><tr><td>
<p style="color:rgba(220,38,38,0.6)">rgba 半透明红字</p>
<p style="color:#80ff0000">#AARRGGBB 八位十六进制</p>
<p style="COLOR:#2563EB !IMPORTANT;font-weight:700">!important 大写</p>
<p style="font-size:100px">font-size 100px（限制为 3 倍）</p>
<p style="font-size:2px">font-size 2px（至少 11）</p>
<p style="line-height:9;font-style:oblique">line-height 9（限制为 3）倾斜</p>
<p><a href="https://example.com" style="text-decoration:none">没有下划线的链接</a> · <a href="https://example.com">普通链接</a></p>
<div style="background:rgb(1, 2, 3);float:left;display:grid;zoom:3">rgb 带空格：无背景，未知属性忽略</div>
<div style="background:#DCFCE7;border:3px solid #16A34A;border:none;padding:100px;border-radius:-5px">padding 100px → 40，border:none</div>
<span style="color:&amp;#35;9333EA">双重解码的颜色</span>
</td></tr></table>)html");
                         }};

SceneRegistration links{
    QStringLiteral("html-links"), [] {
      // The third tick carries an emoji variation selector and the first two do not. The model
      // behind the view is never started, which suits the label saying that /docs can't be clicked
      // without a website.
      return scene(
          R"html(<p>✔ 全球 40+ 节点<br>✔ 不限速 · unlimited speed<br>✔️ 7×24 客服</p>
<p><a href="https://example.com/help">绝对链接 absolute</a> ·
<a href="//cdn.example.com/a">协议相对 protocol-relative</a> ·
<a href="/docs">相对链接（无网站时不可点）</a> ·
<a href="javascript:alert(1)">javascript: 不是链接</a> ·
<a href="mailto:support@example.com">mailto: 不是链接</a></p>
<p>实体 &amp; 符号：&copy; &reg; &trade; &hellip; &rarr; &yen;100 &#x1F680; &bogus;</p>)html");
    }};

SceneRegistration inlineText{
    QStringLiteral("html-inline"), [] {
      // Size and colour are fixed here, so the samples differ in text, weight and line count;
      // std::nullopt passes no count.
      const auto line = [](const char* html, std::optional<int> lines, QFont::Weight weight) {
        return new HTMLInlineText(QString::fromUtf8(html), 13, weight, Theme::text, lines);
      };
      // At 320 the first two texts are too long for their one and two lines, so the cut shows. The
      // third has a bare < that opens no tag, and the fourth has block tags that must run on in a
      // line.
      return SceneSupport::sized(
          column({line("<b>年付套餐</b> <span style=\"color:#DC2626\">限时优惠</span>：每月 300 GB "
                       "流量，"
                       "支持 5 台设备同时在线，全部节点可用，解锁流媒体。",
                       1, QFont::Normal),
                  line("<p>两行：</p><p>Annual plan with 300 GB every month, five devices at once, "
                       "every "
                       "node, streaming unlocked and priority support.</p>",
                       2, QFont::Normal),
                  line("没有标签的文本 &amp; 保持原样 <3", std::nullopt, QFont::DemiBold),
                  line("<h1>标题在行内不放大块</h1><ul><li>列表</li><li>变成一行</li></ul>",
                       std::nullopt, QFont::Normal)},
                 10),
          320);
    }};

}  // namespace
