// Main-thread cost of a 1 MB text from the core in each place that shows one,
// built as its page builds it and placed in a column of the page's width:
//   - account reason, cashier order title, gift-card description: a label that
//     wraps onto as many lines as it needs;
//   - ticket subject: the card's two wrapped lines and the conversation's
//     one-line title;
//   - invitation link: the selectable text of two lines;
//   - plan and notice HTML: the block view of the plan card and of the notice;
//   - a log line: the log view with the long line among ordinary ones;
//   - a ticket message: the conversation's bubble with a megabyte without a
//     break (a pasted log line);
//   - a notice in full: the notice dialog with a megabyte title and HTML;
//   - custom rules: ten rows of the rules page, a megabyte in every field.
// The yardstick, ShortLabel, is a wrapped label of one sentence.
// For each, FirstShow builds, lays out and paints it; NewWidth lays it out
// and paints it again at a width it has not had before (a window being
// resized). Run by hand, in a Release build:
// build/<dir>/bench/yarvo_bench_LongFieldsBench
#include "BenchMain.h"
#include "BenchModel.h"
#include "SampleLongTexts.h"
#include "base/Theme.h"
#include "core/ShopModels.h"
#include "network/LogPatch.h"
#include "network/LogView.h"
#include "richtext/HTML.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLDocCache.h"
#include "shop/ShopParts.h"
#include "network/RuleLineView.h"
#include "support/NoticeDialog.h"
#include "support/TicketBubble.h"
#include "support/TicketText.h"
#include "ui/text/SelectableText.h"
#include "ui/text/TextLabel.h"
#include "wallet/WalletParts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr qsizetype kLength = 1'000'000;

// Words and CJK text, a megabyte of it on one line (the sample core's plain
// text breaks its lines now and then). Made once: the text arrives decoded
// from the core, which is no part of what is measured.
const QString& longPlain() {
  static const QString text = [] {
    const QString filler =
        QStringLiteral("很长很长的文字说明 a very long text from the core, 没有尽头；");
    QString made;
    made.reserve(kLength + filler.size());
    while (made.size() < kLength) made += filler;
    made.truncate(kLength);
    return made;
  }();
  return text;
}

// The sample core's panel HTML, a megabyte of it, made once.
const QString& longHTML() {
  static const QString html = QString::fromStdString(SampleLongTexts::html());
  return html;
}

void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// A column of a page's width holding one view, in a window of its own.
class Column {
 public:
  explicit Column(int width) {
    auto* layout = new QVBoxLayout(&host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    host_.resize(width, 700);
  }
  void add(QWidget* view) {
    auto* layout = static_cast<QVBoxLayout*>(host_.layout());
    layout->insertWidget(0, view);
  }
  // Lays the column out and paints it, as the window's next frame does. The
  // column is never shown: the platform's own work on a window is no part of
  // what is measured.
  void show() { frame(); }
  void resize(int width) {
    host_.resize(width, 700);
    frame();
  }

 private:
  // The window's next frame: the layout, then the paint.
  void frame() {
    settle();
    host_.layout()->activate();
    host_.render(&target_);
  }
  QWidget host_;
  QImage target_{1000, 800, QImage::Format_ARGB32_Premultiplied};
};

using Make = std::function<QWidget*(AppModel&)>;

// A model for the views that need one: a core that answers nothing of note.
// Made and destroyed in main, while the application exists.
std::unique_ptr<BenchModel> model;
BenchModel& benchModel() { return *model; }

void FirstShow(benchmark::State& state, const Make& make, int width) {
  // Once untimed: what the program has done before (fonts, the heap's pages).
  {
    Column column(width);
    column.add(make(benchModel().model()));
    column.show();
  }
  settle();
  for (auto _ : state) {
    HTMLDocCache::clear();  // a first show parses its HTML
    const double before = mainThreadSeconds();
    {
      Column column(width);
      column.add(make(benchModel().model()));
      column.show();
      state.SetIterationTime(mainThreadSeconds() - before);
    }
    settle();
  }
}

void NewWidth(benchmark::State& state, const Make& make, int width) {
  Column column(width);
  column.add(make(benchModel().model()));
  column.show();
  int step = 0;
  for (auto _ : state) {
    // A width not seen before: the views keep a few of their last ones.
    step = (step + 1) % 60;
    const double before = mainThreadSeconds();
    column.resize(width - 30 + step);
    state.SetIterationTime(mainThreadSeconds() - before);
  }
}

QWidget* accountReason(AppModel&) {
  auto* label = new TextLabel(longPlain(), 12, QFont::Normal, Theme::danger);
  label->setMode(TextLabel::Mode::wrap);
  return label;
}

QWidget* cashierTitle(AppModel&) {
  Order order;
  order.plan_name = longPlain();
  return ShopParts::text(HTML::plain(order.title()), 15, QFont::DemiBold, Theme::text, true);
}

QWidget* ticketCardSubject(AppModel&) {
  auto* label = new TextLabel(TicketText::subject(longHTML()), 15, QFont::DemiBold, Theme::text);
  label->setMode(TextLabel::Mode::wrap);
  label->setMaximumLines(2);
  return label;
}

QWidget* ticketTitle(AppModel&) {
  return new TextLabel(TicketText::subject(longHTML()), 17, QFont::DemiBold, Theme::text);
}

QWidget* invitationLink(AppModel&) {
  auto* shown = new SelectableText(QStringLiteral("https://example.com/#/register?code=") + longPlain(), 11,
                                   QFont::Normal, Theme::secondary);
  shown->setMaxLines(2);
  return shown;
}

QWidget* giftDescription(AppModel&) { return WalletParts::paragraph(longPlain(), 12, Theme::secondary); }

QWidget* planHTML(AppModel& m) { return new HTMLBlockView(m, longHTML(), 12, Theme::secondary, 1.6, 0); }

QWidget* noticeHTML(AppModel& m) {
  auto* body = new HTMLBlockView(m, longHTML(), 13, Theme::text, 1.75, 10);
  body->setSelectable(true);
  return body;
}

QWidget* logLine(AppModel&) {
  auto* view = new LogView;
  view->setMinimumHeight(400);
  QList<LogLine> lines;
  for (int i = 0; i < 40; ++i) {
    LogLine line;
    line.at = 1'700'000'000'000 + i * 1000;
    line.level = 2 + i % 3;
    line.text = i == 20 ? longPlain() : QStringLiteral("dial tcp 203.0.113.7:443: i/o timeout, attempt %1").arg(i);
    lines.append(line);
  }
  view->apply(LogPatch::between({}, lines));
  return view;
}

// A megabyte of one run of characters: no space, no line break.
const QString& unbroken() {
  static const QString text = [] {
    const QString piece = QStringLiteral("0123456789abcdefABCDEF_-=+/");
    QString made;
    made.reserve(kLength + piece.size());
    while (made.size() < kLength) made += piece;
    made.truncate(kLength);
    return made;
  }();
  return text;
}

QWidget* shortLabel(AppModel&) {
  auto* label = new TextLabel(QStringLiteral("正在加载… a sentence of a label"), 12, QFont::Normal,
                              Theme::secondary);
  label->setMode(TextLabel::Mode::wrap);
  return label;
}

QWidget* ticketMessage(AppModel&) {
  TicketMessage message;
  message.message = unbroken();
  message.is_me = true;
  message.created_at = 1'700'000'000;
  return new TicketBubble(message);
}

QWidget* noticeDialog(AppModel& m) {
  Notice notice;
  notice.id = 1;
  notice.title = longPlain();
  notice.content = longHTML();
  notice.created_at = 1'700'000'000;
  return new NoticeDialog(m, notice);
}

QWidget* customRules(AppModel&) {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  for (int i = 0; i < 10; ++i)
    column->addWidget(new RuleLineView({i + 1, longPlain(), longPlain(), longPlain(), true}));
  return rows;
}

struct Field {
  const char* name;
  Make make;
  int width;
};

const Field kFields[] = {
    {"AccountReason", accountReason, 420},   {"CashierOrderTitle", cashierTitle, 420},
    {"TicketCardSubject", ticketCardSubject, 560}, {"TicketTitle", ticketTitle, 480},
    {"InvitationLink", invitationLink, 300}, {"GiftCardDescription", giftDescription, 380},
    {"PlanHTML", planHTML, 300},             {"NoticeHTML", noticeHTML, 420},
    {"LogLine", logLine, 600},
    {"TicketMessage", ticketMessage, 552},   {"NoticeDialog", noticeDialog, 520},
    {"CustomRules", customRules, 600},       {"ShortLabel", shortLabel, 420},
};

// Loads the fonts the views use, fallbacks included, as any window of the
// program has before a long text comes: a cost of the process, not of a text.
void warmUpFonts() {
  QImage target(400, 100, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&target);
  for (const double pt : {11.0, 12.0, 13.0, 15.0, 17.0}) {
    for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
      painter.setFont(Paint::font(pt, weight));
      painter.drawText(QPointF(0, 50), longPlain().left(200));
      QFontMetricsF(painter.font()).horizontalAdvance(longPlain().left(200));
    }
  }
}

void registerAll() {
  for (const Field& field : kFields) {
    benchmark::RegisterBenchmark((std::string(field.name) + "/FirstShow").c_str(),
                                 [field](benchmark::State& state) { FirstShow(state, field.make, field.width); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark((std::string(field.name) + "/NewWidth").c_str(),
                                 [field](benchmark::State& state) { NewWidth(state, field.make, field.width); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toUtf8());
  QApplication app(argc, argv);
  model = std::make_unique<BenchModel>([](const RecordedRequest&) { return ScriptedReply::json("null"); });
  warmUpFonts();
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  model.reset();
  return 0;
}
